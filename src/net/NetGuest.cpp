#include "net/NetGuest.h"

#include <algorithm>
#include <cstdio>

#include "net/Protocol.h"
#include "platform/Profile.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

GuestSettings readGuestSettings(const char* file) {
    GuestSettings settings;
    settings.address =
        readProfileString(SETTINGS_SECTION, "IP", DEFAULT_HOST_ADDRESS, HOST_ADDRESS_CHARS, file);
    settings.port = readProfileInt(SETTINGS_SECTION, "Port", DEFAULT_HOST_PORT, file);
    return settings;
}

NetGuest::NetGuest() = default;

NetGuest::~NetGuest() {
    if (!libraryStarted) {
        return;
    }
    connection.close();
    if (socketLibraryStop() == -1) {
        reportSocketError("WSACleanup");
    }
}

void NetGuest::start(WindowHandle window) {
    if (socketLibraryStart() != 0) {
        reportSocketError("WSAStartup");
    }
    libraryStarted = true;
    connection.close();
    // A new connection starts with nothing buffered.
    fill = 0;
    parseOffset = 0;
    if (!connection.create()) {
        return;
    }
    connectFromSettings();
    // Registered whether or not the connect succeeded; only from here on is it non-blocking.
    if (connection.isOpen()) {
        socketWatch(connection.handle, window, WMSG_NETEVENT, GUEST_EVENTS);
    }
}

void NetGuest::connectFromSettings() {
    const GuestSettings settings = readGuestSettings(settingsFile.c_str());
    const int port = settings.port & 0xFFFF;
    char line[128];
    std::snprintf(line, sizeof line, "IP:%s Port:%d\n", settings.address.c_str(), port);
    std::printf("%s", line);
    std::fflush(stdout);
    if (connection.connectTo(settings.address.c_str(), settings.port)) {
        race.rivalFlyer().setConnected(true);
    }
}

void NetGuest::send(uint32_t kind) {
    const int32_t total = encodeMessage(sendBuffer.data(), NetSide::Guest, kind,
                                        currentFieldValues(NetSide::Guest, kind));
    if (total == 0) {
        return;
    }
    if (sendWholeMessage(connection, sendBuffer.data(), total) == SendOutcome::Lost) {
        loseHost();
    }
}

void NetGuest::onNetEvent(WindowHandle, uintptr_t wParam, intptr_t lParam) {
    const SocketHandle socket = static_cast<SocketHandle>(wParam);
    const uint32_t bits = static_cast<uint32_t>(lParam);
    const uint16_t event = static_cast<uint16_t>(bits & 0xFFFF);
    const int error = static_cast<int>(bits >> 16);

    if (error == NET_ERROR_WOULD_BLOCK) {
        sleepMilliseconds(0);
    } else if (error != 0 && connection.isOpen() && socket == connection.handle) {
        // Only our own socket is closed: a number from the event is never trusted.
        loseHost();
    }

    switch (event) {
        case NET_FD_READ:
            receive();
            break;
        case NET_FD_CLOSE:
            if (!connection.isOpen() || socket == connection.handle) {
                loseHost();
            }
            break;
        default:
            break;
    }
}

void NetGuest::receive() {
    if (!connection.isOpen()) {
        return;
    }
    const int room = std::min(RECV_CHUNK, RECV_BUFFER_SIZE - fill);
    const int n = connection.receiveBytes(recvBuffer.data() + fill, room);
    if (n < 0) {
        const int code = socketLastError();
        if (code == NET_ERROR_CONNECTION_RESET) {
            // The end arrives as its own close notification.
        } else if (connectionLost(code)) {
            loseHost();
            return;
        } else {
            reportSocketError("recv");
        }
    }
    framesReceived(n > 0 ? n : 0);
}

void NetGuest::takeReceivedBytes(const uint8_t* bytes, int count) {
    int taken = 0;
    while (taken < count) {
        const int chunk = std::min({RECV_CHUNK, count - taken, RECV_BUFFER_SIZE - fill});
        if (chunk <= 0) {
            break;
        }
        std::copy(bytes + taken, bytes + taken + chunk, recvBuffer.begin() + fill);
        taken += chunk;
        framesReceived(chunk);
    }
}

void NetGuest::framesReceived(int32_t count) {
    fill += count;
    if (!frameMessages(NetSide::Guest, recvBuffer.data(), fill, parseOffset, header)) {
        loseHost();
        return;
    }
    compactReceived(recvBuffer.data(), fill, parseOffset);
}

void NetGuest::loseHost() {
    connection.close();
    fill = 0;
    parseOffset = 0;
    Flyer& rival = race.rivalFlyer();
    rival.setConnected(false);
    rival.outOfRace = true;
}

void NetGuest::close() { connection.close(); }
