#include "net/NetGuest.h"

#include <cstdio>

#include "net/NetPeer.h"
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

NetGuest::~NetGuest() {
    connection.close();
    stopSocketLibrary(libraryStarted);
}

void NetGuest::start(WindowHandle window) {
    startSocketLibrary(libraryStarted);
    connection.close();
    // A new connection starts with nothing buffered.
    fromHost.clear();
    if (!connection.create()) {
        return;
    }
    // As on the host's side of the connection: a host that vanishes without a word is noticed.
    socketSetKeepAlive(connection.handle, true, KEEP_ALIVE_MS, KEEP_ALIVE_MS);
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
        welcomeRival();
    }
}

void NetGuest::send(uint32_t kind) {
    if (!sendKind(connection, NetSide::Guest, kind, sendBuffer.data(), SEND_BUFFER_SIZE)) {
        loseHost();
    }
}

void NetGuest::onNetEvent(WindowHandle, uintptr_t wParam, intptr_t lParam) {
    const NetEvent e = decodeNetEvent(wParam, lParam);

    if (e.error == NET_ERROR_WOULD_BLOCK) {
        sleepMilliseconds(0);
    } else if (e.error != 0 && connection.isOpen() && e.socket == connection.handle) {
        // Only our own socket is closed: a number from the event is never trusted.
        loseHost();
    }

    switch (e.event) {
        case NET_FD_READ:
            receive();
            break;
        case NET_FD_CLOSE:
            if (!connection.isOpen() || e.socket == connection.handle) {
                loseHost();
            }
            break;
        default:
            break;
    }
}

void NetGuest::receive() {
    if (connection.isOpen() && !receiveFromPeer(connection, fromHost, NetSide::Guest)) {
        loseHost();
    }
}

void NetGuest::takeReceivedBytes(const uint8_t* bytes, int count) {
    if (!takeBytes(fromHost, bytes, count, NetSide::Guest, gameReceiveTargets())) {
        loseHost();
    }
}

void NetGuest::loseHost() {
    connection.close();
    fromHost.clear();
    clearRival();
}

void NetGuest::close() { connection.close(); }
