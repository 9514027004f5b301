/*
 * Gives the program Winsock-style sockets over Linux IPv4 sockets: handles are file descriptors,
 * failures become Winsock numbers kept per thread, and events reach a window as posted messages. A
 * call looks its handle up among the open sockets, makes the system call and translates errno on
 * failure. socketWatch records the events a window wants; pollSockets turns the records into a
 * poll() list, waits, and passes what is ready to handleReady, which posts the notices. Receive,
 * accept and send then arm the notices again through the same Watch records. Those records have no
 * lock, so calls and polling must not overlap.
 */
#include "platform/Socket.h"
#include "platform/SocketErrorWords.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "platform/OpenSockets.h"
#include "platform/SocketAddress.h"
#include "platform/sdl/Backend.h"

namespace {

// Winsock's numbers for the system's errors. The first entry for a code gives its text.
struct ErrorPair {
    int system;
    int winsock;
};

// Several system errors may share one Winsock number, and both directions search from the front,
// so order matters. EPIPE and ECONNRESET both become 10054, and the text of 10054 is that of
// ECONNRESET because it stands first. EINPROGRESS becomes 10035, so a connect under way reads as
// would-block.
constexpr ErrorPair ERROR_TABLE[] = {
    {EINTR, 10004},           {EBADF, 10009},        {EACCES, 10013},
    {EPERM, 10013},           {EFAULT, 10014},       {EINVAL, 10022},
    {EMFILE, 10024},          {ENFILE, 10024},       {EWOULDBLOCK, 10035},
    {EAGAIN, 10035},          {EINPROGRESS, 10035},  {EALREADY, 10037},
    {ENOTSOCK, 10038},        {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},        {ENETUNREACH, 10051},  {ENETRESET, 10052},
    {ECONNABORTED, 10053},    {ECONNRESET, 10054},   {EPIPE, 10054},
    {ENOBUFS, 10055},         {ENOMEM, 10055},       {EISCONN, 10056},
    {ENOTCONN, 10057},        {ESHUTDOWN, 10058},    {ETOOMANYREFS, 10059},
    {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061}, {ELOOP, 10062},
    {ENAMETOOLONG, 10063},    {EHOSTDOWN, 10064},    {EHOSTUNREACH, 10065},
    {ENOTEMPTY, 10066},       {EUSERS, 10068},       {EDQUOT, 10069},
    {ESTALE, 10070},          {EREMOTE, 10071},      {ECANCELED, 10103},
};

struct WinsockText {
    int code;
    const char* text;
};

// Codes that only Winsock has, with Windows' own sentences.
constexpr WinsockText WINSOCK_ONLY[] = {
    {10067, "Too many processes."},
    {10091,
     "WSAStartup cannot function at this time because the underlying system it uses to "
     "provide network services is currently unavailable."},
    {10092, "The Windows Sockets version requested is not supported."},
    {10093, "Either the application has not called WSAStartup, or WSAStartup failed."},
    {10101,
     "Returned by WSARecv or WSARecvFrom to indicate the remote party has initiated a "
     "graceful shutdown sequence."},
    {10102, "No more results can be returned by WSALookupServiceNext."},
    {10104, "The procedure call table is invalid."},
    {10105, "The requested service provider is invalid."},
    {10106, "The requested service provider could not be loaded or initialized."},
    {10107, "A system call has failed."},
    {10108, "No such service is known. The service cannot be found in the specified name space."},
    {10109, "The specified class was not found."},
    {10110, "No more results can be returned by WSALookupServiceNext."},
    {10111,
     "A call to WSALookupServiceEnd was made while this call was still processing. The "
     "call has been canceled."},
    {10112, "A database query failed because it was actively refused."},
    {11001, "No such host is known."},
    {11002,
     "This is usually a temporary error during hostname resolution and means that the "
     "local server did not receive a response from an authoritative server."},
    {11003, "A non-recoverable error occurred during a database lookup."},
    {11004, "The requested name is valid, but no data of the requested type was found."},
};

constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEFAULT = 10014;
constexpr int WSANOTINITIALISED = 10093;
// Errors without a Winsock number go above every Winsock number, so none is mistaken for one.
constexpr int UNMAPPED_BASE = 20000;

// Looks through both tables, so a number made up for an unlisted system error can be tested for a
// clash with a real Winsock code.
bool isWinsockCode(int code) {
    for (const ErrorPair& pair : ERROR_TABLE) {
        if (pair.winsock == code) return true;
    }
    for (const WinsockText& only : WINSOCK_ONLY) {
        if (only.code == code) return true;
    }
    return false;
}

}  // namespace

