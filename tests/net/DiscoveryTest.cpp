// The LAN search's datagram and what the two sides make of datagrams, good and bad.
#include <gtest/gtest.h>

#include <vector>

#include "NetTestPeer.h"
#include "net/Discovery.h"

using namespace nettest;

namespace {

using Datagram = std::vector<uint8_t>;

Datagram bytesOf(const DiscoveryDatagram& d) {
    const auto encoded = encodeDiscovery(d);
    return Datagram(encoded.begin(), encoded.end());
}

Datagram answerFor(uint16_t port, int32_t craft) {
    DiscoveryDatagram d;
    d.kind = DISCOVERY_ANSWER;
    d.port = port;
    d.craft = craft;
    return bytesOf(d);
}

TEST(DiscoveryDatagram, LayoutIsFixed) {
    EXPECT_EQ(bytesOf(DiscoveryDatagram{}), (Datagram{'T', 'L', 'V', 'R', 1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(answerFor(7777, 2), (Datagram{'T', 'L', 'V', 'R', 1, 2, 0x1E, 0x61, 2, 0, 0, 0}));
    DiscoveryDatagram read;
    const Datagram answer = answerFor(7777, 2);
    ASSERT_TRUE(decodeDiscovery(answer.data(), static_cast<int>(answer.size()), read));
    EXPECT_EQ(read.kind, DISCOVERY_ANSWER);
    EXPECT_EQ(read.port, 7777);
    EXPECT_EQ(read.craft, 2);
}

TEST(DiscoveryDatagram, AnythingElseIsIgnored) {
    const Datagram good = answerFor(7777, 1);
    std::vector<Datagram> bad;
    bad.push_back(Datagram(good.begin(), good.end() - 1));  // short
    Datagram longer = good;
    longer.push_back(0);
    bad.push_back(longer);
    for (size_t at : {0u, 3u}) {  // magic
        Datagram d = good;
        d[at] ^= 0x20;
        bad.push_back(d);
    }
    Datagram version = good;
    version[4] = 2;
    bad.push_back(version);
    for (uint8_t kind : {0, 3, 255}) {
        Datagram d = good;
        d[5] = kind;
        bad.push_back(d);
    }
    bad.push_back(answerFor(0, 1));  // an answer without a port
    Datagram craft = good;
    craft[8] = 3;
    bad.push_back(craft);
    for (size_t at : {9u, 10u, 11u}) {  // reserved
        Datagram d = good;
        d[at] = 1;
        bad.push_back(d);
    }
    Datagram query = bytesOf(DiscoveryDatagram{});
    query[7] = 1;  // a query carries no port
    bad.push_back(query);
    bad.push_back(Datagram{});
    for (const Datagram& d : bad) {
        DiscoveryDatagram read;
        read.port = 4242;
        EXPECT_FALSE(decodeDiscovery(d.data(), static_cast<int>(d.size()), read));
        EXPECT_EQ(read.port, 4242) << "nothing is written for a datagram that is not ours";
    }
    DiscoveryDatagram read;
    EXPECT_FALSE(decodeDiscovery(nullptr, DISCOVERY_DATAGRAM_SIZE, read));
}

// A search and an answering host on loopback ports of their own, through the real loop.
class DiscoveryOnLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetState();
        host.searchInterfaces = false;
        guest.searchInterfaces = false;
        // The port the host answers on, chosen by the system.
        SocketHandle probe = socketOpenUdp();
        socketBind(probe, LOOPBACK, 0);
        host.discoveryPort = socketLocalPort(probe);
        socketClose(probe);
        guest.discoveryPort = host.discoveryPort;
        host.mayAnswer = [] { return answerAllowed; };
        answerAllowed = true;
    }
    void TearDown() override {
        guest.stopSearch();
        host.stopAnswering();
        pumpFor(5);
    }

    // Runs the routing the window procedure does for discovery notices, for these two.
    bool pumpFound(size_t count) {
        return pumpUntil([&] {
            deliver();
            return guest.found.size() >= count;
        });
    }
    void deliver() {
        for (LanDiscovery* side : {&host, &guest}) {
            for (SocketHandle s : {side->searchSocket, side->answerSocket}) {
                if (s != NO_SOCKET) side->onNetEvent(static_cast<uintptr_t>(s), NET_FD_READ);
            }
        }
    }

    static inline bool answerAllowed = true;
    LanDiscovery host;
    LanDiscovery guest;
};

TEST_F(DiscoveryOnLoopback, AQueryFindsTheHostWithItsPortAndCraft) {
    host.craftToAnswer = 2;
    host.startAnswering(mainWindow.window, 45678);
    ASSERT_TRUE(host.answering());
    guest.startSearch(mainWindow.window);
    ASSERT_TRUE(pumpFound(1));
    EXPECT_EQ(guest.found[0].address, LOOPBACK);
    EXPECT_EQ(guest.found[0].port, 45678);
    EXPECT_EQ(guest.found[0].craft, 2);
    // Asked again, the same host stays one entry.
    for (int i = 0; i < SEARCH_PERIOD_TICKS; ++i) guest.tick();
    pumpFor(20);
    deliver();
    EXPECT_EQ(guest.found.size(), 1u);
}

TEST_F(DiscoveryOnLoopback, AHostThatMayNotAnswerIsNotFoundAndASilentHostIsForgotten) {
    answerAllowed = false;
    host.startAnswering(mainWindow.window, 45678);
    guest.startSearch(mainWindow.window);
    EXPECT_FALSE(pumpFound(1));

    answerAllowed = true;
    for (int i = 0; i < SEARCH_PERIOD_TICKS; ++i) guest.tick();
    ASSERT_TRUE(pumpFound(1));
    host.stopAnswering();
    for (int i = 0; i <= FOUND_HOST_TICKS; ++i) guest.tick();
    EXPECT_TRUE(guest.found.empty());
}

TEST_F(DiscoveryOnLoopback, ForeignOrMalformedDatagramsChangeNothing) {
    guest.startSearch(mainWindow.window);
    Datagram wrongVersion = answerFor(7777, 1);
    wrongVersion[4] = 9;
    const std::vector<Datagram> foreign = {Datagram{'h', 'e', 'l', 'l', 'o'}, wrongVersion,
                                           bytesOf(DiscoveryDatagram{}),
                                           Datagram(DISCOVERY_DATAGRAM_SIZE, 0xFF)};
    for (const Datagram& d : foreign) {
        guest.takeDatagram(guest.searchSocket, d.data(), static_cast<int>(d.size()), LOOPBACK,
                           7777);
    }
    EXPECT_TRUE(guest.found.empty());
    // An answer that reaches the host's socket is no query: it sends nothing back.
    host.startAnswering(mainWindow.window, 45678);
    const Datagram answer = answerFor(7777, 1);
    host.takeDatagram(host.answerSocket, answer.data(), static_cast<int>(answer.size()), LOOPBACK,
                      socketLocalPort(guest.searchSocket));
    EXPECT_FALSE(pumpFound(1));
}

TEST_F(DiscoveryOnLoopback, AtMostFourHostsAreListed) {
    guest.startSearch(mainWindow.window);
    for (uint16_t port = 1000; port < 1010; ++port) {
        const Datagram answer = answerFor(port, 0);
        guest.takeDatagram(guest.searchSocket, answer.data(), static_cast<int>(answer.size()),
                           LOOPBACK, 7777);
    }
    ASSERT_EQ(guest.found.size(), MAX_FOUND_HOSTS);
    EXPECT_EQ(guest.found[3].port, 1003);
}

}  // namespace
