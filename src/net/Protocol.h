#pragma once
// The wire protocol as one table: for each message kind its code in each direction and its
// payload layout. Sending, receiving and the length check before any field is read all go
// through it.
#include <array>
#include <cstdint>

#include "net/MessageKinds.h"
#include "net/Packet.h"

enum class NetSide : uint8_t { Host, Guest };

enum class Field : uint8_t { None, Byte, Int };

constexpr int16_t NO_CODE = 0;
constexpr int32_t MAX_FIELDS = 2;

struct MessageLayout {
    int16_t hostCode;
    int16_t guestCode;
    std::array<Field, MAX_FIELDS> fields;
};

// Indexed by message kind. Kinds 8 and 9 swap their codes on purpose: every program this one
// meets uses these numbers. The guest never sends a map.
constexpr std::array<MessageLayout, MSG_KIND_COUNT> MESSAGE_TABLE = {{
    {1, 16, {Field::Int, Field::None}},        // MSG_CRAFT
    {2, 17, {Field::Byte, Field::None}},       // MSG_READY
    {3, 18, {Field::Byte, Field::None}},       // MSG_LIFT
    {4, 19, {Field::Byte, Field::None}},       // MSG_BOOST
    {5, 20, {Field::Byte, Field::None}},       // MSG_CRASH
    {6, 21, {Field::Byte, Field::None}},       // MSG_START
    {7, 22, {Field::Int, Field::Byte}},        // MSG_ITEM
    {8, 23, {Field::Byte, Field::None}},       // MSG_OUT
    {10, 25, {Field::Byte, Field::None}},      // MSG_LEAVE
    {9, 24, {Field::Byte, Field::None}},       // MSG_YOU_OUT
    {11, 26, {Field::Int, Field::None}},       // MSG_HEALTH
    {12, NO_CODE, {Field::Int, Field::None}},  // MSG_MAP
    {13, 28, {Field::Int, Field::Int}},        // MSG_POSITION
}};

using FieldValues = std::array<int32_t, MAX_FIELDS>;

constexpr NetSide otherSide(NetSide side) {
    return side == NetSide::Host ? NetSide::Guest : NetSide::Host;
}

// The code `sender` puts on the wire for the kind; NO_CODE when it has none.
int16_t wireCode(NetSide sender, uint32_t kind);
// The kind of a code that `sender` uses; -1 for a code it never sends.
int32_t kindOfCode(NetSide sender, int16_t code);
int32_t payloadBytes(uint32_t kind);

// Builds the message at `at` and returns its total length; 0 when the side has no code for the
// kind, and nothing is written then.
int32_t encodeMessage(uint8_t* at, NetSide sender, uint32_t kind, const FieldValues& values);
// What the sender puts in, read from the game at this moment.
FieldValues currentFieldValues(NetSide sender, uint32_t kind);
// Acts on one received message of the other direction by the receive table. A code the
// receiver does not act on, or a payload shorter than the code's fields, changes nothing.
void actOnMessage(NetSide receiver, int16_t code, int16_t length, Packet& packet);

// Frames the buffered bytes [parseOffset, fill) into messages and acts on each complete one.
// False when a header cannot be framed (negative length): the stream is unreadable from there.
bool frameMessages(NetSide receiver, uint8_t* buffer, int32_t& fill, int32_t& parseOffset,
                   MessageHeader& header);
// Moves the unread bytes to the start once more than RECV_COMPACT_THRESHOLD are held.
void compactReceived(uint8_t* buffer, int32_t& fill, int32_t& parseOffset);