// An unlisted error becomes 10000 plus its number, unless that is a real Winsock code. ENOENT (2)
// gives 10002, which is free and is kept; EDEADLK (35) would give 10035, would-block, so it
// becomes 20035. Zero is not treated as success, it gives 10000, so callers pass real errors.
int sdlbackend::winsockError(int systemError) {
    for (const ErrorPair& pair : ERROR_TABLE) {
        if (pair.system == systemError) return pair.winsock;
    }
    int near = 10000 + systemError;
    return isWinsockCode(near) ? UNMAPPED_BASE + systemError : near;
}

namespace {

using sdlbackend::winsockError;

// Per thread, like WSAGetLastError, so a failure on one thread does not overwrite the error
// another is about to read. A call that succeeds leaves the old value in place.
int& lastError() {
    static thread_local int error = 0;
    return error;
}

void setError(int winsockCode) { lastError() = winsockCode; }

void setSystemError(int systemError) { setError(winsockError(systemError)); }

// How a watched socket stands. Each notification is posted once and armed again by the call
// that Winsock re-enables it with: receive for FD_READ, accept for FD_ACCEPT, a send that met
// would-block for FD_WRITE.
struct Watch {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    uint32_t events = 0;
    // Set by announceConnected. A stream socket that is neither connected, connecting nor
    // listening is left out of the poll list.
    bool connected = false;
    bool listening = false;
    bool datagram = false;
    // A connect begun by socketConnectStart has not finished. The first poll result for the socket
    // clears this and decides the outcome.
    bool connecting = false;
    bool readArmed = true;
    bool acceptArmed = true;
    bool writeArmed = true;
    // Takes the socket out of the poll list once its end has been seen. Without it poll() would
    // report the hang-up on each call, ending the waits at once and posting FD_CLOSE again and
    // again.
    bool closeSeen = false;
};

struct SocketState {
    int starts = 0;
    OpenSockets open;
    // Descriptors opened by socketOpenUdp, so that a watch knows it has no connection to follow.
    // Descriptor numbers are reused, so socketClose must take them out.
    std::set<int> datagrams;
    std::map<int, Watch> watches;
    // Rebuilt by collectPolled and kept as a member so its memory is reused.
    std::vector<pollfd> polled;
};

// Allocated once and not destroyed, so sockets can still be closed while static objects are torn
// down at exit.
SocketState& sockets() {
    static auto* socketState = new SocketState();
    return *socketState;
}

// Fails the call of a handle this process does not hold, as Winsock does for a non-socket.
bool checkOpen(SocketHandle socket) {
    if (sockets().open.holds(socket)) return true;
    setError(WSAENOTSOCK);
    return false;
}

// The pointer holds until this socket's watch is erased; adding watches for other sockets does not
// move entries of a std::map. Null means the socket is not watched.
Watch* watchOf(int fd) {
    auto found = sockets().watches.find(fd);
    return found == sockets().watches.end() ? nullptr : &found->second;
}

sockaddr_in ipv4(uint32_t address, uint16_t port) {
    return ipv4SocketAddress<sockaddr_in>(AF_INET, address, port);
}

// Changes the one flag and keeps the others. If the flags can't be read, the mode stays as it was
// and no error is set.
void setNonBlocking(int fd, bool on) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return;
    fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

// Asks the kernel, since the socket may have begun to listen before it was watched.
bool isListening(int fd) {
    int value = 0;
    socklen_t length = sizeof(value);
    return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &value, &length) == 0 && value != 0;
}

