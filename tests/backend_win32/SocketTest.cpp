/*
 * Runs the socket layer over real loopback connections and checks the window messages that report
 * on them. Loopback holds a listener, a client and the accepted end; connectAndAccept must run
 * before a test uses the last two. Notices travel through the message queue to the test window's
 * log, so a test sees them only after pumping. That log is shared by the tests, which is why those
 * that read it drain it first.
 */
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <string>

#include "Loopback.h"
#include "TestWindow.h"
#include "platform/Socket.h"

namespace {

constexpr uint32_t NOTICE = WMSG_USER + 0x60;

using win32test::received;
using win32test::testWindow;

// A listener on a free loopback port, watched by the test window.
struct Loopback {
    Loopback() {
        listener = socketOpenTcp();
        // Port 0 lets the system pick a free port, which getsockname then reads back in network
        // byte order.
        socketBind(listener, LOOPBACK, 0);
        sockaddr_in bound{};
        int length = sizeof(bound);
        getsockname(static_cast<SOCKET>(listener), reinterpret_cast<sockaddr*>(&bound), &length);
        port = ntohs(bound.sin_port);
        // Watched before it listens, so no connection can arrive ahead of the watch.
        socketWatch(listener, testWindow(), NOTICE, NET_FD_ACCEPT | NET_FD_CLOSE);
        socketListen(listener, 1);
    }
    // Members never opened are still NO_SOCKET here, for which socketClose just returns false.
    ~Loopback() {
        socketClose(accepted);
        socketClose(client);
        socketClose(listener);
    }

    void connectAndAccept() {
        client = socketOpenTcp();
        ASSERT_TRUE(socketConnect(client, LOOPBACK, port, 2000));
        ASSERT_TRUE(waitFor(listener, NET_FD_ACCEPT));
        uint32_t address = 0;
        uint16_t peerPort = 0;
        accepted = socketAccept(listener, address, peerPort);
        ASSERT_NE(accepted, NO_SOCKET);
        EXPECT_EQ(address, LOOPBACK);
        socketWatch(accepted, testWindow(), NOTICE, NET_FD_READ | NET_FD_CLOSE);
    }

    // Pumps until the socket's notice of that event has come.
    bool waitFor(SocketHandle socket, uint16_t event) {
        // The log is searched before each pump, so a notice that was already recorded counts at
        // once. Gives up after 200 rounds.
        for (int i = 0; i < 200; ++i) {
            for (const auto& r : received()) {
                // The low 16 bits of lParam hold the event and the high 16 bits an error code, so
                // the mask matches a notice whether or not it reports an error.
                if (r.message == NOTICE && r.wParam == static_cast<uintptr_t>(socket) &&
                    (r.lParam & 0xFFFF) == event) {
                    return true;
                }
            }
            pumpMessages(10);
        }
        return false;
    }

