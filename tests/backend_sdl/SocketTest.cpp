// The sdl backend's sockets: what only POSIX sockets show (resets, signals, reused numbers,
// keep-alive in seconds) and the system errors as Winsock numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sdl/Backend.h"

#include "SocketFixture.h"
#include "TestWindow.h"
#include "platform/Socket.h"

namespace {

using namespace platformtest;

TEST_F(Sockets, ResetIsNoticedWithItsError) {
    SocketHandle server, client;
    connectedPair(server, client);
    linger abort{1, 0};
    ASSERT_EQ(setsockopt(static_cast<int>(client), SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    socketClose(client);
    ASSERT_TRUE(pumpUntil([&] { return eventsFor(server, NET_FD_CLOSE) >= 1; }));
    pumpFor(60);
    EXPECT_EQ(errorsFor(server, NET_FD_CLOSE), std::vector<int>{NET_ERROR_CONNECTION_RESET});
}

TEST_F(Sockets, SendingToAClosedPeerRaisesNoSignal) {
    // With the default action SIGPIPE would end this test program.
    ASSERT_NE(std::signal(SIGPIPE, SIG_DFL), SIG_ERR);
    SocketHandle server, client;
    connectedPair(server, client);
    socketClose(server);
    int result = 0;
    for (int i = 0; i < 200 && result >= 0; ++i) {
        result = socketSend(client, "xxxx", 4);
        pumpMessages(1);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(socketLastError(), NET_ERROR_CONNECTION_RESET);
}

TEST_F(Sockets, ClosedNumberHandedOutAgainIsNotClosed) {
    SocketHandle s = socketOpenTcp();
    ASSERT_TRUE(socketClose(s));
    // The system hands the lowest free number out: the file most likely gets the socket's.
    int file = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    EXPECT_FALSE(socketClose(file));
    EXPECT_EQ(socketSend(file, "x", 1), -1);
    EXPECT_EQ(socketLastError(), 10038);  // not a socket of ours
    EXPECT_NE(fcntl(file, F_GETFD), -1) << "the file was closed behind its owner's back";
    close(file);
}

TEST_F(Sockets, ClosingDropsTheSocketsWaitingNotices) {
    SocketHandle serverA, clientA, serverB, clientB;
    connectedPair(serverA, clientA);
    connectedPair(serverB, clientB);
    sendText(clientA, "a");
    sendText(clientB, "b");
    // Both reads are seen by one poll; the first one handled closes the other socket.
    SocketHandle closedOne = NO_SOCKET;
    behaviour().onMessage = [&](const Received& r) {
        if (r.message == SOCKET_MESSAGE && closedOne == NO_SOCKET) {
            closedOne = r.wParam == static_cast<uintptr_t>(serverA) ? serverB : serverA;
            socketClose(closedOne);
        }
    };
    ASSERT_TRUE(pumpUntil([&] { return closedOne != NO_SOCKET; }));
    pumpFor(60);
    EXPECT_EQ(eventsFor(closedOne, NET_FD_READ), 0u);
}

TEST_F(Sockets, ConnectGivesUpAfterItsTimeout) {
    // A listener whose queue is full drops further connection requests unanswered.
    uint16_t port = 0;
    listenOnLoopback(port, 0);
    std::vector<SocketHandle> queued;
    bool timedOut = false;
    for (int i = 0; i < 8 && !timedOut; ++i) {
        SocketHandle s = track(socketOpenTcp());
        int64_t start = nowMs();
        bool connected = socketConnect(s, LOOPBACK, port, 300);
        if (!connected) {
            EXPECT_EQ(socketLastError(), NET_ERROR_TIMED_OUT);
            EXPECT_GE(nowMs() - start, 290);
            // Blocking again, as before the attempt.
            EXPECT_EQ(fcntl(static_cast<int>(s), F_GETFL) & O_NONBLOCK, 0);
            timedOut = true;
        }
    }
    EXPECT_TRUE(timedOut);
}

TEST_F(Sockets, KeepAliveCountsInWholeSeconds) {
    SocketHandle s = track(socketOpenTcp());
    int fd = static_cast<int>(s);
    auto option = [fd](int level, int name) {
        int value = -1;
        socklen_t length = sizeof value;
        getsockopt(fd, level, name, &value, &length);
        return value;
    };
    socketSetKeepAlive(s, true, 1500, 1);
    EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), 2);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), 1);
    socketSetKeepAlive(s, true, 0, 3000);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), 1);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), 3);
    socketSetKeepAlive(s, false, 1000, 1000);
    EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 0);
}