// getpeername fails on a socket without a peer, so its success is the test; the address itself is
// not used.
bool isConnected(int fd) {
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

// Packs the message parameter as Winsock does: event in the low 16 bits, error in the high 16. A
// refused connection (10061, hex 274D) thus arrives as 274D above the event bits. The numbers from
// UNMAPPED_BASE up for Linux errors fit in 16 bits too.
void notify(int fd, const Watch& watch, uint32_t event, int error) {
    sdlbackend::postSocketMessage(
        watch.window, watch.message, fd,
        static_cast<intptr_t>((event & 0xFFFFu) | (static_cast<uint32_t>(error) & 0xFFFFu) << 16));
}

// A watched socket that has just become connected says so once, if asked.
void announceConnected(int fd, Watch& watch) {
    // From here on the socket is polled for data, room to send and the peer's close. Arming
    // everything afresh matters when a descriptor connects again after an earlier connection has
    // ended.
    watch.connected = true;
    watch.readArmed = true;
    watch.writeArmed = true;
    watch.closeSeen = false;
    if (watch.events & NET_FD_CONNECT) {
        notify(fd, watch, NET_FD_CONNECT, 0);
    }
}

void watch(int fd, WindowHandle window, uint32_t message, uint32_t events) {
    // An empty event set ends the watch, as with WSAAsyncSelect.
    if (events == 0) {
        sockets().watches.erase(fd);
        return;
    }
    Watch& w = sockets().watches[fd];
    // A new request replaces the old one whole, with all notices armed, so data already waiting is
    // announced again at the next poll.
    w = Watch{};
    w.window = window;
    w.message = message;
    w.events = events;
    w.listening = isListening(fd);
    w.datagram = sockets().datagrams.count(fd) != 0;
    // The socket may have connected before it was watched. Without this step it would count as
    // unconnected and would not be polled.
    if (!w.listening && !w.datagram && isConnected(fd)) {
        announceConnected(fd, w);
    }
}

// A failed query also counts as zero, which handleReady takes as nothing left to read.
int bytesWaiting(int fd) {
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

int pendingError(int fd) {
    int error = 0;
    socklen_t length = sizeof(error);
    // Reading SO_ERROR also clears it, so the result must be used at once: a second call would
    // report 0.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error == 0) {
        return 0;
    }
    return winsockError(error);
}

// The poll() entries of the sockets that have something to wait for. A socket whose FD_READ is
// posted and not yet re-armed is still polled with no events, so a reset is seen at once.
void collectPolled() {
    SocketState& s = sockets();
    s.polled.clear();
    for (auto& [fd, w] : s.watches) {
        short wanted = 0;
        if (w.datagram) {
            // A datagram socket has no close to watch for, so while its notice is held back it can
            // be left out entirely.
            if (!(w.readArmed && (w.events & NET_FD_READ))) continue;
            wanted = POLLIN;
        } else if (w.connecting) {
            // poll() reports a finished connect as writable, whether it succeeded or failed;
            // handleReady finds out which.
            wanted = POLLOUT;
        } else if (w.listening) {
            if (!(w.acceptArmed && (w.events & NET_FD_ACCEPT))) continue;
            wanted = POLLIN;
        } else {
            if (!w.connected || w.closeSeen) continue;
            // Three cases: armed, wait for data or the peer's close; FD_READ not wanted, wait for
            // the close alone; posted but not yet re-armed, ask for neither, since the unread data
            // would end each wait at once. poll() reports errors and hang-ups even when no event
            // is asked for.
            if (w.readArmed && (w.events & NET_FD_READ)) {
                wanted |= POLLIN | POLLRDHUP;
            } else if (!(w.events & NET_FD_READ)) {
                wanted |= POLLRDHUP;
            }
            // A connected socket can nearly always be written to, so asking for POLLOUT after the
            // notice has gone out would keep the wait from sleeping.
            if (w.writeArmed && (w.events & NET_FD_WRITE)) wanted |= POLLOUT;
        }
        s.polled.push_back(pollfd{fd, wanted, 0});
    }
}

void handleReady(int fd, short ready) {
    Watch* w = watchOf(fd);
    // The watch may have gone since the poll list was made.
    if (w == nullptr) return;
    // The descriptor is no longer open. Left in the list, it would make every later poll() return
    // at once.
    if (ready & POLLNVAL) {
        sockets().watches.erase(fd);
        return;
    }
    if (w->datagram) {
        // An error waiting on the socket is taken by the receive the notice leads to.
        if (ready & (POLLIN | POLLERR)) {
            w->readArmed = false;
            notify(fd, *w, NET_FD_READ, 0);
        }
        return;
    }
    if (w->connecting) {
        w->connecting = false;
        // Zero means the connection stands. Otherwise the code travels in the FD_CONNECT notice,
        // and the socket, still unconnected, drops out of the poll list.
        const int error = pendingError(fd);
        if (error == 0) {
            announceConnected(fd, *w);
        } else if (w->events & NET_FD_CONNECT) {
            notify(fd, *w, NET_FD_CONNECT, error);
        }
        return;
    }
    if (w->listening) {
        if (ready & POLLIN) {
            w->acceptArmed = false;
            notify(fd, *w, NET_FD_ACCEPT, 0);
        } else {
            w->acceptArmed = false;  // an error on a listener is not a connection
        }
        return;
    }
    // Unread bytes are looked at before the hang-up, so data is not lost behind a close. If the
    // peer sends 100 bytes and closes, the first pass finds 100 waiting and posts FD_READ; once
    // they are read, the next pass finds 0 and posts FD_CLOSE.
    int waiting = bytesWaiting(fd);
    bool wantsRead = (w->events & NET_FD_READ) != 0;
    if (wantsRead && w->readArmed && waiting > 0) {
        w->readArmed = false;
        notify(fd, *w, NET_FD_READ, 0);
    } else if ((ready & (POLLERR | POLLHUP)) ||
               ((ready & (POLLIN | POLLRDHUP)) && (waiting == 0 || !wantsRead))) {
        // The peer has gone: closed in order with nothing left to read, or reset.
        int error = (ready & POLLERR) ? pendingError(fd) : 0;
        // Set even when FD_CLOSE was not asked for, since the socket must leave the poll list
        // either way. Returning here also keeps an FD_WRITE from following the close.
        w->closeSeen = true;
        if (w->events & NET_FD_CLOSE) {
            notify(fd, *w, NET_FD_CLOSE, error);
        }
        return;
    }
    // Reached after an FD_READ as well, so one pass can post both notices.
    if ((ready & POLLOUT) && w->writeArmed && (w->events & NET_FD_WRITE)) {
        w->writeArmed = false;
        notify(fd, *w, NET_FD_WRITE, 0);
    }
}

}  // namespace

