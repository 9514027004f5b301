/*
 * Wraps one TCP socket from creation to close. A listener goes through create, bindPort and
 * listen, and acceptInto then fills a second NetSocket for the peer; a client goes through create
 * and connectTo. Failures that concern the program end it through reportSocketError, while
 * connectionLost picks out those that cost one connection. sendWholeMessage builds on sendBytes to
 * keep the outgoing stream made of whole messages.
 */
#include "net/NetSocket.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Window.h"

namespace {

void copyAddressText(char (&to)[16], const std::string& text) {
    std::snprintf(to, sizeof to, "%s", text.c_str());
}

// Every diagnostic line is formatted first and written with "%s".
void printLine(const char* line) {
    std::printf("%s", line);
    // Flushed at once, so the line shows even when the output is a buffered file or pipe.
    std::fflush(stdout);
}

}  // namespace

bool NetSocket::create() {
    handle = socketOpenTcp();
    if (handle == NO_SOCKET) {
        reportSocketError("socket");
        return false;
    }
    // Set before any listen or connect, because TCP settles its window scaling during the
    // handshake and a later receive buffer size could not change that.
    applyOptions();
    return true;
}

void NetSocket::applyOptions() {
    char line[128];

    socketSetNoDelay(handle, true);
    // The printed values are read back from the socket, since the system may settle on something
    // other than what was asked.
    std::snprintf(line, sizeof line, "Socket Opt. Nagle Algorithm  : %s\n",
                  socketNoDelay(handle) ? "OFF" : "ON");
    printLine(line);

    socketSetSendBufferSize(handle, SOCKET_BUFFER_BYTES);
    std::snprintf(line, sizeof line, "Socket Opt. Send Buffer Size : %d\n",
                  socketSendBufferSize(handle));
    printLine(line);

    socketSetReceiveBufferSize(handle, SOCKET_BUFFER_BYTES);
    std::snprintf(line, sizeof line, "Socket Opt. Recv Buffer size : %d\n",
                  socketReceiveBufferSize(handle));
    printLine(line);
}

bool NetSocket::bindPort(uint16_t portNumber) {
    address = 0;  // INADDR_ANY
    // Called for its effect on addressText, which is only printed below. The bind itself uses
    // address 0, so the socket takes connections on every interface, not just the address shown.
    localAddress();
    port = portNumber;
    if (!socketBind(handle, address, port)) {
        reportSocketError("bind");
        return false;
    }
    char line[128];
    std::snprintf(line, sizeof line, "bind 호출 성공 %s:%d\n", addressText, port);
    printLine(line);
    return true;
}

const char* NetSocket::localAddress() {
    std::string name = localHostName();
    if (name.size() > static_cast<size_t>(HOST_NAME_CHARS)) {
        name.resize(HOST_NAME_CHARS);
    }
    // Without a name, addressText keeps what it held, which is the empty text on a fresh socket.
    // The same happens when the name has no addresses.
    if (name.empty()) {
        return addressText;
    }
    // Each address in turn: with several, the last one is what shows.
    for (uint32_t each : hostAddresses(name)) {
        copyAddressText(addressText, dottedAddress(each));
    }
    return addressText;
}

bool NetSocket::listen(int32_t backlog) {
    if (!socketListen(handle, backlog)) {
        reportSocketError("listen");
        return false;
    }
    return true;
}

// The target must not hold an open socket, because its handle is overwritten without a close. On
// failure the target ends up closed, but its address, text and port keep their earlier values.
bool NetSocket::acceptInto(NetSocket& target) {
    uint32_t peerAddress = 0;
    uint16_t peerPort = 0;
    target.handle = socketAccept(handle, peerAddress, peerPort);
    if (target.handle == NO_SOCKET) {
        // A peer that gave up before we took it must not end the program.
        if (!connectionLost(socketLastError())) {
            reportSocketError("accept");
        }
        return false;
    }
    target.address = peerAddress;
    copyAddressText(target.addressText, dottedAddress(peerAddress));
    target.port = peerPort;
    return true;
}

// Address, text and port are filled in even when there is no socket and the call returns false.
// The text is rebuilt from the parsed number, so a short form shows in full: "10.1" becomes
// 10.0.0.1.
bool NetSocket::connectTo(const char* text, int32_t portNumber) {
    address = parseDottedAddress(text);
    copyAddressText(addressText, dottedAddress(address));
    port = static_cast<uint16_t>(portNumber & 0xFFFF);
    if (handle == NO_SOCKET) {
        return false;
    }
    return socketConnect(handle, address, port, CONNECT_TIMEOUT_MS);
}

int NetSocket::sendBytes(const uint8_t* bytes, int length) {
    return socketSend(handle, bytes, length);
}

int NetSocket::receiveBytes(uint8_t* buffer, int size) {
    return socketReceive(handle, buffer, size);
}

// A second close does nothing and returns false. The handle is forgotten even if the system
// reports a failure, and occupied stays as it is: freeing the record is up to its owner.
bool NetSocket::close() {
    if (handle == NO_SOCKET) {
        return false;
    }
    const bool closed = socketClose(handle);
    handle = NO_SOCKET;
    return closed;
}

// Holds the calling thread until the message is out or given up. A total of 0 on an open socket
// returns Sent without touching it.
SendOutcome sendWholeMessage(NetSocket& peer, const uint8_t* bytes, int32_t total) {
    if (!peer.isOpen()) {
        return SendOutcome::NoPeer;
    }
    int32_t sent = 0;
    int64_t stalledSince = clockSeconds();
    while (sent < total) {
        const int n = peer.sendBytes(bytes + sent, total - sent);
        if (n > 0) {
            sent += n;
            // Any progress restarts the stall clock, so a slow peer may take longer than
            // SEND_STALL_SECONDS in all, as long as it keeps taking bytes.
            stalledSince = clockSeconds();
            continue;
        }
        const int code = socketLastError();
        if (code == NET_ERROR_WOULD_BLOCK) {
            if (clockSeconds() - stalledSince >= SEND_STALL_SECONDS) {
                return SendOutcome::Lost;
            }
            sleepMilliseconds(0);
            continue;
        }
        if (connectionLost(code)) {
            return SendOutcome::Lost;
        }
        // Any other failure drops the message; if part of it went, the stream is broken.
        return sent > 0 ? SendOutcome::Lost : SendOutcome::Dropped;
    }
    return SendOutcome::Sent;
}

int reportSocketError(const char* operation) {
    // Read before anything else, since a later system call could replace the last error.
    const int code = socketLastError();
    if (code == NET_ERROR_WOULD_BLOCK) {
        sleepMilliseconds(0);
        return code;
    }
    if (code == -1) {
        return code;
    }
    char caption[128];
    // A failed bind with code 10048 gives the caption "bind (Error:10048)".
    std::snprintf(caption, sizeof caption, "%s (Error:%d)", operation, code);
    const std::string text = socketErrorText(code);
    showErrorBox(text.c_str(), caption);
    // Does not come back, so the lines after a caller's report run only for a would-block code or
    // -1.
    exitProgram(-1);
}

// Would-block is not listed, since it means try again; sendWholeMessage therefore tests for it
// first.
bool connectionLost(int code) {
    switch (code) {
        case NET_ERROR_NET_RESET:
        case NET_ERROR_CONNECTION_ABORTED:
        case NET_ERROR_CONNECTION_RESET:
        case NET_ERROR_NOT_CONNECTED:
        case NET_ERROR_SHUT_DOWN:
        case NET_ERROR_TIMED_OUT:
            return true;
        default:
            return false;
    }
}
