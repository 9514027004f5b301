#pragma once
// What the host and the guest do alike: the socket library, reading a socket event, sending one
// message kind and receiving on a connection, with the game's values and fields bound to the
// protocol table.
#include <cstdint>

#include "net/NetSocket.h"
#include "protocol/Protocol.h"

// One WM_NETEVENT: the socket in wParam, the event in the low and the error in the high 16 bits
// of lParam.
struct NetEvent {
    SocketHandle socket;
    uint16_t event;
    int error;
};

NetEvent decodeNetEvent(uintptr_t wParam, intptr_t lParam);

// Started again by every start of a side; stopped once at its destruction if it was started.
void startSocketLibrary(bool& started);
void stopSocketLibrary(bool started);

// What the messages carry, read from the game now.
SendValues gameSendValues();
// The game's fields that received messages write.
const ReceiveTargets& gameReceiveTargets();

// Builds the kind with the sender's code and sends it whole on the connection. False when the
// connection is lost; a kind the sender has no code for sends nothing.
bool sendKind(NetSocket& connection, NetSide sender, uint32_t kind, uint8_t* buffer, int32_t size);
// One receive of at most RECV_CHUNK bytes, then every complete message is acted on. False when
// the connection is lost or its stream cannot be framed. Each message enters the race through
// hearRival (race/RaceDoor.h).
bool receiveFromPeer(NetSocket& connection, ReceiveState& state, NetSide receiver);
// Bytes that came another way (a test's), framed and acted on as a receive's are.
bool takeIntoRace(ReceiveState& state, const uint8_t* bytes, int32_t count, NetSide receiver);

// The network's news of the peer, told to the race through its door (rivalCame, rivalWent).
void welcomeRival();
void clearRival();

// The program plays one side of a two-player game (the shell's netRole is host or guest).
bool hasNetRole();
// Sends the kind to the peer through the side this program plays (the shell's netRole);
// without a role, nothing.
void sendToPeer(uint32_t kind);
