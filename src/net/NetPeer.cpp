#include "net/NetPeer.h"

#include <algorithm>

#include "protocol/NetTrace.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

NetEvent decodeNetEvent(uintptr_t wParam, intptr_t lParam) {
    const uint32_t bits = static_cast<uint32_t>(lParam);
    return {static_cast<SocketHandle>(wParam), static_cast<uint16_t>(bits & 0xFFFF),
            static_cast<int>(bits >> 16)};
}

void startSocketLibrary(bool& started) {
    if (socketLibraryStart() != 0) {
        reportSocketError("WSAStartup");
    }
    started = true;
}

void stopSocketLibrary(bool started) {
    if (started && socketLibraryStop() == -1) {
        reportSocketError("WSACleanup");
    }
}

SendValues gameSendValues() {
    SendValues values = race.sendValues();
    values.craft = menuScreen.chosenCraftValue();
    values.ownReady = menuScreen.ownReady;
    values.map = menuScreen.chosenMap();
    return values;
}

const ReceiveTargets& gameReceiveTargets() {
    Flyer& rival = race.rivalFlyer();
    static const ReceiveTargets targets = {
        &rival.announcedCraft,
        &rival.craftKnown,
        &rival.ready,
        &race.rivalLiftHeld,
        &race.rivalBoosting,
        &race.rivalCrashed,
        &race.waitingForPeer,
        &rival.pendingItemKind,
        &rival.itemPending,
        &rival.outOfRace,
        &race.localFlyer().outOfRace,
        &race.peerAtGoal,
        &rival.connected,
        &rival.health,
        &menuScreen.mapNumber,
        &rival.positionX,
        &rival.positionY,
    };
    return targets;
}

bool sendKind(NetSocket& connection, NetSide sender, uint32_t kind, uint8_t* buffer, int32_t size) {
    const int32_t total = encodeMessage(buffer, size, sender, kind, gameSendValues());
    if (total == 0) {
        return true;
    }
    // Before the send: the peer may act on the message before the call returns.
    traceMessage('s', wireCode(sender, kind));
    return sendWholeMessage(connection, buffer, total) != SendOutcome::Lost;
}

namespace {

// Every message enters the race through its door, so that a replay hears what it heard.
void intoRace(void* receiver, const uint8_t* message, int32_t size) {
    hearRival(race, *static_cast<NetSide*>(receiver), message, size, gameReceiveTargets());
}

// The whole messages that the bytes just received complete, noted in the race's journal in the
// order they are acted on, before any of them is.
void journalReceived(const ReceiveState& state, int32_t count) {
    if (!race.journal.open) return;
    int32_t at = state.parseOffset;
    const int32_t end = state.fill + count;
    while (end - at >= MESSAGE_HEADER_SIZE) {
        const uint8_t* message = state.recvBuffer.data() + at;
        const int16_t length =
            static_cast<int16_t>(static_cast<uint16_t>(message[2] | message[3] << 8));
        if (length < 0 || MESSAGE_HEADER_SIZE + length > end - at) return;
        race.journal.noteMessage(race.frameNo, message,
                                 static_cast<size_t>(MESSAGE_HEADER_SIZE + length));
        at += MESSAGE_HEADER_SIZE + length;
    }
}

bool sendsMuted = false;

}  // namespace

void muteSends(bool muted) { sendsMuted = muted; }

bool receiveFromPeer(NetSocket& connection, ReceiveState& state, NetSide receiver) {
    const int room = std::min(RECV_CHUNK, RECV_BUFFER_SIZE - state.fill);
    const int n = connection.receiveBytes(state.recvBuffer.data() + state.fill, room);
    if (n < 0) {
        const int code = socketLastError();
        if (code == NET_ERROR_CONNECTION_RESET) {
            // The end arrives as its own close notification.
        } else if (connectionLost(code)) {
            return false;
        } else {
            reportSocketError("recv");
        }
    }
    if (n > 0) journalReceived(state, n);
    return frameReceived(state, n > 0 ? n : 0, intoRace, &receiver);
}

bool takeIntoRace(ReceiveState& state, const uint8_t* bytes, int32_t count, NetSide receiver) {
    return takeBytes(state, bytes, count, intoRace, &receiver);
}

namespace {

void forgetRivalChoices(Flyer& rival) {
    rival.setReady(false);
    rival.announcedCraft = 0;
    rival.craftKnown = false;
}

}  // namespace

void welcomeRival() {
    Flyer& rival = race.rivalFlyer();
    forgetRivalChoices(rival);
    rival.setConnected(true);
    race.journal.noteRival(race.frameNo, true);
}

void clearRival() {
    Flyer& rival = race.rivalFlyer();
    forgetRivalChoices(rival);
    rival.setConnected(false);
    rival.outOfRace = true;
    race.journal.noteRival(race.frameNo, false);
}

bool hasNetRole() { return mainWindow.netRole == ROLE_HOST || mainWindow.netRole == ROLE_GUEST; }

void sendToPeer(uint32_t kind) {
    if (sendsMuted) return;
    if (mainWindow.netRole == ROLE_HOST) {
        netHost.send(kind);
    } else if (mainWindow.netRole == ROLE_GUEST) {
        netGuest.send(kind);
    }
}
