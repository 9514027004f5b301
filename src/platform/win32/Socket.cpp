/*
 * Carries the game's TCP and UDP calls to Winsock and turns its socket messages into window
 * messages. Sockets opened or accepted here are entered in one shared record, and calls that take
 * a handle check it there first, so a stale number fails before it can reach a stranger's socket.
 * The same record remembers which window and message each watched socket reports to, which
 * socketClose needs to clear the queue. Failures show as false, -1, 0 or NO_SOCKET, with the
 * reason left for socketLastError.
 */
#include "platform/Socket.h"
#include "platform/SocketErrorWords.h"

// Winsock 2 before windows.h, which would bring in the old Winsock.
#include <winsock2.h>
// after winsock2.h
#include <mstcpip.h>
#include <mswsock.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/OpenSockets.h"
#include "platform/SocketAddress.h"
#include "platform/win32/PlatformWindow.h"
#include "platform/win32/WideText.h"

namespace {

// Where a watched socket's events are posted; window and message together select them in the queue
// again.
struct Notification {
    HWND window;
    UINT message;
};

// The map of watched sockets and the count of starts have no lock of their own. An entry in
// watched must go when its socket closes, because the system may give the same number to a new
// one.
struct SocketState {
    OpenSockets open;
    std::map<SOCKET, Notification> watched;
    int gameStarts = 0;
};

// Never destroyed: the network sides close their sockets from the globals' destructors.
SocketState& sockets() {
    static auto* state = new SocketState();
    return *state;
}

// A number this process does not hold fails as a non-socket, even if the system has given it
// to another socket since.
bool checkOpen(SocketHandle socket) {
    if (sockets().open.holds(socket)) {
        return true;
    }
    // Leaves the reason where socketLastError finds it, as a failed Winsock call would.
    WSASetLastError(WSAENOTSOCK);
    return false;
}

// Winsock wants a start before any socket call, the other backend does not; the backend's own
// start is never undone, and the game's starts are counted apart, so the game's stop without a
// start still fails as Winsock's would.
void ensureLibrary() {
    // The static's initialiser runs at the first call only. Its outcome is not acted on: if the
    // start failed, the socket call that follows fails by itself.
    static bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

// Notifications of a closed socket that still wait in the queue are dropped, so none of them
// reaches the game for a socket that is gone; the others keep their order.
void dropQueuedNotifications(SOCKET socket, const Notification& notification) {
    // All matching messages are taken out before any is put back; posting inside the loop would
    // let the next peek find the same message again, without end.
    std::vector<MSG> kept;
    MSG msg;
    while (PeekMessageW(&msg, notification.window, notification.message, notification.message,
                        PM_REMOVE | PM_NOYIELD)) {
        if (static_cast<SOCKET>(msg.wParam) != socket) {
            kept.push_back(msg);
        }
    }
    // Reposted messages go to the end of the queue, so they keep their order among themselves but
    // now come after whatever else was waiting.
    for (const MSG& again : kept) {
        PostMessageW(again.hwnd, again.message, again.wParam, again.lParam);
    }
}

sockaddr_in ipv4(uint32_t address, uint16_t port) {
    return ipv4SocketAddress<sockaddr_in>(AF_INET, address, port);
}

void setBlocking(SOCKET socket, bool blocking) {
    // FIONBIO takes the opposite sense: 1 makes the socket non-blocking.
    u_long nonBlocking = blocking ? 0 : 1;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
}

}  // namespace

int socketLibraryStart() {
    WSADATA data;
    // WSAStartup returns its error code directly, so the result is handed on and not fetched from
    // the last error.
    int result = WSAStartup(MAKEWORD(2, 2), &data);
    if (result == 0) {
        ++sockets().gameStarts;
    }
    return result;
}

int socketLibraryStop() {
    SocketState& state = sockets();
    // After one start by the game, a first stop succeeds and a second fails here. Once
    // ensureLibrary has run, its own start outlasts the game's last stop, so sockets still open go
    // on working.
    if (state.gameStarts == 0) {
        WSASetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    --state.gameStarts;
    return WSACleanup();
}

SocketHandle socketOpenTcp() {
    ensureLibrary();
    SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) {
        return NO_SOCKET;
    }
    // Must be entered at once: every later call on the handle, the close included, is refused for
    // a number not in the record.
    sockets().open.add(static_cast<SocketHandle>(socket));
    return static_cast<SocketHandle>(socket);
}

void socketSetNoDelay(SocketHandle socket, bool on) {
    if (!checkOpen(socket)) {
        return;
    }
    // On means that small pieces go out at once and are not held back to be joined with later
    // ones.
    BOOL value = on ? TRUE : FALSE;
    setsockopt(static_cast<SOCKET>(socket), IPPROTO_TCP, TCP_NODELAY,
               reinterpret_cast<const char*>(&value), sizeof(value));
}

bool socketNoDelay(SocketHandle socket) {
    if (!checkOpen(socket)) {
        return false;
    }
    // Zeroed first: the system may write a single byte.
    DWORD value = 0;
    int length = sizeof(value);
    getsockopt(static_cast<SOCKET>(socket), IPPROTO_TCP, TCP_NODELAY,
               reinterpret_cast<char*>(&value), &length);
    return value != 0;
}

void socketSetSendBufferSize(SocketHandle socket, int bytes) {
    if (!checkOpen(socket)) {
        return;
    }
    setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_SNDBUF,
               reinterpret_cast<const char*>(&bytes), sizeof(bytes));
}

