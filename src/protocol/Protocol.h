#pragma once
// The wire protocol as one table: for each message kind its code in each direction, its payload
// layout with the range each field may take, what the sender puts in and what the receiver does.
// Sending, receiving and the length check before any field is read all go through its row.
// Nothing here reads the game's objects: a message is built from SendValues and acts on the
// fields that ReceiveTargets points at, so the table and the framing run alone (tests, fuzzing).
#include <array>
#include <cstdint>
#include <limits>

#include "protocol/MessageKinds.h"
#include "protocol/Packet.h"

enum class NetSide : uint8_t { Host, Guest };

enum class Field : uint8_t { None, Byte, Int };

constexpr int16_t NO_CODE = 0;
constexpr int32_t MAX_FIELDS = 2;

using FieldValues = std::array<int32_t, MAX_FIELDS>;

// What this program's messages carry, read from the game at the moment of sending.
struct SendValues {
    int32_t craft = 0;
    bool ownReady = false;
    bool liftHeld = false;
    bool boosting = false;
    bool crashed = false;
    int32_t usedItemKind = 0;
    int32_t map = 0;
    int32_t courseX = 0;
    int32_t height = 0;
};

// The game's fields that received messages write. Every pointer is set.
struct ReceiveTargets {
    int32_t* rivalCraft;
    bool* rivalCraftKnown;
    bool* rivalReady;
    bool* rivalLiftHeld;
    bool* rivalBoosting;
    bool* rivalCrashed;
    bool* waitingForPeer;
    int32_t* rivalItemKind;
    bool* rivalItemPending;
    bool* rivalOut;
    bool* localOut;
    // Set by the peer's goal message (MSG_YOU_OUT) alone: the race tells a goal from a death.
    bool* peerAtGoal;
    bool* rivalConnected;
    int32_t* rivalHealth;
    int32_t* chosenMap;
    int32_t* rivalX;
    int32_t* rivalY;
};

// One field of a payload and the values a receiver accepts in it; a message with a field
// outside its range is skipped whole.
struct FieldRange {
    Field type = Field::None;
    int32_t low = 0;
    int32_t high = 0;
};

struct MessageRow {
    int16_t hostCode;
    int16_t guestCode;
    std::array<FieldRange, MAX_FIELDS> fields;
    // The payload values the sender puts in.
    FieldValues (*contents)(NetSide sender, const SendValues& game);
    // What the receiver does with the fields, read and range-checked.
    void (*act)(NetSide receiver, const FieldValues& fields, const ReceiveTargets& game);
};

// The row of a message kind; null for a number that is no kind.
const MessageRow* messageRow(uint32_t kind);

constexpr NetSide otherSide(NetSide side) {
    return side == NetSide::Host ? NetSide::Guest : NetSide::Host;
}

// The code `sender` puts on the wire for the kind; NO_CODE when it has none.
int16_t wireCode(NetSide sender, uint32_t kind);
// The kind of a code that `sender` uses; -1 for a code it never sends.
int32_t kindOfCode(NetSide sender, int16_t code);
int32_t payloadBytes(uint32_t kind);

// Builds the message at `at` (room for `size` bytes) and returns its total length; 0 when the
// side has no code for the kind or it does not fit, and nothing is sent then.
int32_t encodeMessage(uint8_t* at, int32_t size, NetSide sender, uint32_t kind,
                      const SendValues& game);
// Acts on one received message of the other direction, its header already read from the
// packet. A code the receiver does not act on, a payload shorter than the code's fields, or a
// field out of its range changes nothing.
void actOnMessage(NetSide receiver, int16_t code, Packet& packet, const ReceiveTargets& game);
// The kind of a whole message that `sender` sends, `size` bytes at `message` holding exactly
// the kind's fields, each within its range; -1 for anything else (a stored message read back).
int32_t checkedKind(NetSide sender, const uint8_t* message, int32_t size);
// The same for a whole message, header and payload, `size` bytes at `message`.
void actOnWholeMessage(NetSide receiver, const uint8_t* message, int32_t size,
                       const ReceiveTargets& game);

// One connection's received bytes: appended at fill, read as messages from parseOffset.
constexpr int32_t RECV_BUFFER_SIZE = 101000;
constexpr int32_t RECV_COMPACT_THRESHOLD = 100000;
constexpr int32_t RECV_CHUNK = 1000;

struct ReceiveState {
    void clear() {
        fill = 0;
        parseOffset = 0;
        header = MessageHeader{};
    }

    std::array<uint8_t, RECV_BUFFER_SIZE> recvBuffer{};
    int32_t fill = 0;
    int32_t parseOffset = 0;
    MessageHeader header;
};

// Takes `count` more bytes that a receive has just put at recvBuffer + fill, acts on every
// complete message and compacts. False when a header cannot be framed (negative length): the
// stream is unreadable from there and the connection must end.
bool frameReceived(ReceiveState& state, int32_t count, NetSide receiver,
                   const ReceiveTargets& game);
// The same, handing every complete message whole (header and payload) to `sink` instead.
using MessageSink = void (*)(void* context, const uint8_t* message, int32_t size);
bool frameReceived(ReceiveState& state, int32_t count, MessageSink sink, void* context);
// Copies bytes in, at most RECV_CHUNK at a time, as receives would bring them.
bool takeBytes(ReceiveState& state, const uint8_t* bytes, int32_t count, NetSide receiver,
               const ReceiveTargets& game);
bool takeBytes(ReceiveState& state, const uint8_t* bytes, int32_t count, MessageSink sink,
               void* context);