namespace sdlbackend {

// Tells whether polling has anything to wait for. A watched socket whose notices are all held back
// may not count.
bool socketsWatched() {
    collectPolled();
    return !sockets().polled.empty();
}

// Waits for at most timeoutMs milliseconds; a negative time counts as 0, so the wait cannot be
// endless. The result says whether wakeFd became ready, not whether a socket did: socket events
// show up as posted messages.
bool pollSockets(int timeoutMs, int wakeFd) {
    collectPolled();
    // Kept between calls: a frame's waits allocate nothing.
    static std::vector<pollfd> polled;
    static std::vector<pollfd> ready;
    polled = sockets().polled;
    // The other descriptor only ends the wait; its owner reads it.
    if (wakeFd >= 0) polled.push_back(pollfd{wakeFd, POLLIN, 0});
    // A timeout and a failure such as an interrupting signal end alike: no socket is handled, and
    // its state is still there for the next call to find.
    if (poll(polled.data(), polled.size(), std::max(timeoutMs, 0)) <= 0) {
        return false;
    }
    bool woken = false;
    if (wakeFd >= 0) {
        // The wake entry was added last, so it is the one at the back. It must come off before the
        // loop below, which takes the entries for watched sockets.
        woken = polled.back().revents != 0;
        polled.pop_back();
    }
    // Handling a socket may change the watch list; the ready set is taken first.
    ready.clear();
    for (const pollfd& entry : polled) {
        if (entry.revents != 0) ready.push_back(entry);
    }
    for (const pollfd& entry : ready) {
        handleReady(entry.fd, entry.revents);
    }
    return woken;
}

}  // namespace sdlbackend

int socketLibraryStart() {
    ++sockets().starts;
    return 0;
}

int socketLibraryStop() {
    SocketState& s = sockets();
    // Stops must be matched by earlier starts; one too many fails with 10093, as WSACleanup does.
    if (s.starts == 0) {
        setError(WSANOTINITIALISED);
        return -1;
    }
    --s.starts;
    return 0;
}

