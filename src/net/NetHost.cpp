#include "net/NetHost.h"

#include <algorithm>
#include <cstdio>

#include "net/Protocol.h"
#include "platform/Text.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace {

constexpr Colour NOTICE_TEXT = rgb(0, 0, 0);
constexpr Colour NOTICE_BACKGROUND = rgb(255, 255, 255);
constexpr int NOTICE_X = 10;
constexpr int NOTICE_LINE_HEIGHT = 20;

}  // namespace

NetHost::NetHost() = default;

NetHost::~NetHost() {
    if (!libraryStarted) {
        return;
    }
    listener.close();
    if (socketLibraryStop() == -1) {
        reportSocketError("WSACleanup");
    }
}

void NetHost::start(WindowHandle window) {
    noticeWindow = window;
    if (socketLibraryStart() != 0) {
        reportSocketError("WSAStartup");
    }
    libraryStarted = true;
    listener.close();
    if (!listener.create()) {
        return;
    }
    socketWatch(listener.handle, window, WMSG_NETEVENT, HOST_LISTEN_EVENTS);
    listener.bindPort(listenPort);
    listener.listen(LISTEN_BACKLOG);
}

void NetHost::send(uint32_t kind) {
    const int32_t total = encodeMessage(sendBuffer.data(), NetSide::Host, kind,
                                        currentFieldValues(NetSide::Host, kind));
    if (total == 0) {
        return;
    }
    if (sendWholeMessage(guests[0], sendBuffer.data(), total) == SendOutcome::Lost) {
        if (guests[0].occupied) {
            loseGuest(0);
        } else {
            guests[0].close();
        }
    }
}

int32_t NetHost::guestIndexOf(SocketHandle socket) const {
    if (socket == NO_SOCKET) {
        return -1;
    }
    for (size_t i = 0; i < guests.size(); ++i) {
        if (guests[i].occupied && guests[i].handle == socket) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void NetHost::onNetEvent(WindowHandle window, uintptr_t wParam, intptr_t lParam) {
    noticeWindow = window;
    const SocketHandle socket = static_cast<SocketHandle>(wParam);
    const uint32_t bits = static_cast<uint32_t>(lParam);
    const uint16_t event = static_cast<uint16_t>(bits & 0xFFFF);
    const int error = static_cast<int>(bits >> 16);

    if (error == NET_ERROR_WOULD_BLOCK) {
        sleepMilliseconds(0);
    } else if (error != 0) {
        // Only sockets of this side are closed: a number from the event is never trusted.
        const int32_t index = guestIndexOf(socket);
        if (index >= 0) {
            loseGuest(index);
        } else if (listener.isOpen() && socket == listener.handle) {
            listener.close();
        }
    }

    switch (event) {
        case NET_FD_READ:
            receive(socket);
            break;
        case NET_FD_ACCEPT:
            acceptGuest(window);
            break;
        case NET_FD_CLOSE: {
            const int32_t index = guestIndexOf(socket);
            if (index >= 0) {
                loseGuest(index);
            }
            break;
        }
        default:
            break;
    }
}

void NetHost::receive(SocketHandle socket) {
    if (guestCount <= 0) {
        return;
    }
    const int32_t index = guestIndexOf(socket);
    if (index < 0) {
        return;
    }
    currentGuest = index;
    NetSocket& guest = guests[index];
    const int room = std::min(RECV_CHUNK, RECV_BUFFER_SIZE - guest.fill);
    const int n = guest.receiveBytes(guest.recvBuffer.data() + guest.fill, room);
    if (n < 0) {
        const int code = socketLastError();
        if (code == NET_ERROR_CONNECTION_RESET) {
            // The end arrives as its own close notification.
        } else if (connectionLost(code)) {
            loseGuest(index);
            return;
        } else {
            reportSocketError("recv");
        }
    }
    framesReceived(guest, n > 0 ? n : 0);
}

void NetHost::takeReceivedBytes(const uint8_t* bytes, int count) {
    NetSocket& guest = guests[0];
    int taken = 0;
    while (taken < count && guest.occupied) {
        const int chunk = std::min({RECV_CHUNK, count - taken, RECV_BUFFER_SIZE - guest.fill});
        if (chunk <= 0) {
            break;
        }
        std::copy(bytes + taken, bytes + taken + chunk, guest.recvBuffer.begin() + guest.fill);
        taken += chunk;
        framesReceived(guest, chunk);
    }
}

void NetHost::framesReceived(NetSocket& guest, int32_t count) {
    guest.fill += count;
    if (!frameMessages(NetSide::Host, guest.recvBuffer.data(), guest.fill, guest.parseOffset,
                       header)) {
        loseGuest(static_cast<int32_t>(&guest - guests.data()));
        return;
    }
    compactReceived(guest.recvBuffer.data(), guest.fill, guest.parseOffset);
}

void NetHost::acceptGuest(WindowHandle window) {
    if (!listener.isOpen()) {
        return;
    }
    if (guests[0].occupied) {
        refuseGuest();
        return;
    }
    NetSocket& guest = guests[0];
    if (!listener.acceptInto(guest)) {
        return;
    }
    // Whatever an earlier guest left half sent is not this guest's.
    guest.clearReceived();
    guest.occupied = true;
    race.rivalFlyer().setConnected(true);
    socketWatch(guest.handle, window, WMSG_NETEVENT, HOST_GUEST_EVENTS);
    guestCount += 1;
    socketSetKeepAlive(guest.handle, true, KEEP_ALIVE_MS, KEEP_ALIVE_MS);
    send(MSG_MAP);
}

// Taking the connection and closing it keeps the listener's accept notifications coming, so
// a later guest can join once the first has gone.
void NetHost::refuseGuest() {
    uint32_t peerAddress = 0;
    uint16_t peerPort = 0;
    const SocketHandle extra = socketAccept(listener.handle, peerAddress, peerPort);
    if (extra != NO_SOCKET) {
        socketClose(extra);
    }
}

void NetHost::dropGuest(SocketHandle socket) {
    const int32_t index = guestIndexOf(socket);
    if (index >= 0) {
        releaseGuest(index);
    }
}

void NetHost::loseGuest(int32_t index) {
    showClosedNotice(index);
    releaseGuest(index);
}

void NetHost::releaseGuest(int32_t index) {
    NetSocket& guest = guests[index];
    if (!guest.occupied) {
        return;
    }
    guest.occupied = false;
    guestCount -= 1;
    Flyer& rival = race.rivalFlyer();
    rival.setConnected(false);
    rival.outOfRace = true;
    guest.close();
    guest.clearReceived();
}

void NetHost::showClosedNotice(int32_t index) {
    if (noticeWindow == nullptr) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d째 클라이언트 접속종료", index);
    Surface& surface = acquireWindowSurface(noticeWindow);
    drawText(surface, NOTICE_X, NOTICE_LINE_HEIGHT * closeLine + 10, text, NOTICE_TEXT, true,
             NOTICE_BACKGROUND);
    closeLine += 1;
    releaseWindowSurface(noticeWindow);
}

void NetHost::closeListener() { listener.close(); }