int socketSendBufferSize(SocketHandle socket) {
    if (!checkOpen(socket)) {
        return 0;
    }
    // Stays 0 if the query fails, the same answer as for a handle that is not open.
    int value = 0;
    int length = sizeof(value);
    getsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&value),
               &length);
    return value;
}

void socketSetReceiveBufferSize(SocketHandle socket, int bytes) {
    if (!checkOpen(socket)) {
        return;
    }
    setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_RCVBUF,
               reinterpret_cast<const char*>(&bytes), sizeof(bytes));
}

int socketReceiveBufferSize(SocketHandle socket) {
    if (!checkOpen(socket)) {
        return 0;
    }
    // As with the send buffer, a failed query leaves the 0.
    int value = 0;
    int length = sizeof(value);
    getsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&value),
               &length);
    return value;
}

void socketSetKeepAlive(SocketHandle socket, bool on, uint32_t idleMs, uint32_t intervalMs) {
    if (!checkOpen(socket)) {
        return;
    }
    // Both times are in milliseconds: idleMs is the silence before the first probe, intervalMs the
    // gap between probes that get no answer.
    tcp_keepalive values{};
    values.onoff = on ? 1 : 0;
    values.keepalivetime = idleMs;
    values.keepaliveinterval = intervalMs;
    DWORD returned = 0;
    WSAIoctl(static_cast<SOCKET>(socket), SIO_KEEPALIVE_VALS, &values, sizeof(values), nullptr, 0,
             &returned, nullptr, nullptr);
}

bool socketBind(SocketHandle socket, uint32_t address, uint16_t port) {
    if (!checkOpen(socket)) {
        return false;
    }
    sockaddr_in local = ipv4(address, port);
    return bind(static_cast<SOCKET>(socket), reinterpret_cast<const sockaddr*>(&local),
                sizeof(local)) == 0;
}

bool socketListen(SocketHandle socket, int backlog) {
    if (!checkOpen(socket)) {
        return false;
    }
    return listen(static_cast<SOCKET>(socket), backlog) == 0;
}

// Both peer values are written only when a connection is returned; on NO_SOCKET they keep what the
// caller had in them.
SocketHandle socketAccept(SocketHandle listener, uint32_t& peerAddress, uint16_t& peerPort) {
    if (!checkOpen(listener)) {
        return NO_SOCKET;
    }
    sockaddr_in peer{};
    int length = sizeof(peer);
    SOCKET socket =
        accept(static_cast<SOCKET>(listener), reinterpret_cast<sockaddr*>(&peer), &length);
    if (socket == INVALID_SOCKET) {
        return NO_SOCKET;
    }
    SocketState& state = sockets();
    state.open.add(static_cast<SocketHandle>(socket));
    // Winsock gives the new socket the listener's notification.
    auto inherited = state.watched.find(static_cast<SOCKET>(listener));
    // Without its own entry the accepted socket would leave its waiting messages in the queue when
    // it is closed.
    if (inherited != state.watched.end()) {
        state.watched[socket] = inherited->second;
    }
    readIpv4SocketAddress(peer, peerAddress, peerPort);
    return static_cast<SocketHandle>(socket);
}