SocketHandle socketOpenTcp() {
    // SOCK_CLOEXEC keeps the descriptor from passing to programs this process starts.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        setSystemError(errno);
        return NO_SOCKET;
    }
    sockets().open.add(fd);
    return fd;
}

// Like the other option setters here, it returns nothing: a wrong handle shows in the last error,
// and a refusal by the system is ignored.
void socketSetNoDelay(SocketHandle socket, bool on) {
    if (!checkOpen(socket)) return;
    int value = on ? 1 : 0;
    setsockopt(static_cast<int>(socket), IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value));
}

// False also stands for a handle that is not open; the last error then holds 10038.
bool socketNoDelay(SocketHandle socket) {
    if (!checkOpen(socket)) return false;
    int value = 0;
    socklen_t length = sizeof(value);
    getsockopt(static_cast<int>(socket), IPPROTO_TCP, TCP_NODELAY, &value, &length);
    return value != 0;
}

void socketSetSendBufferSize(SocketHandle socket, int bytes) {
    if (!checkOpen(socket)) return;
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes));
}

// Linux doubles the size it is given to cover its own bookkeeping and reports the doubled figure:
// set 65536 and, within the system's limits, 131072 comes back. Don't compare the result with what
// was set.
int socketSendBufferSize(SocketHandle socket) {
    if (!checkOpen(socket)) return 0;
    int value = 0;
    socklen_t length = sizeof(value);
    getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_SNDBUF, &value, &length);
    return value;
}

void socketSetReceiveBufferSize(SocketHandle socket, int bytes) {
    if (!checkOpen(socket)) return;
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
}

// The doubling described for the send buffer applies here too.
int socketReceiveBufferSize(SocketHandle socket) {
    if (!checkOpen(socket)) return 0;
    int value = 0;
    socklen_t length = sizeof(value);
    getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_RCVBUF, &value, &length);
    return value;
}

void socketSetKeepAlive(SocketHandle socket, bool on, uint32_t idleMs, uint32_t intervalMs) {
    if (!checkOpen(socket)) return;
    int fd = static_cast<int>(socket);
    int enable = on ? 1 : 0;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &enable, sizeof(enable));
    // The timings have no effect with keep-alive off, so they are left alone.
    if (!on) return;
    // The system counts in whole seconds, at most 32767.
    auto seconds = [](uint32_t ms) {
        // Rounds up, so a short time does not become zero: 1500 ms gives 2 seconds and 0 is raised
        // to 1 by the clamp. Dividing before adding keeps the largest uint32_t from wrapping
        // round.
        uint32_t s = ms / 1000 + (ms % 1000 != 0 ? 1 : 0);
        return static_cast<int>(std::clamp<uint32_t>(s, 1, 32767));
    };
    int idle = seconds(idleMs);
    int interval = seconds(intervalMs);
    int probes = 10;  // Windows sends ten probes before it gives up
    // A silent peer is given up after the idle time plus ten intervals: with 5 seconds idle and 1
    // second between probes, after about 15 seconds.
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle));
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval));
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof(probes));
}

bool socketBind(SocketHandle socket, uint32_t address, uint16_t port) {
    if (!checkOpen(socket)) return false;
    int fd = static_cast<int>(socket);
    // Windows binds a port whose last connections still linger in TIME_WAIT; POSIX does so only
    // with SO_REUSEADDR, which still refuses a port that another socket listens on.
    int reuse = 1;
    // Must come before bind(), which is where the option is looked at.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in local = ipv4(address, port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
        setSystemError(errno);
        return false;
    }
    return true;
}

bool socketListen(SocketHandle socket, int backlog) {
    if (!checkOpen(socket)) return false;
    int fd = static_cast<int>(socket);
    if (listen(fd, backlog) != 0) {
        setSystemError(errno);
        return false;
    }
    // A socket watched before it listens was recorded as an ordinary stream. Without this change
    // its incoming connections would not be polled for.
    if (Watch* w = watchOf(fd)) {
        w->listening = true;
        w->connected = false;
        w->acceptArmed = true;
    }
    return true;
}

