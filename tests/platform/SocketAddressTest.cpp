/*
 * Checks the templates that build, read and collect IPv4 socket addresses, and the set that
 * remembers which socket numbers are open. Plain structures and lambdas take the place of the
 * system's types and calls, so a case decides what a lookup answers and counts what is given back.
 * Addresses and ports go in and come out as host-order numbers; the built structure holds them in
 * network order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/OpenSockets.h"
#include "platform/SocketAddress.h"

namespace {

// Stand-ins of the system's structures with the same field names: the templates need nothing
// else, so these cases run without any socket.
struct FakeInAddr {
    uint32_t s_addr;
};
// The members pack without padding into 16 bytes: family at 0, port at 2, address at 4, filler
// from 8. The offsets in the first test rely on this order.
struct FakeSocketAddress {
    uint16_t sin_family;
    uint16_t sin_port;
    FakeInAddr sin_addr;
    uint8_t sin_zero[8];
};
struct FakeAddressInfo {
    int ai_family = 0;
    int ai_socktype = 0;
    int ai_protocol = 0;
    FakeSocketAddress* ai_addr = nullptr;
    FakeAddressInfo* ai_next = nullptr;
};

constexpr int FAMILY_V4 = 2;
constexpr int FAMILY_V6 = 23;

TEST(SocketAddress, BuiltInNetworkOrder) {
    const FakeSocketAddress built =
        ipv4SocketAddress<FakeSocketAddress>(FAMILY_V4, 0xC0A80114, 7777);
    uint8_t bytes[sizeof built];
    // Comparing raw bytes keeps the check independent of the host's byte order: 7777 is 0x1E61 and
    // must lie as 1E 61.
    std::memcpy(bytes, &built, sizeof built);
    const uint8_t port[2] = {0x1E, 0x61};
    const uint8_t address[4] = {192, 168, 1, 20};
    EXPECT_EQ(built.sin_family, FAMILY_V4);
    EXPECT_EQ(std::memcmp(bytes + 2, port, 2), 0);
    EXPECT_EQ(std::memcmp(bytes + 4, address, 4), 0);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;

    uint32_t readAddress = 0;
    uint16_t readPort = 0;
    readIpv4SocketAddress(built, readAddress, readPort);
    EXPECT_EQ(readAddress, 0xC0A80114u);
    EXPECT_EQ(readPort, 7777);
}

TEST(SocketAddress, ListKeepsTheFirstOfEachIpv4Address) {
    FakeSocketAddress a = ipv4SocketAddress<FakeSocketAddress>(FAMILY_V4, 0x0A000001, 0);
    FakeSocketAddress b = ipv4SocketAddress<FakeSocketAddress>(FAMILY_V4, 0x0A000002, 0);
    FakeAddressInfo entries[5];
    // The chain offers a, two entries to skip, b, then a again. The result keeps the order of
    // first appearance, so the last entry adds nothing.
    entries[0] = {FAMILY_V4, 0, 0, &a, &entries[1]};
    entries[1] = {FAMILY_V6, 0, 0, &b, &entries[2]};       // another family is passed over
    entries[2] = {FAMILY_V4, 0, 0, nullptr, &entries[3]};  // so is an entry without an address
    entries[3] = {FAMILY_V4, 0, 0, &b, &entries[4]};
    entries[4] = {FAMILY_V4, 0, 0, &a, nullptr};
    EXPECT_EQ(ipv4AddressList<FakeSocketAddress>(entries, FAMILY_V4),
              (std::vector<uint32_t>{0x0A000001, 0x0A000002}));
    EXPECT_TRUE(
        ipv4AddressList<FakeSocketAddress>(static_cast<FakeAddressInfo*>(nullptr), FAMILY_V4)
            .empty());
}

TEST(SocketAddress, LookUpAsksForTheNameOrThisComputerAndReleasesTheList) {
    static FakeSocketAddress answer =
        ipv4SocketAddress<FakeSocketAddress>(FAMILY_V4, 0x7F000001, 0);
    static FakeAddressInfo entry{FAMILY_V4, 0, 0, &answer, nullptr};
    // Static, because the lambdas capture nothing and can still reach variables of static
    // lifetime.
    static std::string askedFor;
    static int released = 0;
    static int typeAsked = 0;
    auto lookUp = [](const char* name, const char*, const FakeAddressInfo* hints,
                     FakeAddressInfo** found) {
        askedFor = name;
        typeAsked = hints->ai_socktype;
        if (askedFor == "missing") return 11001;
        *found = &entry;
        return 0;
    };
    // A wrong pointer would add 100, so a total of 2 means two releases of exactly the list handed
    // out.
    auto release = [](FakeAddressInfo* list) { released += list == &entry ? 1 : 100; };
    int error = -1;
    EXPECT_EQ((lookUpIpv4<FakeSocketAddress, FakeAddressInfo>("kitchen", "me", lookUp, release,
                                                              FAMILY_V4, 1, 6, error)),
              std::vector<uint32_t>{0x7F000001});
    EXPECT_EQ(error, 0);
    EXPECT_EQ(askedFor, "kitchen");
    EXPECT_EQ(typeAsked, 1);
    // An empty name makes the lookup ask for the second argument instead.
    lookUpIpv4<FakeSocketAddress, FakeAddressInfo>("", "me", lookUp, release, FAMILY_V4, 1, 6,
                                                   error);
    EXPECT_EQ(askedFor, "me");
    EXPECT_EQ(released, 2);
    EXPECT_TRUE((lookUpIpv4<FakeSocketAddress, FakeAddressInfo>("missing", "me", lookUp, release,
                                                                FAMILY_V4, 1, 6, error))
                    .empty());
    EXPECT_EQ(error, 11001);
    EXPECT_EQ(released, 2) << "a failed lookup has no list to release";
}

TEST(OpenSocketSet, ANumberIsClosedOnlyWhileHeld) {
    OpenSockets open;
    EXPECT_FALSE(open.holds(5));
    EXPECT_FALSE(open.holds(NO_SOCKET));
    open.add(5);
    EXPECT_TRUE(open.holds(5));
    // The result tells whether this call took the number out, so of two closes only the first gets
    // true.
    EXPECT_TRUE(open.remove(5));
    EXPECT_FALSE(open.remove(5)) << "a second close of the same number";
    EXPECT_FALSE(open.holds(5));
    EXPECT_FALSE(open.remove(NO_SOCKET));
}

}  // namespace