TEST(SocketLibrary, StopWithoutStartFails) {
    int stops = 0;
    while (socketLibraryStop() == 0) ++stops;  // undo whatever others started
    EXPECT_EQ(socketLibraryStop(), -1);
    EXPECT_EQ(socketLastError(), 10093);
    for (int i = 0; i < stops; ++i) socketLibraryStart();
    EXPECT_EQ(socketLibraryStart(), 0);
    EXPECT_EQ(socketLibraryStop(), 0);
}

struct ErrnoCase {
    int system;
    int winsock;
};

TEST(SocketErrors, SystemErrorsTakeWinsockNumbers) {
    const ErrnoCase cases[] = {
        {EWOULDBLOCK, 10035}, {EAGAIN, 10035},       {EINPROGRESS, 10035},   {ECONNRESET, 10054},
        {EPIPE, 10054},       {EADDRINUSE, 10048},   {ECONNREFUSED, 10061},  {ETIMEDOUT, 10060},
        {ENOTCONN, 10057},    {ENOTSOCK, 10038},     {EINVAL, 10022},        {EHOSTUNREACH, 10065},
        {ENETUNREACH, 10051}, {ECONNABORTED, 10053}, {EADDRNOTAVAIL, 10049}, {EACCES, 10013},
    };
    for (const ErrnoCase& c : cases) {
        EXPECT_EQ(sdlbackend::winsockError(c.system), c.winsock) << std::strerror(c.system);
    }
}

// An error without a Winsock number never takes one that means something else, and its text is
// the system's sentence for it.
TEST(SocketErrors, UnmappedErrorsCollideWithNothing) {
    std::vector<int> used;
    for (int e = 1; e < 134; ++e) used.push_back(sdlbackend::winsockError(e));
    for (int e = 1; e < 134; ++e) {
        int code = used[e - 1];
        bool shared = false;
        for (int other = 1; other < 134; ++other) {
            if (other != e && used[other - 1] == code) shared = true;
        }
        if (!shared) {
            std::string want = std::strerror(e);  // copied: the next call may reuse its buffer
            EXPECT_EQ(socketErrorText(code), want) << "errno " << e;
        }
    }
    // Only these aliases share a number on purpose.
    const int aliases[][2] = {{EACCES, EPERM},
                              {EMFILE, ENFILE},
                              {EWOULDBLOCK, EINPROGRESS},
                              {ECONNRESET, EPIPE},
                              {ENOBUFS, ENOMEM}};
    for (int e = 1; e < 134; ++e) {
        for (int other = e + 1; other < 134; ++other) {
            if (used[e - 1] != used[other - 1]) continue;
            bool allowed = false;
            for (const auto& pair : aliases) {
                allowed = allowed || (pair[0] == e && pair[1] == other) ||
                          (pair[1] == e && pair[0] == other);
            }
            EXPECT_TRUE(allowed) << "errno " << e << " and " << other << " share " << used[e - 1];
        }
    }
}

// The words both builds give for a player's errors are this build's C library's own.
TEST(SocketErrors, PlayerWordsAreTheCLibrarysOwn) {
    for (int e : {EADDRINUSE, EADDRNOTAVAIL, ENETDOWN, ENETUNREACH, ECONNABORTED, ECONNRESET,
                  ETIMEDOUT, ECONNREFUSED, EHOSTDOWN, EHOSTUNREACH}) {
        const std::string want = std::strerror(e);
        EXPECT_EQ(socketErrorText(sdlbackend::winsockError(e)), want) << "errno " << e;
    }
}

TEST(SocketErrors, TextsAreSentences) {
    EXPECT_EQ(socketErrorText(10048), std::string(std::strerror(EADDRINUSE)));
    EXPECT_EQ(socketErrorText(10054), std::string(std::strerror(ECONNRESET)));
    EXPECT_FALSE(socketErrorText(10093).empty());
    EXPECT_FALSE(socketErrorText(11001).empty());
    EXPECT_FALSE(socketErrorText(-1).empty());
}

}  // namespace