// The peer's address and port are written on success alone. The new socket is blocking unless the
// listener is watched.
SocketHandle socketAccept(SocketHandle listener, uint32_t& peerAddress, uint16_t& peerPort) {
    if (!checkOpen(listener)) return NO_SOCKET;
    int listenFd = static_cast<int>(listener);
    // Any accept, even one that fails, lets the next FD_ACCEPT come.
    if (Watch* w = watchOf(listenFd)) {
        w->acceptArmed = true;
    }
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        setSystemError(errno);
        return NO_SOCKET;
    }
    sockets().open.add(fd);
    readIpv4SocketAddress(peer, peerAddress, peerPort);
    // As with Winsock, the new socket inherits the listener's notification and non-blocking mode.
    if (Watch* w = watchOf(listenFd)) {
        Watch inherited = *w;
        // Linux does not pass O_NONBLOCK on from the listener, so it is set here.
        setNonBlocking(fd, true);
        // The new socket is already connected, so watch() posts FD_CONNECT for it if the
        // listener's events include that, and arms all its notices.
        watch(fd, inherited.window, inherited.message, inherited.events);
    }
    return fd;
}

// Connects and waits for the outcome. The socket is made non-blocking for the attempt so that
// poll() can limit the wait, and goes back to its former mode afterwards. A negative timeout waits
// without limit; 0 looks once.
bool socketConnect(SocketHandle socket, uint32_t address, uint16_t port, int timeoutMs) {
    if (!checkOpen(socket)) return false;
    int fd = static_cast<int>(socket);
    int flags = fcntl(fd, F_GETFL, 0);
    bool wasNonBlocking = flags >= 0 && (flags & O_NONBLOCK) != 0;
    setNonBlocking(fd, true);
    sockaddr_in target = ipv4(address, port);
    int error = 0;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0) {
        error = errno;
        // After EINTR the kernel carries on connecting in the background, so it is waited for like
        // EINPROGRESS. Calling connect() again would report EALREADY instead of the outcome.
        if (error == EINPROGRESS || error == EINTR) {
            using Clock = std::chrono::steady_clock;
            // A fixed end time keeps signals from stretching the wait: with 3000 ms allowed and a
            // signal after 1000, the next poll() gets the remaining 2000.
            auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
            for (;;) {
                auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count();
                pollfd entry{fd, POLLOUT, 0};
                int ready = poll(&entry, 1,
                                 timeoutMs < 0 ? -1 : static_cast<int>(std::max<int64_t>(left, 0)));
                if (ready < 0 && errno == EINTR) continue;
                if (ready > 0) {
                    int soError = 0;
                    socklen_t length = sizeof(soError);
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
                    // Being ready means the attempt has ended, not that it worked. Zero here
                    // replaces EINPROGRESS and marks success.
                    error = soError;
                } else {
                    // errno is taken before the connect() below can change it.
                    error = ready == 0 ? ETIMEDOUT : errno;
                    // Give the attempt up, so it does not complete unseen later.
                    sockaddr unspecified{};
                    unspecified.sa_family = AF_UNSPEC;
                    connect(fd, &unspecified, sizeof(unspecified));
                }
                break;
            }
        }
    }
    if (!wasNonBlocking) {
        setNonBlocking(fd, false);
    }
    Watch* w = watchOf(fd);
    if (error != 0) {
        // The error is stored first because the notice below sends the translated code, read back
        // through lastError(). A watched socket thus gets the failure both as the return value and
        // as FD_CONNECT.
        setSystemError(error);
        if (w != nullptr && (w->events & NET_FD_CONNECT)) {
            notify(fd, *w, NET_FD_CONNECT, lastError());
        }
        return false;
    }
    if (w != nullptr) {
        announceConnected(fd, *w);
    }
    return true;
}

// Starts a connection without waiting and leaves the socket non-blocking. False with would-block
// as the last error means the outcome is still to come, for a watched socket through handleReady;
// false with another error means the attempt failed.
bool socketConnectStart(SocketHandle socket, uint32_t address, uint16_t port) {
    if (!checkOpen(socket)) return false;
    int fd = static_cast<int>(socket);
    setNonBlocking(fd, true);
    sockaddr_in target = ipv4(address, port);
    Watch* w = watchOf(fd);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0) {
        if (w != nullptr) announceConnected(fd, *w);
        return true;
    }
    const int error = errno;
    if (error == EINPROGRESS || error == EINTR) {
        // Makes collectPolled wait for the end of the attempt.
        if (w != nullptr) w->connecting = true;
        setError(NET_ERROR_WOULD_BLOCK);
        return false;
    }
    setSystemError(error);
    // Winsock tells a refusal through the notice, never at once.
    if (error == ECONNREFUSED && w != nullptr) {
        // Order matters: the notice carries the refusal (10061), still the last error at this
        // point, and only then is the caller told would-block.
        if (w->events & NET_FD_CONNECT) notify(fd, *w, NET_FD_CONNECT, lastError());
        setError(NET_ERROR_WOULD_BLOCK);
    }
    return false;
}

