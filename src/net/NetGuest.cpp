#include "net/NetGuest.h"

#include <cstdio>

#include "net/NetPeer.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

GuestSettings readGuestSettings(const char* file) {
    GuestSettings settings;
    settings.address =
        readProfileString(SETTINGS_SECTION, "IP", DEFAULT_HOST_ADDRESS, HOST_ADDRESS_CHARS, file);
    settings.port =
        readProfileString(SETTINGS_SECTION, "Port", DEFAULT_HOST_PORT, HOST_PORT_CHARS, file);
    return settings;
}

std::string settingsJoinText(const char* file) {
    const GuestSettings settings = readGuestSettings(file);
    if (settings.address.find(':') != std::string::npos) return settings.address;
    return settings.address + ":" + settings.port;
}

NetGuest::~NetGuest() {
    connection.close();
    stopSocketLibrary(libraryStarted);
}

void NetGuest::start(WindowHandle window) {
    startSocketLibrary(libraryStarted);
    eventWindow = window;
    connection.close();
    // A new connection starts with nothing buffered.
    fromHost.clear();
    joinState = JoinState::Idle;
    joinStatus.clear();
    saveNotice.clear();
    if (!connection.create()) {
        return;
    }
    // As on the host's side of the connection: a host that vanishes without a word is noticed.
    socketSetKeepAlive(connection.handle, true, KEEP_ALIVE_MS, KEEP_ALIVE_MS);
    connectFromSettings();
}

void NetGuest::connectFromSettings() {
    const GuestSettings settings = readGuestSettings(settingsFile.c_str());
    const JoinTarget target = parseJoinText(
        joinRequest.empty() ? settingsJoinText(settingsFile.c_str()) : joinRequest, settings.port);
    // A port that is no port is shown as it was written.
    const std::string port = target.port != 0 ? std::to_string(target.port) : target.portText;
    std::printf("IP:%s Port:%s\n", target.host.c_str(), port.c_str());
    std::fflush(stdout);
    beginJoin(target);
}

// The socket is watched before the connect starts, so the window paints while it goes on and
// the outcome arrives as FD_CONNECT.
void NetGuest::beginJoin(const JoinTarget& target) {
    joinTarget =
        target.port != 0 ? joinText(target.host, target.port) : target.host + ":" + target.portText;
    connection.port = target.port;
    uint32_t address = target.address;
    if (!target.refusal.empty()) {
        joinFailed(target.refusal);
        return;
    }
    if (target.kind == JoinHostKind::Name) {
        const std::vector<uint32_t> found = lookUpName(target.host);
        if (found.empty()) {
            joinFailed("Name not found: " + target.host);
            return;
        }
        address = found.front();
    }
    connection.address = address;
    std::snprintf(connection.addressText, sizeof connection.addressText, "%s",
                  dottedAddress(address).c_str());
    if (!connection.isOpen()) {
        return;
    }
    socketWatch(connection.handle, eventWindow, WMSG_NETEVENT, GUEST_EVENTS);
    joinState = JoinState::Connecting;
    joinStatus = "Connecting to " + joinTarget;
    connectTicks = 0;
    if (socketConnectStart(connection.handle, address, target.port)) {
        joined();
        return;
    }
    const int error = socketLastError();
    if (error != NET_ERROR_WOULD_BLOCK) {
        connectFinished(error);
    }
}

void NetGuest::connectFinished(int error) {
    if (error == 0) {
        joined();
    } else if (error == NET_ERROR_CONNECTION_REFUSED) {
        joinFailed("No host at " + joinTarget + " (refused)");
    } else if (error == NET_ERROR_TIMED_OUT) {
        joinFailed("No answer from " + joinTarget + " in 5 s");
    } else {
        joinFailed("Cannot reach " + joinTarget + ": " + socketErrorText(error));
    }
}

void NetGuest::joined() {
    if (joinState == JoinState::Connected) {
        return;
    }
    joinState = JoinState::Connected;
    joinStatus.clear();
    welcomeRival();
    const JoinTarget target = parseJoinText(joinTarget, connection.port);
    // Both keys in one write, so that a failure never keeps a new host with an old port.
    std::string notice, why;
    if (writeSettings(settingsFile, "Server",
                      {{"IP", target.host}, {"Port", std::to_string(target.port)}}, notice, &why)) {
        saveNotice = notice;  // where the settings went, the first time they went elsewhere
    } else {
        // The room says it at every join: the address typed is not there next time.
        saveNotice = "Settings are not kept: " + why;
    }
}

void NetGuest::joinFailed(const std::string& why) {
    joinState = JoinState::Failed;
    joinStatus = why;
    connection.close();
}

void NetGuest::tick() {
    if (joinState != JoinState::Connecting) {
        return;
    }
    connectTicks += 1;
    if (connectTicks >= CONNECT_TIMEOUT_TICKS) {
        connectFinished(NET_ERROR_TIMED_OUT);
    }
}

void NetGuest::send(uint32_t kind) {
    if (!sendKind(connection, NetSide::Guest, kind, sendBuffer.data(), SEND_BUFFER_SIZE)) {
        loseHost();
    }
}

void NetGuest::onNetEvent(WindowHandle, uintptr_t wParam, intptr_t lParam) {
    const NetEvent e = decodeNetEvent(wParam, lParam);

    if (e.event == NET_FD_CONNECT) {
        // Only the outcome of the connect under way counts; a late one after a time-out has
        // no socket left to name.
        if (joinState == JoinState::Connecting && connection.isOpen() &&
            e.socket == connection.handle) {
            connectFinished(e.error);
        }
        return;
    }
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
    if (!takeIntoRace(fromHost, bytes, count, NetSide::Guest)) {
        loseHost();
    }
}

void NetGuest::loseHost() {
    connection.close();
    fromHost.clear();
    clearRival();
}

void NetGuest::close() {
    connection.close();
    joinState = JoinState::Idle;
    joinStatus.clear();
}