// Waits at most timeoutMs for the connection. On failure the socket stays open and in the record,
// and it is the caller's to close.
bool socketConnect(SocketHandle socket, uint32_t address, uint16_t port, int timeoutMs) {
    if (!checkOpen(socket)) {
        return false;
    }
    SOCKET handle = static_cast<SOCKET>(socket);
    sockaddr_in target = ipv4(address, port);
    // The system's own time-out can hold the window for a long while; waiting here on a
    // non-blocking attempt bounds it, and the socket is blocking again afterwards.
    setBlocking(handle, false);
    bool connected = false;
    int error = 0;
    if (connect(handle, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0) {
        connected = true;
    } else {
        error = WSAGetLastError();
        // This error only says that the attempt is under way; any other is final and is reported
        // as it is.
        if (error == WSAEWOULDBLOCK) {
            // Winsock's select shows a connection made in the write set and a failed one in the
            // exception set, so both are watched; with the write set alone a refusal would look
            // like a time-out.
            fd_set writable;
            fd_set failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(handle, &writable);
            FD_SET(handle, &failed);
            timeval wait{};
            // 2500 ms becomes 2 s and 500000 microseconds. Zero or a negative time looks once
            // without waiting.
            int ms = timeoutMs > 0 ? timeoutMs : 0;
            wait.tv_sec = ms / 1000;
            wait.tv_usec = (ms % 1000) * 1000;
            // Winsock ignores the first argument, which other systems need as the highest
            // descriptor plus one.
            int ready = select(0, nullptr, &writable, &failed, &wait);
            if (ready > 0 && FD_ISSET(handle, &writable)) {
                connected = true;
                error = 0;
            } else if (ready > 0) {
                // The reason for a failed attempt is kept on the socket itself and not in the last
                // error; if none is given there, it is called a refusal.
                int soError = 0;
                int length = sizeof(soError);
                getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError),
                           &length);
                error = soError != 0 ? soError : WSAECONNREFUSED;
            } else if (ready == 0) {
                error = WSAETIMEDOUT;
            } else {
                error = WSAGetLastError();
            }
        }
    }
    setBlocking(handle, true);
    // Set after the switch back to blocking, whose own call could overwrite it. After a success it
    // is 0.
    WSASetLastError(error);
    return connected;
}

bool socketConnectStart(SocketHandle socket, uint32_t address, uint16_t port) {
    if (!checkOpen(socket)) {
        return false;
    }
    // False is the usual answer on a non-blocking socket, with WSAEWOULDBLOCK as the last error:
    // the attempt goes on, and only another code means it failed at once.
    sockaddr_in target = ipv4(address, port);
    // The socket is non-blocking once watched: the outcome comes as FD_CONNECT.
    return connect(static_cast<SOCKET>(socket), reinterpret_cast<const sockaddr*>(&target),
                   sizeof(target)) == 0;
}

int socketSend(SocketHandle socket, const void* bytes, int length) {
    if (!checkOpen(socket)) {
        return -1;
    }
    // On a non-blocking socket fewer bytes than length may be taken; the caller has to send the
    // rest.
    int sent = send(static_cast<SOCKET>(socket), static_cast<const char*>(bytes), length, 0);
    return sent == SOCKET_ERROR ? -1 : sent;
}

int socketReceive(SocketHandle socket, void* buffer, int size) {
    if (!checkOpen(socket)) {
        return -1;
    }
    // On a TCP socket asked for at least one byte, 0 means that the other side has closed its
    // sending end, unlike -1 for an error or for nothing there yet.
    int received = recv(static_cast<SOCKET>(socket), static_cast<char*>(buffer), size, 0);
    return received == SOCKET_ERROR ? -1 : received;
}

