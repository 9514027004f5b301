/*
 * Runs the hosting side of the game: it listens for TCP connections, seats one guest in slot 0 and
 * closes further ones while that slot is taken. Socket events enter at onNetEvent, which deals
 * with the error first and then with the event itself. fromGuest holds the seated guest's
 * unfinished bytes, and guestCount follows the occupied flag, so seating and losing a guest must
 * change them together.
 */
#include "net/NetHost.h"

#include <cstdio>

#include "net/NetPeer.h"
#include "platform/Text.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace {

constexpr int NOTICE_LINE_HEIGHT = 20;

}  // namespace

NetHost::~NetHost() {
    listener.close();
    stopSocketLibrary(libraryStarted);
}

void NetHost::start(WindowHandle window) {
    noticeWindow = window;
    startSocketLibrary(libraryStarted);
    listener.close();
    if (!listener.create()) {
        return;
    }
    // Watched before it listens, so the first guest's accept event cannot come before anyone is
    // told of it.
    socketWatch(listener.handle, window, WMSG_NETEVENT, HOST_LISTEN_EVENTS);
    listener.bindPort(listenPort);
    listener.listen(LISTEN_BACKLOG);
}

void NetHost::send(uint32_t kind) {
    if (sendKind(guests[0], NetSide::Host, kind, sendBuffer.data(), SEND_BUFFER_SIZE)) {
        return;
    }
    // A seated guest leaves through loseGuest, which also shows the notice and clears the rival;
    // an empty slot has just its socket to close.
    if (guests[0].occupied) {
        loseGuest(0);
    } else {
        guests[0].close();
    }
}

// The occupied flag counts as well as the handle, so a slot given up no longer matches events
// still queued for its old socket.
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
    const NetEvent e = decodeNetEvent(wParam, lParam);

    if (e.error == NET_ERROR_WOULD_BLOCK) {
        sleepMilliseconds(0);
    } else if (e.error != 0) {
        // Only sockets of this side are closed: a number from the event is never trusted.
        const int32_t index = guestIndexOf(e.socket);
        // After this loss the switch below finds no slot for the socket, so a close event carrying
        // an error shows one notice, not two.
        if (index >= 0) {
            loseGuest(index);
        } else if (listener.isOpen() && e.socket == listener.handle) {
            listener.close();
        }
    }

    switch (e.event) {
        case NET_FD_READ:
            receive(e.socket);
            break;
        case NET_FD_ACCEPT:
            acceptGuest(window);
            break;
        case NET_FD_CLOSE: {
            const int32_t index = guestIndexOf(e.socket);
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
    const int32_t index = guestIndexOf(socket);
    if (index < 0) {
        return;
    }
    if (!receiveFromPeer(guests[index], fromGuest, NetSide::Host)) {
        loseGuest(index);
    }
}

void NetHost::takeReceivedBytes(const uint8_t* bytes, int count) {
    if (guests[0].occupied && !takeIntoRace(fromGuest, bytes, count, NetSide::Host)) {
        loseGuest(0);
    }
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
    fromGuest.clear();
    // Slot and count are set before the send at the end, which may fail and call loseGuest:
    // guestCount then goes from 0 to 1 and back to 0.
    guest.occupied = true;
    welcomeRival();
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

void NetHost::loseGuest(int32_t index) {
    NetSocket& guest = guests[index];
    // A second loss of the same guest stops here, so the count is not lowered twice.
    if (!guest.occupied) {
        return;
    }
    showClosedNotice(index);
    guest.occupied = false;
    guestCount -= 1;
    clearRival();
    guest.close();
    fromGuest.clear();
}

void NetHost::showClosedNotice(int32_t index) {
    // Without a window just the notice is skipped; loseGuest still frees the slot.
    if (noticeWindow == nullptr) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d째 클라이언트 접속종료", index);
    closedNotice = text;
    // closeLine 0 puts the notice at y 10 and closeLine 1 at y 30, so later notices go below
    // earlier ones.
    closedNoticeY = NOTICE_LINE_HEIGHT * closeLine + 10;
    Surface& surface = acquireWindowSurface(noticeWindow);
    drawText(surface, NOTICE_X, closedNoticeY, text, NOTICE_TEXT, true, NOTICE_BACKGROUND);
    closeLine += 1;
    releaseWindowSurface(noticeWindow);
}

// Stops new guests from joining; a guest already seated has its own socket and stays connected.
void NetHost::closeListener() { listener.close(); }
