// NetSocket: the fixed settings and their lines, addresses, closing, and the error report.
#include <gtest/gtest.h>

#include <regex>

#include "NetTestPeer.h"

using namespace nettest;

namespace {

// The expected text is built from the live handle rather than from constants, since the system may
// grant buffer sizes other than those asked for.
TEST(NetSocketCreate, PrintsTheThreeSettingsAsReadBack) {
    NetSocket socket;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(socket.create());
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string expected =
        "Socket Opt. Nagle Algorithm  : OFF\n"
        "Socket Opt. Send Buffer Size : " +
        std::to_string(socketSendBufferSize(socket.handle)) +
        "\n"
        "Socket Opt. Recv Buffer size : " +
        std::to_string(socketReceiveBufferSize(socket.handle)) + "\n";
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(socketNoDelay(socket.handle));
    // At least, not equal: Linux, for one, reports twice the size that was requested.
    EXPECT_GE(socketSendBufferSize(socket.handle), SOCKET_BUFFER_BYTES);
    socket.close();
}

TEST(NetSocketBind, PrintsTheLastAddressOfThisHostAndThePort) {
    // Port 0: the system chooses, so no other test's port is taken; the line names the port
    // asked for, and the socket is bound for real.
    const uint16_t port = 0;
    NetSocket socket;
    socket.create();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(socket.bindPort(port));
    // The real port is asked of the system, because socket.port keeps the requested 0, as checked
    // below.
    EXPECT_NE(socketLocalPort(socket.handle), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();

    std::string last;
    // Each pass overwrites the text, so the last address in the list remains, which is the one
    // bindPort must show.
    for (uint32_t a : hostAddresses(localHostName())) last = dottedAddress(a);
    EXPECT_STREQ(socket.addressText, last.c_str());
    EXPECT_EQ(out, "bind 호출 성공 " + last + ":" + std::to_string(port) + "\n");
    EXPECT_EQ(socket.port, port);
    socket.close();
}

TEST(NetSocketConnect, AddressTextAndPortAreSetBeforeConnecting) {
    struct Case {
        const char* text;
        int32_t port;
        const char* shown;
        uint16_t used;
    };
    const Case cases[] = {{"127.0.0.1", 7777, "127.0.0.1", 7777},
                          {"not an address", 80, "255.255.255.255", 80},
                          {"host.example", 65536 + 7, "255.255.255.255", 7},
                          {"10.0.0.1", -1, "10.0.0.1", 65535}};
    for (const Case& c : cases) {
        NetSocket socket;  // no socket: nothing is connected, the fields are still set
        EXPECT_FALSE(socket.connectTo(c.text, c.port));
        EXPECT_STREQ(socket.addressText, c.shown) << c.text;
        EXPECT_EQ(socket.port, c.used) << c.text;
    }
}

TEST(NetSocketConnect, ConnectsOnLoopback) {
    PeerListener listener;
    NetSocket socket;
    socket.create();
    // Connecting before the accept works in one thread, because the system completes the handshake
    // for a listening socket and queues the connection.
    EXPECT_TRUE(socket.connectTo("127.0.0.1", listener.port));
    Peer far = listener.accept();
    const uint8_t hello[] = {1, 2, 3};
    EXPECT_EQ(socket.sendBytes(hello, 3), 3);
    EXPECT_EQ(far.readExactly(3), (Bytes{1, 2, 3}));
    socket.close();
}

TEST(NetSocketAccept, TargetGetsThePeersAddress) {
    // The probe finds a free port number and gives it up again. Binding to port 0 would not do
    // here, since the peer needs the number and the socket's port field would stay 0.
    PeerListener probe;
    const uint16_t port = probe.port;
    socketClose(probe.handle);
    // Forgetting the handle keeps the probe from closing a number that the listener below may be
    // given.
    probe.handle = NO_SOCKET;

    NetSocket listener;
    listener.create();
    ASSERT_TRUE(listener.bindPort(port));
    ASSERT_TRUE(listener.listen(1));
    Peer peer = Peer::connectTo(port);
    NetSocket target;
    target.occupied = true;
    ASSERT_TRUE(listener.acceptInto(target));
    EXPECT_NE(target.handle, NO_SOCKET);
    EXPECT_STREQ(target.addressText, "127.0.0.1");
    EXPECT_NE(target.port, 0);
    target.close();
    // The peer sees the end of the connection, so close must have released the accepted socket and
    // not merely cleared the field.
    EXPECT_TRUE(peer.waitForClose());
    listener.close();
}

TEST(NetSocketClose, SecondCloseDoesNothing) {
    NetSocket socket;
    EXPECT_FALSE(socket.close()) << "never held a socket";
    socket.create();
    EXPECT_TRUE(socket.close());
    EXPECT_EQ(socket.handle, NO_SOCKET) << "a closed number is forgotten";
    EXPECT_FALSE(socket.close());
}

TEST(NetSocketClose, ClosedNumberHandedOutAgainIsNotClosedTwice) {
    NetSocket first;
    first.create();
    const SocketHandle number = first.handle;
    first.close();
    // The system may give the same number to the next socket.
    NetSocket second;
    second.create();
    // This must do nothing. Had first kept its old number, the call would close second's socket
    // whenever the system reused that number; if it did not, the test passes without exercising
    // the case.
    first.close();
    EXPECT_TRUE(second.isOpen());
    EXPECT_TRUE(second.close()) << "socket " << number << " reused and still open";
}

TEST(ReportSocketError, WouldBlockOnlyYields) {
    LoopbackPair pair;
    socketWatch(pair.nearEnd, mainWindow.window, PEER_MESSAGE, NET_FD_READ);
    uint8_t buffer[8];
    ASSERT_EQ(socketReceive(pair.nearEnd, buffer, sizeof buffer), -1);
    // The call gets just the operation's name, so the error code has to come from the failed
    // receive directly before it. A socket call in between could replace that code.
    EXPECT_EQ(reportSocketError("recv"), NET_ERROR_WOULD_BLOCK);
    socketClose(pair.nearEnd);
}

// Exit code -1 as the parent sees it: the whole 32 bits on Windows, the low byte elsewhere.
#ifdef _WIN32
constexpr int EXIT_CODE_MINUS_ONE = -1;
#else
// Exit statuses keep 8 bits here: -1 & 0xFF is 255.
constexpr int EXIT_CODE_MINUS_ONE = 255;
#endif

TEST(ReportSocketErrorDeathTest, BindWithThePortInUseEndsTheProgramWithMinusOne) {
    // In this style the child process runs the test again from its start, so it makes its own
    // holder and finds that holder's port in use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PeerListener holder;
    const uint16_t port = holder.port;
    EXPECT_EXIT(
        {
            NetSocket socket;
            socket.create();
            socket.bindPort(port);
        },
        ::testing::ExitedWithCode(EXIT_CODE_MINUS_ONE), "bind \\(Error:10048\\)");
}

}  // namespace
