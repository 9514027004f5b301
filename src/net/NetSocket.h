#pragma once
#include <array>
#include <cstdint>

#include "platform/Socket.h"

constexpr int32_t RECV_BUFFER_SIZE = 101000;
constexpr int32_t RECV_COMPACT_THRESHOLD = 100000;
constexpr int32_t RECV_CHUNK = 1000;
constexpr int32_t SEND_BUFFER_SIZE = 100000;
constexpr int32_t SOCKET_BUFFER_BYTES = 65535;

// One TCP socket with the program's fixed settings, and the text form of its address.
struct NetSocket {
    bool create();
    void applyOptions();
    bool bindPort(uint16_t portNumber);
    const char* localAddress();
    bool listen(int32_t backlog);
    bool acceptInto(NetSocket& target);
    bool connectTo(const char* text, int32_t portNumber);
    int sendBytes(const uint8_t* bytes, int length);
    int receiveBytes(uint8_t* buffer, int size);
    bool close();

    bool occupied = false;
    SocketHandle handle = NO_SOCKET;
    int32_t fill = 0;
    int32_t parseOffset = 0;
    std::array<uint8_t, RECV_BUFFER_SIZE> recvBuffer{};
    char addressText[16] = {};
    uint16_t port = 0;
    uint32_t address = 0;  // host byte order
};

// Shows the system's description of the last socket error and ends the program with -1; a
// would-block code only yields. Returns the code when the program goes on.
int reportSocketError(const char* operation);