// Returns the count sent, which can be less than length; the caller must send the rest.
int socketSend(SocketHandle socket, const void* bytes, int length) {
    if (!checkOpen(socket)) return -1;
    // Checked before the cast to size_t, which would turn a negative length into a huge one.
    if (length < 0) {
        setError(WSAEINVAL);
        return -1;
    }
    if (bytes == nullptr && length > 0) {
        setError(WSAEFAULT);
        return -1;
    }
    int fd = static_cast<int>(socket);
    // Without MSG_NOSIGNAL, sending to a closed connection raises SIGPIPE, which by default ends
    // the process. With it the call fails with EPIPE, reported as 10054.
    ssize_t sent = send(fd, bytes, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (sent < 0) {
        int error = errno;
        setSystemError(error);
        if (error == EAGAIN || error == EWOULDBLOCK) {
            if (Watch* w = watchOf(fd)) w->writeArmed = true;
        }
        return -1;
    }
    return static_cast<int>(sent);
}

// Zero means the peer has closed its side, or that size was 0.
int socketReceive(SocketHandle socket, void* buffer, int size) {
    if (!checkOpen(socket)) return -1;
    int fd = static_cast<int>(socket);
    // Armed before the checks, so a failing call also lets the next notice come. A partial read is
    // announced again: with 1000 bytes waiting and 400 read, the next poll posts FD_READ for the
    // other 600.
    if (Watch* w = watchOf(fd)) {
        w->readArmed = true;
    }
    if (size < 0) {
        setError(WSAEINVAL);
        return -1;
    }
    if (buffer == nullptr && size > 0) {
        setError(WSAEFAULT);
        return -1;
    }
    ssize_t received = recv(fd, buffer, static_cast<size_t>(size), 0);
    if (received < 0) {
        setSystemError(errno);
        return -1;
    }
    return static_cast<int>(received);
}

bool socketClose(SocketHandle socket) {
    if (!checkOpen(socket)) return false;
    int fd = static_cast<int>(socket);
    SocketState& s = sockets();
    // Everything kept under this number goes before the descriptor is closed. The system may give
    // the number to the very next socket, which would otherwise inherit the old watch and queued
    // messages.
    s.open.remove(socket);
    s.datagrams.erase(fd);
    s.watches.erase(fd);
    sdlbackend::discardSocketMessages(socket);
    ::close(fd);
    return true;
}

int socketLastError() { return lastError(); }

void socketWatch(SocketHandle socket, WindowHandle window, uint32_t message, uint32_t events) {
    if (!checkOpen(socket)) return;
    int fd = static_cast<int>(socket);
    // Stays in force after the watch is cancelled with an empty event set.
    setNonBlocking(fd, true);
    watch(fd, window, message, events);
}

SocketHandle socketOpenUdp() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        setSystemError(errno);
        return NO_SOCKET;
    }
    int on = 1;
    // Without SO_BROADCAST the system refuses datagrams sent to a broadcast address.
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    sockets().open.add(fd);
    sockets().datagrams.insert(fd);
    return fd;
}