bool socketClose(SocketHandle socket) {
    if (!checkOpen(socket)) {
        return false;
    }
    SOCKET handle = static_cast<SOCKET>(socket);
    SocketState& state = sockets();
    // The number leaves the record first, so a second close of the same handle returns false and
    // cannot hit a newer socket. The system's socket is closed before the queue is cleared, so
    // that no further notification arrives behind the clearing.
    state.open.remove(socket);
    closesocket(handle);
    auto watch = state.watched.find(handle);
    if (watch != state.watched.end()) {
        // Copied, because the erase below destroys the entry it comes from.
        Notification notification = watch->second;
        state.watched.erase(watch);
        dropQueuedNotifications(handle, notification);
    }
    return true;
}

int socketLastError() { return WSAGetLastError(); }

void socketWatch(SocketHandle socket, WindowHandle window, uint32_t message, uint32_t events) {
    if (!checkOpen(socket)) {
        return;
    }
    SOCKET handle = static_cast<SOCKET>(socket);
    HWND target = window != nullptr ? window->hwnd : nullptr;
    // The event bits go to Winsock unchanged, so the NET_FD_ values have to equal its FD_ ones.
    long systemEvents = static_cast<long>(events);
    // Winsock is to say FD_CONNECT at once for a socket that is connected already; Wine does
    // not, so the backend says it itself and leaves the system only the events to come.
    sockaddr_in peer{};
    int length = sizeof(peer);
    // Asking for the peer's address succeeds only on a connected socket, which makes it the test.
    bool connected = getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
    // If connect and read are asked for on a connected socket, the connect message is posted here
    // and only read is left to the system. Posting before WSAAsyncSelect puts the connect ahead of
    // any read or close it reports.
    if (connected && (events & NET_FD_CONNECT) != 0 && target != nullptr) {
        systemEvents &= ~static_cast<long>(FD_CONNECT);
        PostMessageW(target, message, static_cast<WPARAM>(handle),
                     WSAMAKESELECTREPLY(FD_CONNECT, 0));
    }
    // This call also makes the socket non-blocking, and it stays so even when the watch is ended
    // with no events. If it fails, the record keeps the earlier watch.
    if (WSAAsyncSelect(handle, target, message, systemEvents) != 0) {
        return;
    }
    // No events means the watch is over. Messages already queued are not taken out here, only on
    // close.
    if (events != 0) {
        sockets().watched[handle] = Notification{target, message};
    } else {
        sockets().watched.erase(handle);
    }
}

SocketHandle socketOpenUdp() {
    ensureLibrary();
    SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET) {
        return NO_SOCKET;
    }
    // Without this option Winsock refuses to send to a broadcast address.
    BOOL on = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof(on));
    // A datagram to a port nobody holds must not fail the next receive with a reset.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof(report), nullptr, 0, &returned, nullptr,
             nullptr);
    sockets().open.add(static_cast<SocketHandle>(socket));
    return static_cast<SocketHandle>(socket);
}

