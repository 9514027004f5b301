// Sockets on loopback watched by a test window, closed after each test; for the platform tests
// and the tests of one backend's sockets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Loopback.h"
#include "TestWindow.h"
#include "platform/Socket.h"

namespace platformtest {

constexpr uint32_t SOCKET_MESSAGE = WMSG_USER + 0x61;

class Sockets : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_EQ(socketLibraryStart(), 0);
        received().clear();
    }

    void TearDown() override {
        for (SocketHandle s : opened) socketClose(s);
        socketLibraryStop();
        WindowFixture::TearDown();
    }

    SocketHandle track(SocketHandle s) {
        if (s != NO_SOCKET) opened.push_back(s);
        return s;
    }

    // A listener on loopback, watched for FD_ACCEPT.
    SocketHandle listenOnLoopback(uint16_t& port, int backlog = 5) {
        SocketHandle listener = track(socketOpenTcp());
        EXPECT_TRUE(socketBind(listener, LOOPBACK, 0));
        port = socketLocalPort(listener);
        EXPECT_NE(port, 0);
        EXPECT_TRUE(socketListen(listener, backlog));
        socketWatch(listener, window, SOCKET_MESSAGE, NET_FD_ACCEPT);
        return listener;
    }

    // A port on loopback held bound but not listening: connecting to it is refused, and no
    // other test can take it meanwhile.
    uint16_t closedPort() {
        SocketHandle holder = track(socketOpenTcp());
        EXPECT_TRUE(socketBind(holder, LOOPBACK, 0));
        const uint16_t port = socketLocalPort(holder);
        EXPECT_NE(port, 0);
        return port;
    }

    SocketHandle connectTo(uint16_t port) {
        SocketHandle client = track(socketOpenTcp());
        EXPECT_TRUE(socketConnect(client, LOOPBACK, port, 2000)) << socketLastError();
        return client;
    }

    // A connected pair: the server's end watched for reading and closing.
    void connectedPair(SocketHandle& server, SocketHandle& client,
                       uint32_t events = NET_FD_READ | NET_FD_CLOSE) {
        uint16_t port = 0;
        SocketHandle listener = listenOnLoopback(port);
        client = connectTo(port);
        ASSERT_TRUE(pumpUntil([&] { return eventsFor(listener, NET_FD_ACCEPT) >= 1; }));
        uint32_t address = 0;
        uint16_t peerPort = 0;
        server = track(socketAccept(listener, address, peerPort));
        ASSERT_NE(server, NO_SOCKET);
        socketWatch(server, window, SOCKET_MESSAGE, events);
        received().clear();
    }

    static size_t eventsFor(SocketHandle socket, uint16_t event) {
        size_t n = 0;
        for (const Received& r : received()) {
            n += r.message == SOCKET_MESSAGE && r.wParam == static_cast<uintptr_t>(socket) &&
                         (r.lParam & 0xFFFF) == event
                     ? 1
                     : 0;
        }
        return n;
    }

    static std::vector<int> errorsFor(SocketHandle socket, uint16_t event) {
        std::vector<int> errors;
        for (const Received& r : received()) {
            if (r.message == SOCKET_MESSAGE && r.wParam == static_cast<uintptr_t>(socket) &&
                (r.lParam & 0xFFFF) == event) {
                errors.push_back(static_cast<int>((r.lParam >> 16) & 0xFFFF));
            }
        }
        return errors;
    }

    static void sendText(SocketHandle s, const char* text) {
        ASSERT_EQ(socketSend(s, text, static_cast<int>(std::strlen(text))),
                  static_cast<int>(std::strlen(text)));
    }

    std::vector<SocketHandle> opened;
};

}  // namespace platformtest