int socketSendTo(SocketHandle socket, const void* bytes, int length, uint32_t address,
                 uint16_t port) {
    if (!checkOpen(socket)) return -1;
    // A null buffer gives 10022 here, where socketSend gives 10014.
    if (length < 0 || (bytes == nullptr && length > 0)) {
        setError(WSAEINVAL);
        return -1;
    }
    sockaddr_in target = ipv4(address, port);
    ssize_t sent = sendto(static_cast<int>(socket), bytes, static_cast<size_t>(length),
                          MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    if (sent < 0) {
        setSystemError(errno);
        return -1;
    }
    return static_cast<int>(sent);
}

// MSG_DONTWAIT makes this return at once even on a blocking socket: with nothing waiting it fails
// with 10035. A datagram longer than size is cut and its tail lost. Zero is a valid, empty
// datagram, not a close. The sender's address is written on success alone.
int socketReceiveFrom(SocketHandle socket, void* buffer, int size, uint32_t& address,
                      uint16_t& port) {
    if (!checkOpen(socket)) return -1;
    int fd = static_cast<int>(socket);
    if (Watch* w = watchOf(fd)) {
        w->readArmed = true;
    }
    if (size < 0 || (buffer == nullptr && size > 0)) {
        setError(WSAEINVAL);
        return -1;
    }
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    ssize_t received = recvfrom(fd, buffer, static_cast<size_t>(size), MSG_DONTWAIT,
                                reinterpret_cast<sockaddr*>(&from), &length);
    if (received < 0) {
        setSystemError(errno);
        return -1;
    }
    readIpv4SocketAddress(from, address, port);
    return static_cast<int>(received);
}

// Tells which port the system picked for a socket bound to port 0. A handle that is not open gives
// 0.
uint16_t socketLocalPort(SocketHandle socket) {
    if (!checkOpen(socket)) return 0;
    return boundIpv4Port<sockaddr_in, socklen_t, sockaddr>([socket](sockaddr* at, socklen_t* size) {
        return getsockname(static_cast<int>(socket), at, size);
    });
}

std::vector<LocalInterface> localInterfaces() {
    std::vector<LocalInterface> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        setSystemError(errno);
        return found;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface can come without an address, so null is tested before the family is read,
        // and the family before the casts below take the address as IPv4. Interfaces that are down
        // and loopback are left out.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            entry->ifa_netmask == nullptr || (entry->ifa_flags & IFF_UP) == 0 ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        uint32_t address = 0;
        uint32_t netmask = 0;
        uint16_t unused = 0;
        readIpv4SocketAddress(*reinterpret_cast<const sockaddr_in*>(entry->ifa_addr), address,
                              unused);
        readIpv4SocketAddress(*reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask), netmask,
                              unused);
        found.push_back(LocalInterface{address, netmask});
    }
    // The entries belong to the list; the result holds copied numbers, so it outlives this.
    freeifaddrs(list);
    return found;
}

std::string localHostName() {
    char name[256] = {};
    // The last byte is kept out of reach and is already zero, so a name cut to fit still ends
    // properly.
    if (gethostname(name, sizeof(name) - 1) != 0) {
        setSystemError(errno);
        return std::string();
    }
    return std::string(name);
}

std::vector<uint32_t> hostAddresses(const std::string& name) {
    int result = 0;
    std::vector<uint32_t> addresses =
        lookUpIpv4<sockaddr_in, addrinfo>(name.c_str(), localHostName().c_str(), getaddrinfo,
                                          freeaddrinfo, AF_INET, SOCK_STREAM, IPPROTO_TCP, result);
    if (result != 0) {
        // The resolver has its own codes, apart from errno, so they are mapped here: try again
        // later, lasting failure, name without an address, and host not found for the rest.
        setError(result == EAI_AGAIN    ? 11002
                 : result == EAI_FAIL   ? 11003
                 : result == EAI_NODATA ? 11004
                                        : 11001);
    }
    return addresses;
}

std::string socketErrorText(int code) {
    if (code == 0) {
        return "The operation completed successfully.";
    }
    if (const char* words = playerSocketErrorWords(code)) return words;
    // The table comes before the number ranges below, since 10035 must give the text of
    // would-block and not that of system error 35.
    for (const ErrorPair& pair : ERROR_TABLE) {
        if (pair.winsock == code) return std::strerror(pair.system);
    }
    for (const WinsockText& only : WINSOCK_ONLY) {
        if (only.code == code) return only.text;
    }
    // Undoes the fallback of winsockError: 10002 gives the text of system error 2, and 20035, in
    // the next range, that of 35.
    if (code > 10000 && code < 10000 + 4096) {
        return std::strerror(code - 10000);
    }
    if (code > UNMAPPED_BASE && code < UNMAPPED_BASE + 4096) {
        return std::strerror(code - UNMAPPED_BASE);
    }
    return "Unknown error " + std::to_string(code) + ".";
}