    SocketHandle listener = NO_SOCKET;
    SocketHandle client = NO_SOCKET;
    SocketHandle accepted = NO_SOCKET;
    uint16_t port = 0;
};

TEST(Win32Socket, NoticesCarryTheSocketAndWinsockEvents) {
    win32test::drain();
    Loopback net;
    net.connectAndAccept();
    const char hello[] = "hello";
    ASSERT_EQ(socketSend(net.client, hello, 5), 5);
    ASSERT_TRUE(net.waitFor(net.accepted, NET_FD_READ));
    // Five bytes are sent without a terminator; the zeroed rest of the buffer ends the string.
    char buffer[16] = {};
    EXPECT_EQ(socketReceive(net.accepted, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer), "hello");
    socketClose(net.client);
    ASSERT_TRUE(net.waitFor(net.accepted, NET_FD_CLOSE));
    // Zero bytes received means the other end has closed its side in order.
    EXPECT_EQ(socketReceive(net.accepted, buffer, sizeof(buffer)), 0);
}

TEST(Win32Socket, ClosingDropsTheNoticesStillQueued) {
    win32test::drain();
    Loopback net;
    net.connectAndAccept();
    const char bytes[] = "abc";
    ASSERT_EQ(socketSend(net.client, bytes, 3), 3);
    // Give the system time to queue the read notice, without handing it out.
    MSG peek;
    // PM_NOREMOVE leaves the notice in the queue, so it is still waiting when the socket is
    // closed. Waits at most 100 times 10 ms, about a second.
    for (int i = 0;
         i < 100 && !PeekMessageW(&peek, testWindow()->hwnd, NOTICE, NOTICE, PM_NOREMOVE); ++i) {
        Sleep(10);
    }
    // A notice for a number that is not the closed socket; it must survive, which shows that
    // closing drops only the socket's own notices.
    PostMessageW(testWindow()->hwnd, NOTICE, 12345, NET_FD_READ);
    ASSERT_TRUE(socketClose(net.accepted));
    const SocketHandle closed = net.accepted;
    // Keeps the destructor from closing the same number again.
    net.accepted = NO_SOCKET;
    for (int i = 0; i < 10; ++i) pumpMessages(5);
    bool otherKept = false;
    for (const auto& r : received()) {
        if (r.message != NOTICE) continue;
        EXPECT_NE(r.wParam, static_cast<uintptr_t>(closed)) << "a notice of a closed socket";
        otherKept = otherKept || r.wParam == 12345;
    }
    EXPECT_TRUE(otherKept);
}

TEST(Win32Socket, AClosedNumberIsNeverUsedAgain) {
    SocketHandle socket = socketOpenTcp();
    ASSERT_NE(socket, NO_SOCKET);
    EXPECT_TRUE(socketClose(socket));
    EXPECT_FALSE(socketClose(socket));
    const char byte = 1;
    EXPECT_EQ(socketSend(socket, &byte, 1), -1);
    EXPECT_EQ(socketLastError(), 10038);  // WSAENOTSOCK
    EXPECT_FALSE(socketClose(NO_SOCKET));
}

TEST(Win32Socket, TheGamesLibraryStartsAndStopsPair) {
    // Stopping without a start fails. After that two starts allow exactly two stops, and the third
    // fails again.
    EXPECT_EQ(socketLibraryStop(), -1);
    EXPECT_EQ(socketLastError(), 10093);  // WSANOTINITIALISED
    ASSERT_EQ(socketLibraryStart(), 0);
    ASSERT_EQ(socketLibraryStart(), 0);
    EXPECT_EQ(socketLibraryStop(), 0);
    EXPECT_EQ(socketLibraryStop(), 0);
    EXPECT_EQ(socketLibraryStop(), -1);
    // The sockets keep working whatever the game's count says.
    SocketHandle socket = socketOpenTcp();
    EXPECT_NE(socket, NO_SOCKET);
    socketClose(socket);
}

TEST(Win32Socket, RefusedConnectFailsWithWinsocksNumber) {
    // A port that is bound but not listened on refuses.
    SocketHandle idle = socketOpenTcp();
    // Holding the port bound keeps other programs from listening on it during the test.
    ASSERT_TRUE(socketBind(idle, LOOPBACK, 0));
    sockaddr_in bound{};
    int length = sizeof(bound);
    getsockname(static_cast<SOCKET>(idle), reinterpret_cast<sockaddr*>(&bound), &length);
    SocketHandle client = socketOpenTcp();
    EXPECT_FALSE(socketConnect(client, LOOPBACK, ntohs(bound.sin_port), 5000));
    EXPECT_EQ(socketLastError(), NET_ERROR_CONNECTION_REFUSED);
    socketClose(client);
    socketClose(idle);
}

TEST(Win32Socket, EveryReportedCodeHasASentence) {
    for (int code : {NET_ERROR_WOULD_BLOCK, NET_ERROR_ADDRESS_IN_USE, NET_ERROR_CONNECTION_RESET,
                     NET_ERROR_CONNECTION_REFUSED, NET_ERROR_TIMED_OUT, 10093}) {
        std::string text = socketErrorText(code);
        EXPECT_FALSE(text.empty()) << code;
        // System message texts usually end in a line break, which must be gone here.
        EXPECT_NE(text.back(), '\n') << code;
    }
}

}  // namespace
