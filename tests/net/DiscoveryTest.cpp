// The LAN search's datagram and what the two sides make of datagrams, good and bad.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "NetTestPeer.h"
#include "net/Discovery.h"

using namespace nettest;

namespace {

using Datagram = std::vector<uint8_t>;

// A vector instead of the fixed-size array lets the tests shorten, lengthen and alter a datagram.
Datagram bytesOf(const DiscoveryDatagram& d) {
    const auto encoded = encodeDiscovery(d);
    return Datagram(encoded.begin(), encoded.end());
}

// The values are not checked here, so a test can also build an answer that must be refused, such
// as one with port 0.
Datagram answerFor(uint16_t port, int32_t craft) {
    DiscoveryDatagram d;
    d.kind = DISCOVERY_ANSWER;
    d.port = port;
    d.craft = craft;
    return bytesOf(d);
}

// The bytes are spelled out so that a change of layout fails even if writer and reader still agree
// with each other. After four letters of magic come version 1 and the kind, 1 for a query and 2
// for an answer. The port follows with its high byte first, 7777 being 0x1E61, then the craft and
// three reserved zeros.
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

// Apart from the empty one, each datagram here is a valid one with a single thing spoilt, so that
// no second fault can hide a check that is not working.
TEST(DiscoveryDatagram, AnythingElseIsIgnored) {
    const Datagram good = answerFor(7777, 1);
    std::vector<Datagram> bad;
    bad.push_back(Datagram(good.begin(), good.end() - 1));  // short
    Datagram longer = good;
    longer.push_back(0);
    bad.push_back(longer);
    for (size_t at : {0u, 3u}) {  // magic
        Datagram d = good;
        // Changes only the case of the letter, T to t and R to r, so the magic has to match
        // exactly.
        d[at] ^= 0x20;
        bad.push_back(d);
    }
    Datagram version = good;
    version[4] = 2;
    bad.push_back(version);
    // 0 and 3 lie directly outside the two valid kinds.
    for (uint8_t kind : {0, 3, 255}) {
        Datagram d = good;
        d[5] = kind;
        bad.push_back(d);
    }
    bad.push_back(answerFor(0, 1));  // an answer without a port
    Datagram craft = good;
    // The first craft past the valid 0 to 2.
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
    // The length is the right one, so only the null pointer can be the reason for refusing.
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
        // Port 0 lets the system pick a free port. The probe has to be closed again before the
        // host can bind that number for itself.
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
        // Each round hands out read notices before it looks at the list. False means that the
        // count was not reached in the time allowed, which some tests use to show that no host was
        // found.
        return pumpUntil([&] {
            deliver();
            return guest.found.size() >= count;
        });
    }
    void deliver() {
        for (LanDiscovery* side : {&host, &guest}) {
            for (SocketHandle s : {side->searchSocket, side->answerSocket}) {
                // The notice is given without knowing whether a datagram is waiting, so a side
                // must also cope with a read that finds nothing.
                if (s != NO_SOCKET) side->onNetEvent(static_cast<uintptr_t>(s), NET_FD_READ);
            }
        }
    }

    // Read by the host each time it is asked, so a test can change it while the host is running.
    // Being static it outlives a test, which is why SetUp sets it again.
    static inline bool answerAllowed = true;
    LanDiscovery host;
    LanDiscovery guest;
};

TEST_F(DiscoveryOnLoopback, AQueryFindsTheHostWithItsPortAndCraft) {
    host.craftToAnswer = 2;
    // 45678 is the port the answer announces. It is carried inside the datagram and is separate
    // from discoveryPort, where the queries arrive.
    host.startAnswering(mainWindow.window, 45678);
    ASSERT_TRUE(host.answering());
    guest.startSearch(mainWindow.window);
    ASSERT_TRUE(pumpFound(1));
    EXPECT_EQ(guest.found[0].address, LOOPBACK);
    EXPECT_EQ(guest.found[0].port, 45678);
    EXPECT_EQ(guest.found[0].craft, 2);
    // Asked again, the same host stays one entry.
    for (uint32_t i = 0; i < SEARCH_PERIOD_TICKS; ++i) guest.tick();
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
    // The query that was refused is not answered later. The guest has to ask again, which it does
    // once a whole search period has been ticked.
    for (uint32_t i = 0; i < SEARCH_PERIOD_TICKS; ++i) guest.tick();
    ASSERT_TRUE(pumpFound(1));
    host.stopAnswering();
    // One tick more than FOUND_HOST_TICKS, because a host of exactly that age is still listed.
    for (uint32_t i = 0; i <= FOUND_HOST_TICKS; ++i) guest.tick();
    EXPECT_TRUE(guest.found.empty());
}