int socketSendTo(SocketHandle socket, const void* bytes, int length, uint32_t address,
                 uint16_t port) {
    if (!checkOpen(socket)) {
        return -1;
    }
    sockaddr_in target = ipv4(address, port);
    // A datagram goes out whole or not at all, so unlike with socketSend there is no rest to send.
    int sent = sendto(static_cast<SOCKET>(socket), static_cast<const char*>(bytes), length, 0,
                      reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    return sent == SOCKET_ERROR ? -1 : sent;
}

int socketReceiveFrom(SocketHandle socket, void* buffer, int size, uint32_t& address,
                      uint16_t& port) {
    if (!checkOpen(socket)) {
        return -1;
    }
    sockaddr_in from{};
    int length = sizeof(from);
    int received = recvfrom(static_cast<SOCKET>(socket), static_cast<char*>(buffer), size, 0,
                            reinterpret_cast<sockaddr*>(&from), &length);
    // A datagram longer than the buffer is cut to it, as on the other backend.
    if (received == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE) {
        // Winsock has filled the buffer and dropped the rest: 1500 bytes sent into a buffer of 512
        // count as 512 received, with the sender's address still given.
        received = size;
    }
    if (received == SOCKET_ERROR) {
        return -1;
    }
    readIpv4SocketAddress(from, address, port);
    return received;
}

uint16_t socketLocalPort(SocketHandle socket) {
    if (!checkOpen(socket)) {
        return 0;
    }
    // The system is asked for the port, so one it chose itself for a bind to port 0 is found as
    // well.
    return boundIpv4Port<sockaddr_in, int, sockaddr>([socket](sockaddr* at, int* size) {
        return getsockname(static_cast<SOCKET>(socket), at, size);
    });
}

std::vector<LocalInterface> localInterfaces() {
    ensureLibrary();
    std::vector<LocalInterface> found;
    // Serves only to carry the query. It never enters the record, so it is closed with closesocket
    // directly and not through socketClose.
    SOCKET probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (probe == INVALID_SOCKET) {
        return found;
    }
    INTERFACE_INFO list[32];
    DWORD returned = 0;
    if (WSAIoctl(probe, SIO_GET_INTERFACE_LIST, nullptr, 0, list, sizeof(list), &returned, nullptr,
                 nullptr) == 0) {
        // The system reports bytes, which are divided into whole entries and held to the length of
        // the array.
        const size_t count = std::min<size_t>(returned / sizeof(INTERFACE_INFO), 32);
        for (size_t i = 0; i < count; ++i) {
            const INTERFACE_INFO& entry = list[i];
            // Interfaces that are down, the loopback and those without an IPv4 address are of no
            // use for reaching other machines.
            if ((entry.iiFlags & IFF_UP) == 0 || (entry.iiFlags & IFF_LOOPBACK) != 0 ||
                entry.iiAddress.Address.sa_family != AF_INET) {
                continue;
            }
            uint32_t address = 0;
            uint32_t netmask = 0;
            // The reader always gives a port too, which means nothing for an interface or a
            // netmask.
            uint16_t unused = 0;
            readIpv4SocketAddress(entry.iiAddress.AddressIn, address, unused);
            readIpv4SocketAddress(entry.iiNetmask.AddressIn, netmask, unused);
            found.push_back(LocalInterface{address, netmask});
        }
    }
    closesocket(probe);
    return found;
}

std::string localHostName() {
    ensureLibrary();
    // The call is told of 64 bytes only, so the last one stays zero and ends the name whatever its
    // length.
    char name[65] = {};
    if (gethostname(name, 64) != 0) {
        return std::string();
    }
    return std::string(name);
}

std::vector<uint32_t> hostAddresses(const std::string& name) {
    ensureLibrary();
    // Needed by the lookup but not passed on: callers see only the addresses. The temporary
    // strings whose pointers are passed below live until the whole call has returned.
    int result = 0;
    return lookUpIpv4<sockaddr_in, addrinfo>(name.c_str(), localHostName().c_str(), getaddrinfo,
                                             freeaddrinfo, AF_INET, SOCK_STREAM, IPPROTO_TCP,
                                             result);
}

std::string socketErrorText(int code) {
    // The game's own words come first; the system is asked only for codes that have none.
    if (const char* words = playerSocketErrorWords(code)) return words;
    wchar_t* message = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<LPWSTR>(&message), 0, nullptr);
    std::string text;
    if (length != 0 && message != nullptr) {
        // Copied into text before the system's buffer is freed below.
        text = narrow(message, static_cast<int>(length));
    }
    if (message != nullptr) {
        LocalFree(message);
    }
    // The line end and spaces go but the full stop stays, since this text stands as a sentence of
    // its own.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        // Some systems (Wine among them) lack the sentence for a few Winsock codes.
        char fallback[48];
        // The longest result, with an 11-character number, takes 35 bytes with its terminator, so
        // 48 are enough.
        std::snprintf(fallback, sizeof(fallback), "Windows Sockets error %d.", code);
        text = fallback;
    }
    return text;
}
