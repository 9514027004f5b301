/*
 * Ties the network to the running game. Outgoing messages take their values from race and
 * menuScreen through gameSendValues; incoming bytes are framed, and each message goes to hearRival
 * with the pointers from gameReceiveTargets. sendToPeer picks the side by mainWindow.netRole. A
 * lost connection comes back to the caller as false, while other receive errors go to
 * reportSocketError, which may end the program.
 */
#include "net/NetPeer.h"

#include <algorithm>

#include "protocol/NetTrace.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

NetEvent decodeNetEvent(uintptr_t wParam, intptr_t lParam) {
    // The cast keeps the low 32 bits, unsigned, so a sign-extended lParam does no harm and the
    // shift brings in zeros: 0x27460020 gives event 0x20 and error 0x2746, which is 10054.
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
    // Built on the first call and kept, so these objects must stay at their addresses while
    // messages arrive. The entries are positional: their order must follow the members of
    // ReceiveTargets.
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
    // Having nothing to send is no broken connection, so the caller keeps its peer.
    if (total == 0) {
        return true;
    }
    // Before the send: the peer may act on the message before the call returns.
    traceMessage('s', wireCode(sender, kind));
    // Dropped and NoPeer count as true as well: neither leaves a message cut in the stream.
    return sendWholeMessage(connection, buffer, total) != SendOutcome::Lost;
}

namespace {

// Every message enters the race through its door, so that a replay hears what it heard.
void intoRace(void* receiver, const uint8_t* message, int32_t size) {
    // The receiver points at the calling function's own NetSide parameter, so it is valid only
    // until that function returns.
    hearRival(race, *static_cast<NetSide*>(receiver), message, size, gameReceiveTargets());
}

}  // namespace

bool receiveFromPeer(NetSocket& connection, ReceiveState& state, NetSide receiver) {
    const int room = std::min(RECV_CHUNK, RECV_BUFFER_SIZE - state.fill);
    const int n = connection.receiveBytes(state.recvBuffer.data() + state.fill, room);
    if (n < 0) {
        const int code = socketLastError();
        // Tested before connectionLost, which also lists this code and would end the connection
        // here, ahead of its close notification.
        if (code == NET_ERROR_CONNECTION_RESET) {
            // The end arrives as its own close notification.
        } else if (connectionLost(code)) {
            return false;
        } else {
            reportSocketError("recv");
        }
    }
    // A failed receive counts as 0 new bytes, so a negative count never reaches the framing.
    return frameReceived(state, n > 0 ? n : 0, intoRace, &receiver);
}

bool takeIntoRace(ReceiveState& state, const uint8_t* bytes, int32_t count, NetSide receiver) {
    return takeBytes(state, bytes, count, intoRace, &receiver);
}

void welcomeRival() { rivalCame(race); }

void clearRival() { rivalWent(race); }

bool hasNetRole() { return mainWindow.netRole == ROLE_HOST || mainWindow.netRole == ROLE_GUEST; }

void sendToPeer(uint32_t kind) {
    if (mainWindow.netRole == ROLE_HOST) {
        netHost.send(kind);
    } else if (mainWindow.netRole == ROLE_GUEST) {
        netGuest.send(kind);
    }
}