TEST_F(DiscoveryOnLoopback, ForeignOrMalformedDatagramsChangeNothing) {
    guest.startSearch(mainWindow.window);
    Datagram wrongVersion = answerFor(7777, 1);
    wrongVersion[4] = 9;
    // A datagram of the wrong length, one of another version, a query where only answers count,
    // and one of the right length with foreign content.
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
    // The sender given is the guest's own search socket, so a reply sent by mistake would arrive
    // there and show up in the list.
    host.takeDatagram(host.answerSocket, answer.data(), static_cast<int>(answer.size()), LOOPBACK,
                      socketLocalPort(guest.searchSocket));
    // The guest's own query went out before the host was listening, and nothing ticks the guest
    // here, so no second query can bring a proper answer.
    EXPECT_FALSE(pumpFound(1));
}

TEST_F(DiscoveryOnLoopback, EveryHostHeardInTheLastThreeSecondsIsListedNewestFirst) {
    guest.startSearch(mainWindow.window);
    auto answerFrom = [&](uint16_t port) {
        // The remainder keeps the craft within the valid 0 to 2; any other value would have the
        // answer ignored.
        const Datagram answer = answerFor(port, port % 3);
        // Address and sender port are the same for all ten, so it is the port inside the answer
        // that tells the hosts apart.
        guest.takeDatagram(guest.searchSocket, answer.data(), static_cast<int>(answer.size()),
                           LOOPBACK, 7777);
    };
    for (uint16_t port = 1000; port < 1010; ++port) answerFrom(port);
    ASSERT_EQ(guest.found.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(guest.found[i].port, 1009 - i);
    // Half of them answer again later; a host that answers again keeps its place.
    for (uint32_t i = 0; i < 150; ++i) guest.tick();
    // Renews the even ports, 1000 to 1008, at tick 150.
    for (uint16_t port = 1000; port < 1010; port += 2) answerFrom(port);
    EXPECT_EQ(guest.found.size(), 10u);
    EXPECT_EQ(guest.found[0].port, 1009);
    // Three seconds after their last answer the silent ones are gone, not before.
    for (uint32_t i = 150; i < FOUND_HOST_TICKS; ++i) guest.tick();
    EXPECT_EQ(guest.found.size(), 10u);
    // The odd ports are now one tick past the limit and drop out; the even ones were heard 150
    // ticks later and stay.
    guest.tick();
    ASSERT_EQ(guest.found.size(), 5u);
    // 1008, 1006, 1004, 1002, 1000: the earlier order with the gaps closed.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(guest.found[i].port, 1008 - 2 * i);
}

// However many answer, the list stays bounded: a new host takes the place of the stalest.
TEST_F(DiscoveryOnLoopback, AFloodOfAnswersKeepsTheListBounded) {
    guest.startSearch(mainWindow.window);
    for (uint32_t i = 0; i < 3 * MAX_FOUND_HOSTS; ++i) {
        const Datagram answer = answerFor(static_cast<uint16_t>(2000 + i), 0);
        guest.takeDatagram(guest.searchSocket, answer.data(), static_cast<int>(answer.size()),
                           0x0A000000u + i, 7777);
        // Ticking now and then gives the entries different ages, so that there is a stalest one to
        // replace.
        if (i % 8 == 0) guest.tick();
    }
    ASSERT_EQ(guest.found.size(), MAX_FOUND_HOSTS);
    EXPECT_EQ(guest.found.front().port, 2000 + 3 * MAX_FOUND_HOSTS - 1);
    // arrivals goes on counting after the list has stopped growing.
    EXPECT_EQ(guest.arrivals, 3 * MAX_FOUND_HOSTS);
}

// The tick counters wrap: across the wrap a host is kept for its three seconds and the next
// query comes a second after the last.
TEST_F(DiscoveryOnLoopback, TicksAreCountedAcrossTheWrap) {
    // The first start reaches zero after 256 ticks, inside the three seconds, and the last on its
    // first tick. The middle one passes 0x80000000, where a comparison of signed values would turn
    // over.
    for (const uint32_t start : {0xFFFFFF00u, 0x7FFFFF00u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(start);
        // Set before the search starts, because the time of the next query is worked out from it.
        guest.ticks = start;
        guest.startSearch(mainWindow.window);
        const uint32_t queried = guest.nextQueryTick;
        const Datagram answer = answerFor(7777, 1);
        guest.takeDatagram(guest.searchSocket, answer.data(), static_cast<int>(answer.size()),
                           LOOPBACK, 7777);
        // Counting from 1 makes one tick fewer than a period, so the single tick after the check
        // is the one that completes it.
        for (uint32_t i = 1; i < SEARCH_PERIOD_TICKS; ++i) guest.tick();
        EXPECT_EQ(guest.nextQueryTick, queried) << "a query before its second";
        guest.tick();
        EXPECT_EQ(guest.nextQueryTick, queried + SEARCH_PERIOD_TICKS) << "no query after it";
        // Carries on from the period already ticked, which makes the host exactly FOUND_HOST_TICKS
        // old, the last age at which it is kept.
        for (uint32_t i = SEARCH_PERIOD_TICKS; i < FOUND_HOST_TICKS; ++i) guest.tick();
        EXPECT_EQ(guest.found.size(), 1u) << "forgotten early";
        guest.tick();
        EXPECT_TRUE(guest.found.empty()) << "kept after three seconds of silence";
        guest.stopSearch();
    }
}

// A host answers at most 20 queries in any second; the others are dropped unanswered.
TEST_F(DiscoveryOnLoopback, AHostAnswersAtMostTwentyQueriesASecond) {
    host.startAnswering(mainWindow.window, 45678);
    SocketHandle asker = socketOpenUdp();
    ASSERT_TRUE(socketBind(asker, LOOPBACK, 0));
    // The counting loop below ends at a receive that finds nothing; a blocking socket would wait
    // there instead.
    socketWatch(asker, mainWindow.window, WMSG_USER + 77, NET_FD_READ);  // non-blocking only
    const uint16_t askerPort = socketLocalPort(asker);
    const Datagram query = bytesOf(DiscoveryDatagram{});
    // The queries are handed to the host directly, and only the answers travel through a socket.
    auto ask = [&](int times) {
        for (int i = 0; i < times; ++i) {
            host.takeDatagram(host.answerSocket, query.data(), static_cast<int>(query.size()),
                              LOOPBACK, askerPort);
        }
    };
    // Waits for the answers to arrive and then empties the socket, so each call counts only what
    // came since the one before.
    auto answersWaiting = [&] {
        pumpFor(20);
        int count = 0;
        std::array<uint8_t, 64> buffer{};
        uint32_t from = 0;
        uint16_t fromPort = 0;
        while (socketReceiveFrom(asker, buffer.data(), static_cast<int>(buffer.size()), from,
                                 fromPort) == DISCOVERY_DATAGRAM_SIZE) {
            ++count;
        }
        return count;
    };
    ask(30);
    EXPECT_EQ(answersWaiting(), 20);
    for (uint32_t i = 0; i < 50; ++i) host.tick();
    // The 20 answers of the first burst are still less than a second old, so even these few
    // queries get none.
    ask(5);
    EXPECT_EQ(answersWaiting(), 0) << "half a second later";
    for (uint32_t i = 50; i < TICKS_PER_SECOND; ++i) host.tick();
    // The five refused queries do not count against the limit: a second after the first burst the
    // full 20 are available again.
    ask(30);
    EXPECT_EQ(answersWaiting(), 20) << "a second after the first answers";
    // Spread out, queries within the rate are all answered.
    for (uint32_t i = 0; i < TICKS_PER_SECOND; ++i) host.tick();
    for (int round = 0; round < 40; ++round) {
        // Spaces the queries so that they come at just the permitted rate; with 20 a second, the
        // 40 rounds last two seconds.
        for (uint32_t i = 0; i < TICKS_PER_SECOND / MAX_ANSWERS_PER_SECOND; ++i) host.tick();
        ask(1);
    }
    EXPECT_EQ(answersWaiting(), 40);
    socketClose(asker);
}

}  // namespace
