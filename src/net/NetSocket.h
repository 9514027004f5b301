#pragma once
#include <cstdint>

#include "platform/Socket.h"

constexpr int32_t SEND_BUFFER_SIZE = 100000;
constexpr int32_t SOCKET_BUFFER_BYTES = 65535;
// The system's own connect time-out can freeze the window for minutes.
constexpr int CONNECT_TIMEOUT_MS = 5000;
constexpr int HOST_NAME_CHARS = 64;
// How long a send waits for a peer that takes nothing before the connection is given up.
constexpr int64_t SEND_STALL_SECONDS = 5;

// Winsock numbers of the errors that end one connection but say nothing about the program.
constexpr int NET_ERROR_NET_RESET = 10052;
constexpr int NET_ERROR_CONNECTION_ABORTED = 10053;
constexpr int NET_ERROR_SHUT_DOWN = 10058;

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
    // Closes the socket and forgets its number, which the system may hand out again.
    bool close();
    bool isOpen() const { return handle != NO_SOCKET; }

    // The host's guest record only: a guest holds it.
    bool occupied = false;
    SocketHandle handle = NO_SOCKET;
    char addressText[16] = {};
    uint16_t port = 0;
    uint32_t address = 0;  // host byte order
};

enum class SendOutcome { Sent, Dropped, Lost, NoPeer };

// Sends every byte of one message: a short count goes on with the rest (yielding while the
// system would block), so no message is ever cut in the stream. Dropped: the system refused it
// whole, the connection goes on. Lost: the connection is broken or its peer took nothing for
// SEND_STALL_SECONDS. NoPeer: the record holds no socket.
SendOutcome sendWholeMessage(NetSocket& peer, const uint8_t* bytes, int32_t total);

// Shows the system's description of the last socket error and ends the program with -1; a
// would-block code only yields. Returns the code when the program goes on.
int reportSocketError(const char* operation);

// An error after which this connection is unusable, while the program itself is fine.
bool connectionLost(int code);
