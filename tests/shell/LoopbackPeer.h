#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Loopback.h"
#include "platform/Socket.h"
#include "platform/Window.h"

// The peer's sockets are watched with a message the window procedure does not handle, only so
// that they become non-blocking: a read that finds nothing gives up instead of hanging.
constexpr uint32_t PEER_IGNORED_MESSAGE = WMSG_USER + 77;

struct WireMessage {
    int16_t code = 0;
    std::vector<uint8_t> payload;

    int32_t intAt(size_t offset) const {
        if (offset + 4 > payload.size()) {
            return INT32_MIN;
        }
        return static_cast<int32_t>(payload[offset] | payload[offset + 1] << 8 |
                                    payload[offset + 2] << 16 |
                                    static_cast<uint32_t>(payload[offset + 3]) << 24);
    }
    int byteAt(size_t offset) const { return offset < payload.size() ? payload[offset] : -1; }
};

// A listening socket on a free loopback port, and the raw bytes of the connection it accepts.
class LoopbackPeer {
public:
    ~LoopbackPeer() {
        socketClose(connection);
        socketClose(listener);
        socketClose(client);
    }

    bool listen() {
        std::random_device seed;
        for (int attempt = 0; attempt < 50; ++attempt) {
            const uint16_t candidate = static_cast<uint16_t>(20000 + seed() % 40000);
            const SocketHandle socket = socketOpenTcp();
            if (socket != NO_SOCKET && socketBind(socket, LOOPBACK, candidate) &&
                socketListen(socket, 1)) {
                listener = socket;
                port = candidate;
                return true;
            }
            socketClose(socket);
        }
        return false;
    }

    bool accept(WindowHandle window) {
        uint32_t address = 0;
        uint16_t peerPort = 0;
        connection = socketAccept(listener, address, peerPort);
        if (connection == NO_SOCKET) {
            return false;
        }
        socketWatch(connection, window, PEER_IGNORED_MESSAGE, NET_FD_READ);
        return true;
    }

    // A connected pair of which the test hands `client` to the game and reads `connection`.
    bool connectPair(WindowHandle window) {
        if (!listen()) {
            return false;
        }
        client = socketOpenTcp();
        return client != NO_SOCKET && socketConnect(client, LOOPBACK, port, 2000) && accept(window);
    }

    // Waits up to timeoutMs for the whole message; false when none came or the peer closed.
    bool read(WireMessage& message, int timeoutMs = 2000) {
        uint8_t header[4];
        if (!readExactly(header, 4, timeoutMs)) {
            return false;
        }
        message.code = static_cast<int16_t>(header[0] | header[1] << 8);
        const int length = static_cast<int16_t>(header[2] | header[3] << 8);
        if (length < 0) {
            return false;
        }
        message.payload.assign(static_cast<size_t>(length), 0);
        return length == 0 || readExactly(message.payload.data(), length, timeoutMs);
    }

    // True when the game closed its end and nothing is left to read.
    bool closedByGame(int timeoutMs = 2000) {
        uint8_t byte = 0;
        for (int waited = 0; waited <= timeoutMs; waited += 2) {
            const int got = socketReceive(connection, &byte, 1);
            if (got == 0) {
                return true;
            }
            if (got > 0 || socketLastError() != NET_ERROR_WOULD_BLOCK) {
                return false;
            }
            sleepMilliseconds(2);
        }
        return false;
    }

    bool nothingWaiting() {
        uint8_t byte = 0;
        return socketReceive(connection, &byte, 1) < 0 &&
               socketLastError() == NET_ERROR_WOULD_BLOCK;
    }

    SocketHandle listener = NO_SOCKET;
    SocketHandle connection = NO_SOCKET;
    SocketHandle client = NO_SOCKET;
    uint16_t port = 0;

private:
    bool readExactly(uint8_t* out, int count, int timeoutMs) {
        int have = 0;
        for (int waited = 0; have < count && waited <= timeoutMs;) {
            const int got = socketReceive(connection, out + have, count - have);
            if (got > 0) {
                have += got;
            } else if (got == 0 || socketLastError() != NET_ERROR_WOULD_BLOCK) {
                return false;
            } else {
                sleepMilliseconds(2);
                waited += 2;
            }
        }
        return have == count;
    }
};
