/*
 * Runs the socket layer over real loopback connections and checks which notices reach the window's
 * message queue, how often and with what error. A test opens sockets through the fixture, pumps
 * messages until an expected notice has come, then often pumps a little longer to show that no
 * extra one follows. The rule behind many cases is that a notice is sent once and armed again by
 * the matching call: accept for FD_ACCEPT, receive for FD_READ. The rest covers address text,
 * local interfaces, socket settings and error texts, which need no message loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SocketFixture.h"
#include "TestWindow.h"
#include "platform/Socket.h"

namespace {

using namespace platformtest;

TEST_F(Sockets, ListenAcceptConnect) {
    uint16_t port = 0;
    SocketHandle listener = listenOnLoopback(port);
    SocketHandle client = connectTo(port);
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(listener, NET_FD_ACCEPT) >= 1; }));
    // Comparing the whole list checks two things at once: exactly one notice came, and its error
    // was 0.
    EXPECT_EQ(errorsFor(listener, NET_FD_ACCEPT), std::vector<int>{0});
    uint32_t address = 0;
    uint16_t peerPort = 0;
    SocketHandle server = track(socketAccept(listener, address, peerPort));
    ASSERT_NE(server, NO_SOCKET);
    EXPECT_EQ(address, LOOPBACK);
    EXPECT_NE(peerPort, 0);
    sendText(client, "ping");
    char buffer[16] = {};
    // The receive is retried inside the pump because an accepted socket does not block: until the
    // bytes arrive the call returns -1 and the loop goes on.
    ASSERT_TRUE(pumpUntil([&] { return socketReceive(server, buffer, sizeof buffer) == 4; }));
    EXPECT_STREQ(buffer, "ping");
}

TEST_F(Sockets, AcceptNotificationWaitsForTheNextAccept) {
    uint16_t port = 0;
    SocketHandle listener = listenOnLoopback(port);
    connectTo(port);
    connectTo(port);
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(listener, NET_FD_ACCEPT) >= 1; }));
    // A surplus notice would come late, so the queue is pumped for a while before counting.
    // Counting at once could pass merely because the second notice had not arrived yet.
    pumpFor(60);
    EXPECT_EQ(eventsFor(listener, NET_FD_ACCEPT), 1u);  // two waiting, one notice
    uint32_t address;
    uint16_t peerPort;
    // Taking the first connection arms the notice again, and since the second is still waiting,
    // notice two follows. The next accept empties the queue and so brings no third.
    track(socketAccept(listener, address, peerPort));
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(listener, NET_FD_ACCEPT) >= 2; }));
    track(socketAccept(listener, address, peerPort));
    pumpFor(60);
    EXPECT_EQ(eventsFor(listener, NET_FD_ACCEPT), 2u);  // nobody left waiting
}

TEST_F(Sockets, ReadNotificationWaitsForTheNextReceive) {
    SocketHandle server, client;
    connectedPair(server, client);
    sendText(client, "abcdef");
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(server, NET_FD_READ) >= 1; }));
    // More data on a socket whose notice is still unanswered must not add another one; the count
    // stays at 1 until something is received.
    sendText(client, "ghi");
    pumpFor(60);
    EXPECT_EQ(eventsFor(server, NET_FD_READ), 1u);
    char buffer[64];
    ASSERT_EQ(socketReceive(server, buffer, 2), 2);  // data is left: another notice follows
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(server, NET_FD_READ) >= 2; }));
    int got = 0;
    // TCP keeps no message borders, so the remaining 7 bytes may come in several pieces. Two of
    // the nine sent are already taken, which leaves "cdef" and "ghi" joined in one stream.
    while (got < 7) {
        int n = socketReceive(server, buffer + got, static_cast<int>(sizeof buffer) - got);
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_EQ(std::string(buffer, 7), "cdefghi");
    pumpFor(60);
    // The loop may have needed more than one receive, so a third notice is allowed. The count is
    // saved, and the next byte must raise it above whatever it was.
    size_t before = eventsFor(server, NET_FD_READ);
    EXPECT_LE(before, 3u);
    sendText(client, "j");
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(server, NET_FD_READ) > before; }));
}

// The wait for the next message ends when data arrives, not at the next tick or poll step.
TEST_F(Sockets, DataArrivingWhileTheLoopWaitsIsHandledBeforeTheNextTick) {
    SocketHandle server, client;
    connectedPair(server, client);
    constexpr int SLOW_TIMER = 7;
    setTimer(window, SLOW_TIMER, 1500);
    // Clears what setting up the pair has queued, so that the counts below belong to this wait
    // alone.
    received().clear();
    std::thread sender([client] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        socketSend(client, "x", 1);
    });
    // Ends on whichever comes first, the data or the tick. The byte is sent after about 50 ms and
    // the timer is due at 1500, so a loop that slept until its next tick would show a timer
    // message here.
    ASSERT_TRUE(pumpUntil(
        [&] { return eventsFor(server, NET_FD_READ) >= 1 || countOf(WMSG_TIMER); }, 3000));
    sender.join();
    EXPECT_EQ(eventsFor(server, NET_FD_READ), 1u);
    EXPECT_EQ(countOf(WMSG_TIMER), 0u) << "the data waited for the tick";
}

TEST_F(Sockets, AcceptedSocketIsNonBlockingLikeItsListener) {
    SocketHandle server, client;
    connectedPair(server, client);
    char buffer[8];
    // Nothing was sent, so a blocking socket would hang in this call. The non-blocking one fails
    // at once and leaves the reason in the last error.
    EXPECT_EQ(socketReceive(server, buffer, sizeof buffer), -1);
    EXPECT_EQ(socketLastError(), NET_ERROR_WOULD_BLOCK);
}

TEST_F(Sockets, OrderlyCloseIsNoticedOnceAfterTheData) {
    SocketHandle server, client;
    connectedPair(server, client);
    sendText(client, "last words");
    // The peer closes while its 10 bytes are still unread. The close notice is held back until the
    // receive has emptied the socket, so a reader that acts on FD_CLOSE does not lose the tail.
    socketClose(client);
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(server, NET_FD_READ) >= 1; }));
    pumpFor(30);
    EXPECT_EQ(eventsFor(server, NET_FD_CLOSE), 0u);  // not while data is left
    char buffer[64];
    EXPECT_EQ(socketReceive(server, buffer, sizeof buffer), 10);
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(server, NET_FD_CLOSE) >= 1; }));
    pumpFor(60);
    EXPECT_EQ(errorsFor(server, NET_FD_CLOSE), std::vector<int>{0});
    // After an orderly close a receive returns 0, which sets it apart from the -1 of an error or
    // of no data yet.
    EXPECT_EQ(socketReceive(server, buffer, sizeof buffer), 0);
}

TEST_F(Sockets, ConnectedSocketSaysConnectAndWriteOnceWhenWatched) {
    SocketHandle server, client;
    connectedPair(server, client);
    // The connection already stands when the watch begins, so both notices must come from the
    // state found then and not from a change seen later.
    socketWatch(client, window, SOCKET_MESSAGE,
                NET_FD_READ | NET_FD_WRITE | NET_FD_CONNECT | NET_FD_CLOSE);
    ASSERT_TRUE(pumpUntil([&] {
        return eventsFor(client, NET_FD_CONNECT) >= 1 && eventsFor(client, NET_FD_WRITE) >= 1;
    }));
    pumpFor(60);
    EXPECT_EQ(eventsFor(client, NET_FD_CONNECT), 1u);
    EXPECT_EQ(eventsFor(client, NET_FD_WRITE), 1u);
    EXPECT_EQ(errorsFor(client, NET_FD_CONNECT), std::vector<int>{0});
}

TEST_F(Sockets, UnconnectedSocketSaysNothing) {
    SocketHandle lonely = track(socketOpenTcp());
    uint16_t port = closedPort();
    // The failed connect leaves the socket open but unconnected. Watching it for everything must
    // then stay silent: no write notice, no close and no late connect error.
    EXPECT_FALSE(socketConnect(lonely, LOOPBACK, port, 2000));
    received().clear();
    socketWatch(lonely, window, SOCKET_MESSAGE,
                NET_FD_READ | NET_FD_WRITE | NET_FD_CONNECT | NET_FD_CLOSE);
    pumpFor(60);
    EXPECT_EQ(received().size(), 0u);
}

TEST_F(Sockets, ConnectToAClosedPortIsRefusedAtOnce) {
    SocketHandle s = track(socketOpenTcp());
    uint16_t port = closedPort();
    int64_t start = nowMs();
    EXPECT_FALSE(socketConnect(s, LOOPBACK, port, 5000));
    // The limit given to the connect is 5000 ms, so ending below it shows that the refusal itself
    // stopped the wait and not the timeout.
    EXPECT_LT(nowMs() - start, 5000);
    EXPECT_EQ(socketLastError(), NET_ERROR_CONNECTION_REFUSED);
}

// The outcome of a connect that returns at once arrives as one FD_CONNECT with its error.
TEST_F(Sockets, StartedConnectTellsItsOutcome) {
    uint16_t port = 0;
    SocketHandle listener = listenOnLoopback(port);
    SocketHandle joined = track(socketOpenTcp());
    socketWatch(joined, window, SOCKET_MESSAGE, NET_FD_CONNECT | NET_FD_READ | NET_FD_CLOSE);
    const bool atOnce = socketConnectStart(joined, LOOPBACK, port);
    // Loopback may complete the connect inside the call, so both outcomes count as started. The
    // notice must follow in either case.
    EXPECT_TRUE(atOnce || socketLastError() == NET_ERROR_WOULD_BLOCK) << socketLastError();
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(joined, NET_FD_CONNECT) >= 1; }));
    EXPECT_EQ(errorsFor(joined, NET_FD_CONNECT), std::vector<int>{0});
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(listener, NET_FD_ACCEPT) >= 1; }));

    SocketHandle refused = track(socketOpenTcp());
    socketWatch(refused, window, SOCKET_MESSAGE, NET_FD_CONNECT | NET_FD_READ | NET_FD_CLOSE);
    // The refusal is not reported here: the call only says that the connect is under way. The real
    // error comes with the notice, and only once.
    EXPECT_FALSE(socketConnectStart(refused, LOOPBACK, closedPort()));
    EXPECT_EQ(socketLastError(), NET_ERROR_WOULD_BLOCK);
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(refused, NET_FD_CONNECT) >= 1; }));
    pumpFor(60);
    EXPECT_EQ(errorsFor(refused, NET_FD_CONNECT), std::vector<int>{NET_ERROR_CONNECTION_REFUSED});
}

TEST_F(Sockets, DatagramsArriveWithTheirSenderOneNoticeEach) {
    SocketHandle receiver = track(socketOpenUdp());
    SocketHandle sender = track(socketOpenUdp());
    ASSERT_NE(receiver, NO_SOCKET);
    // Port 0 lets the system choose a free port, which is why both numbers are read back
    // afterwards.
    ASSERT_TRUE(socketBind(receiver, LOOPBACK, 0));
    ASSERT_TRUE(socketBind(sender, LOOPBACK, 0));
    const uint16_t receiverPort = socketLocalPort(receiver);
    const uint16_t senderPort = socketLocalPort(sender);
    ASSERT_NE(receiverPort, 0);
    socketWatch(receiver, window, SOCKET_MESSAGE, NET_FD_READ);
    ASSERT_EQ(socketSendTo(sender, "first", 5, LOOPBACK, receiverPort), 5);
    ASSERT_EQ(socketSendTo(sender, "second!", 7, LOOPBACK, receiverPort), 7);
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(receiver, NET_FD_READ) >= 1; }));
    pumpFor(60);
    EXPECT_EQ(eventsFor(receiver, NET_FD_READ), 1u) << "armed again only by the receive";

    char buffer[4] = {};
    uint32_t from = 0;
    uint16_t fromPort = 0;
    // A longer datagram is cut to the buffer; the next one stays whole.
    EXPECT_EQ(socketReceiveFrom(receiver, buffer, sizeof buffer, from, fromPort), 4);
    EXPECT_EQ(std::string(buffer, 4), "firs");
    EXPECT_EQ(from, LOOPBACK);
    EXPECT_EQ(fromPort, senderPort);
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(receiver, NET_FD_READ) >= 2; }));
    char whole[16] = {};
    EXPECT_EQ(socketReceiveFrom(receiver, whole, sizeof whole, from, fromPort), 7);
    EXPECT_STREQ(whole, "second!");
    // Two datagrams were sent and two receives took them. The third finds nothing, so the "t" cut
    // from "first" was dropped and not kept for a later call.
    EXPECT_EQ(socketReceiveFrom(receiver, whole, sizeof whole, from, fromPort), -1);
    EXPECT_EQ(socketLastError(), NET_ERROR_WOULD_BLOCK);
}

TEST(Addresses, InterfacesLeaveLoopbackOut) {
    for (const LocalInterface& i : localInterfaces()) {
        EXPECT_NE(i.address >> 24, 127u) << dottedAddress(i.address);
        // A broadcast address keeps the network bits of the interface and sets every host bit,
        // which these two checks state separately.
        EXPECT_EQ(broadcastAddress(i) & i.netmask, i.address & i.netmask);
        EXPECT_EQ(broadcastAddress(i) | i.netmask, 0xFFFFFFFFu);
    }
    EXPECT_EQ(broadcastAddress(LocalInterface{0xC0A80114, 0xFFFFFF00}), 0xC0A801FFu);
}

TEST_F(Sockets, CloseTwiceClosesOnce) {
    SocketHandle s = socketOpenTcp();
    ASSERT_NE(s, NO_SOCKET);
    EXPECT_TRUE(socketClose(s));
    EXPECT_FALSE(socketClose(s));
    EXPECT_FALSE(socketClose(NO_SOCKET));
    char byte = 0;
    // The number is no longer held after the close, so using it fails instead of reaching a socket
    // that might have received the same number since.
    EXPECT_EQ(socketSend(s, &byte, 1), -1);
    EXPECT_EQ(socketReceive(s, &byte, 1), -1);
}

TEST_F(Sockets, SettingsReadBack) {
    SocketHandle s = track(socketOpenTcp());
    // Set both ways, since a getter stuck at either value would pass one half.
    socketSetNoDelay(s, true);
    EXPECT_TRUE(socketNoDelay(s));
    socketSetNoDelay(s, false);
    EXPECT_FALSE(socketNoDelay(s));
    socketSetSendBufferSize(s, 65535);
    socketSetReceiveBufferSize(s, 65535);
    // The system may round the sizes up (Linux doubles them), never down.
    EXPECT_GE(socketSendBufferSize(s), 65535);
    EXPECT_GE(socketReceiveBufferSize(s), 65535);
}

TEST_F(Sockets, BindingAPortSomeoneListensOnIsAddressInUse) {
    uint16_t port = 0;
    listenOnLoopback(port);
    SocketHandle second = track(socketOpenTcp());
    // Address 0 means all interfaces, which includes the loopback address the listener holds, so
    // the two clash although their addresses differ.
    EXPECT_FALSE(socketBind(second, 0, port));
    EXPECT_EQ(socketLastError(), NET_ERROR_ADDRESS_IN_USE);
}

struct DottedCase {
    const char* text;
    uint32_t address;
};

TEST(Addresses, DottedTextFollowsInetAddr) {
    // With fewer than four parts the last one fills all remaining bytes: "10.1.2" puts 2 into the
    // low 16 bits, where 65536 would not fit. A leading 0x means hexadecimal and a leading 0
    // octal, so 0177 is 127 and 08 is rejected. Text after a blank is ignored, but text joined to
    // a number spoils it.
    const DottedCase cases[] = {
        {"127.0.0.1", 0x7F000001},
        {"192.168.10.200", 0xC0A80AC8},
        {"0.0.0.0", 0},
        {"255.255.255.255", 0xFFFFFFFF},
        {"localhost", 0xFFFFFFFF},
        {"1.2.3.256", 0xFFFFFFFF},
        {"10.1.2", 0x0A010002},
        {"0x7f.1", 0x7F000001},
        {"0177.0.0.1", 0x7F000001},
        {"3232235796", 0xC0A80114},
        {"1.2.3.4 trailing", 0x01020304},
        {"1.2.3.4x", 0xFFFFFFFF},
        {"1.2.65536", 0xFFFFFFFF},
        {"1.2.3.4.5", 0xFFFFFFFF},
        {"1..2", 0xFFFFFFFF},
        {"08.1.1.1", 0xFFFFFFFF},
        {"", 0xFFFFFFFF},
        {"1.0x", 0xFFFFFFFF},
        {"not an address", 0xFFFFFFFF},
        {nullptr, 0xFFFFFFFF},
    };
    for (const DottedCase& c : cases) {
        EXPECT_EQ(parseDottedAddress(c.text), c.address) << (c.text ? c.text : "(null)");
    }
    EXPECT_EQ(dottedAddress(0x7F000001), "127.0.0.1");
    EXPECT_EQ(dottedAddress(0xC0A80AC8), "192.168.10.200");
    EXPECT_EQ(dottedAddress(0xFFFFFFFF), "255.255.255.255");
}

TEST(Addresses, LocalhostResolvesToLoopback) {
    std::vector<uint32_t> found = hostAddresses("localhost");
    // A name may have several addresses in any order, so loopback only has to be among them.
    EXPECT_NE(std::find(found.begin(), found.end(), LOOPBACK), found.end());
    EXPECT_FALSE(localHostName().empty());
}

// The errors a player can meet read the same on both builds, whatever the system's message
// table has (Wine's has no sentence for Winsock's codes).
TEST(SocketErrorTexts, WhatAPlayerMeetsReadsTheSameOnEveryBuild) {
    const std::pair<int, const char*> cases[] = {
        {NET_ERROR_ADDRESS_IN_USE, "Address already in use"},
        {NET_ERROR_CONNECTION_REFUSED, "Connection refused"},
        {10051, "Network is unreachable"},
        {10065, "No route to host"},
        {NET_ERROR_TIMED_OUT, "Connection timed out"},
        {NET_ERROR_CONNECTION_RESET, "Connection reset by peer"},
        {10050, "Network is down"},
        {10064, "Host is down"},
        {10053, "Software caused connection abort"},
        {10049, "Cannot assign requested address"},
    };
    for (const auto& [code, words] : cases) {
        EXPECT_EQ(socketErrorText(code), words) << code;
    }
    // Any other code still has the system's sentence.
    for (int code : {NET_ERROR_WOULD_BLOCK, 10093, 11001}) {
        // The wording belongs to the system and may vary, so only its shape is checked: some text,
        // with no line break left at its end.
        const std::string text = socketErrorText(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_NE(text.back(), '\n') << code;
    }
}

}  // namespace
