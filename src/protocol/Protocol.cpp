#include "protocol/Protocol.h"

#include <algorithm>
#include <cstring>

#include "protocol/GameTables.h"
#include "protocol/NetTrace.h"

namespace {

constexpr FieldRange NONE{};
// Any byte: a flag reads as set when it is not 0.
constexpr FieldRange FLAG{Field::Byte, 0, 255};
// A constant whose only meaning is its value: the start is "go" (0) and the leave "gone" (0).
// Any other value, which no program sends, would stall a running race at its start gate or
// bring back a rival that has left, so it is refused.
constexpr FieldRange ZERO{Field::Byte, 0, 0};
// The numbers: what a flyer or a room of either program can hold (protocol/GameTables.h). A
// position is sent from before the start to past the goal, within the course; health is sent as
// 0 and can be below it.
constexpr FieldRange CRAFT{Field::Int, 0, CRAFT_COUNT - 1};
constexpr FieldRange ITEM{Field::Int, ITEM_NONE, ITEM_KIND_COUNT - 1};
constexpr FieldRange MAP{Field::Int, FIRST_MAP, LAST_MAP};
constexpr FieldRange COURSE_X{Field::Int, 0, COURSE_LENGTH};
constexpr FieldRange HEIGHT{Field::Int, TOP_LIMIT_Y, BOTTOM_LIMIT_Y};
constexpr FieldRange HEALTH{Field::Int, LOWEST_HEALTH, std::numeric_limits<int32_t>::max()};

uint8_t flag(bool value) { return value ? 1 : 0; }

using Values = const SendValues&;
using Fields = const FieldValues&;
using Targets = const ReceiveTargets&;

// What each kind carries, read from the sender's game.
FieldValues craftOf(NetSide, Values v) { return {v.craft, 0}; }
// The host's ready is its Start, always 1; the guest's is its toggle.
FieldValues readyOf(NetSide sender, Values v) {
    return {sender == NetSide::Host ? 1 : flag(v.ownReady), 0};
}
FieldValues liftOf(NetSide, Values v) { return {flag(v.liftHeld), 0}; }
FieldValues boostOf(NetSide, Values v) { return {flag(v.boosting), 0}; }
FieldValues crashOf(NetSide, Values v) { return {flag(v.crashed), 0}; }
FieldValues itemOf(NetSide, Values v) { return {v.usedItemKind, 1}; }
FieldValues mapOf(NetSide, Values v) { return {v.map, 0}; }
FieldValues positionOf(NetSide, Values v) { return {v.courseX, v.height}; }
FieldValues zero(NetSide, Values) { return {0, 0}; }
FieldValues one(NetSide, Values) { return {1, 0}; }

// What the receiver does with each kind.
void takeCraft(NetSide, Fields f, Targets t) {
    *t.rivalCraft = f[0];
    *t.rivalCraftKnown = true;
}
void takeReady(NetSide, Fields f, Targets t) { *t.rivalReady = f[0] != 0; }
void takeLift(NetSide, Fields f, Targets t) { *t.rivalLiftHeld = f[0] != 0; }
void takeBoost(NetSide, Fields f, Targets t) { *t.rivalBoosting = f[0] != 0; }
void takeCrash(NetSide, Fields f, Targets t) { *t.rivalCrashed = f[0] != 0; }
// Its content, 0, lets the race run.
void takeStart(NetSide, Fields f, Targets t) { *t.waitingForPeer = f[0] != 0; }
void takeItem(NetSide, Fields f, Targets t) {
    *t.rivalItemKind = f[0];
    *t.rivalItemPending = f[1] != 0;
}
void takeOut(NetSide, Fields f, Targets t) { *t.rivalOut = f[0] != 0; }
// The peer is gone, and with it its ready state and its craft.
void takeLeave(NetSide, Fields f, Targets t) {
    *t.rivalConnected = f[0] != 0;
    *t.rivalReady = false;
    *t.rivalCraft = 0;
    *t.rivalCraftKnown = false;
}
// The receiver's own flyer leaves the race.
void takeYouOut(NetSide, Fields f, Targets t) {
    *t.localOut = f[0] != 0;
    if (f[0] != 0) *t.peerAtGoal = true;
}
void takeHealth(NetSide, Fields f, Targets t) { *t.rivalHealth = f[0]; }
void takeMap(NetSide receiver, Fields f, Targets t) {
    if (receiver == NetSide::Guest) *t.chosenMap = f[0];
}
void takePosition(NetSide receiver, Fields f, Targets t) {
    *t.rivalX = f[0];
    // The guest draws the host's replica at its own computed height.
    if (receiver == NetSide::Host) *t.rivalY = f[1];
}

// One row per kind, in kind order. Kinds 8 and 9 swap their codes on purpose: every program
// this one meets uses these numbers. The guest never sends a map.
const std::array<MessageRow, MSG_KIND_COUNT> MESSAGE_TABLE = {{
    // host, guest, payload,        sender puts in, receiver does
    {1, 16, {CRAFT, NONE}, craftOf, takeCraft},              // MSG_CRAFT
    {2, 17, {FLAG, NONE}, readyOf, takeReady},               // MSG_READY
    {3, 18, {FLAG, NONE}, liftOf, takeLift},                 // MSG_LIFT
    {4, 19, {FLAG, NONE}, boostOf, takeBoost},               // MSG_BOOST
    {5, 20, {FLAG, NONE}, crashOf, takeCrash},               // MSG_CRASH
    {6, 21, {ZERO, NONE}, zero, takeStart},                  // MSG_START
    {7, 22, {ITEM, FLAG}, itemOf, takeItem},                 // MSG_ITEM
    {8, 23, {FLAG, NONE}, one, takeOut},                     // MSG_OUT
    {10, 25, {ZERO, NONE}, zero, takeLeave},                 // MSG_LEAVE
    {9, 24, {FLAG, NONE}, one, takeYouOut},                  // MSG_YOU_OUT
    {11, 26, {HEALTH, NONE}, zero, takeHealth},              // MSG_HEALTH
    {12, NO_CODE, {MAP, NONE}, mapOf, takeMap},              // MSG_MAP
    {13, 28, {COURSE_X, HEIGHT}, positionOf, takePosition},  // MSG_POSITION
}};

int32_t fieldBytes(Field field) {
    switch (field) {
        case Field::Byte:
            return 1;
        case Field::Int:
            return 4;
        case Field::None:
            break;
    }
    return 0;
}

// Reads the row's fields in order; false when the payload is too short or a field is out of
// its range.
bool readFields(const MessageRow& row, Packet& packet, FieldValues& values) {
    for (int32_t i = 0; i < MAX_FIELDS; ++i) {
        const FieldRange& spec = row.fields[i];
        switch (spec.type) {
            case Field::Byte: {
                uint8_t value = 0;
                if (!packet.getByte(value)) return false;
                values[i] = value;
                break;
            }
            case Field::Int:
                if (!packet.getInt(values[i])) return false;
                break;
            case Field::None:
                continue;
        }
        if (values[i] < spec.low || values[i] > spec.high) return false;
    }
    return true;
}

bool frameMessages(ReceiveState& state, MessageSink sink, void* context) {
    while (state.fill - state.parseOffset >= MESSAGE_HEADER_SIZE) {
        Packet packet;
        uint8_t* message = state.recvBuffer.data() + state.parseOffset;
        packet.begin(message, state.fill - state.parseOffset);
        const int32_t total = packet.readHeader(state.header.code, state.header.length);
        if (state.header.length < 0) {
            return false;
        }
        if (total > state.fill - state.parseOffset) {
            break;
        }
        sink(context, message, total);
        traceMessage('r', state.header.code);
        state.parseOffset += total;
    }
    return true;
}

struct TargetsSink {
    NetSide receiver;
    const ReceiveTargets* game;
};

void actOnTargets(void* context, const uint8_t* message, int32_t size) {
    const auto* sink = static_cast<const TargetsSink*>(context);
    actOnWholeMessage(sink->receiver, message, size, *sink->game);
}

// Below the threshold nothing moves: offsets keep growing from receive to receive.
void compactReceived(ReceiveState& state) {
    if (state.fill <= RECV_COMPACT_THRESHOLD) {
        return;
    }
    if (state.parseOffset == state.fill) {
        state.fill = 0;
        state.parseOffset = 0;
        return;
    }
    std::memmove(state.recvBuffer.data(), state.recvBuffer.data() + state.parseOffset,
                 static_cast<size_t>(state.fill - state.parseOffset));
    state.fill -= state.parseOffset;
    state.parseOffset = 0;
}

}  // namespace

const MessageRow* messageRow(uint32_t kind) {
    return kind < MSG_KIND_COUNT ? &MESSAGE_TABLE[kind] : nullptr;
}

int16_t wireCode(NetSide sender, uint32_t kind) {
    const MessageRow* row = messageRow(kind);
    if (row == nullptr) {
        return NO_CODE;
    }
    return sender == NetSide::Host ? row->hostCode : row->guestCode;
}

int32_t kindOfCode(NetSide sender, int16_t code) {
    if (code == NO_CODE) {
        return -1;
    }
    for (uint32_t kind = 0; kind < MSG_KIND_COUNT; ++kind) {
        if (wireCode(sender, kind) == code) {
            return static_cast<int32_t>(kind);
        }
    }
    return -1;
}

int32_t payloadBytes(uint32_t kind) {
    const MessageRow* row = messageRow(kind);
    if (row == nullptr) {
        return 0;
    }
    int32_t total = 0;
    for (const FieldRange& field : row->fields) {
        total += fieldBytes(field.type);
    }
    return total;
}

int32_t encodeMessage(uint8_t* at, int32_t size, NetSide sender, uint32_t kind,
                      const SendValues& game) {
    const int16_t code = wireCode(sender, kind);
    if (code == NO_CODE) {
        return 0;
    }
    const MessageRow& row = MESSAGE_TABLE[kind];
    const FieldValues values = row.contents(sender, game);
    Packet packet;
    packet.begin(at, size);
    for (int32_t i = 0; i < MAX_FIELDS; ++i) {
        switch (row.fields[i].type) {
            case Field::Byte:
                packet.putByte(static_cast<uint8_t>(values[i]));
                break;
            case Field::Int:
                packet.putInt(values[i]);
                break;
            case Field::None:
                break;
        }
    }
    const int32_t total = packet.finish(code);
    return packet.overrun ? 0 : total;
}

void actOnMessage(NetSide receiver, int16_t code, Packet& packet, const ReceiveTargets& game) {
    const int32_t kind = kindOfCode(otherSide(receiver), code);
    if (kind < 0) {
        return;
    }
    const MessageRow& row = MESSAGE_TABLE[static_cast<uint32_t>(kind)];
    FieldValues fields{};
    if (!readFields(row, packet, fields)) {
        return;
    }
    row.act(receiver, fields, game);
}

int32_t checkedKind(NetSide sender, const uint8_t* message, int32_t size) {
    if (size < MESSAGE_HEADER_SIZE) return -1;
    Packet packet;
    // Only read through: the cursor's gets never write.
    packet.begin(const_cast<uint8_t*>(message), size);
    int16_t code = 0;
    int16_t length = 0;
    const int32_t total = packet.readHeader(code, length);
    const int32_t kind = kindOfCode(sender, code);
    if (kind < 0 || total != size || length != payloadBytes(static_cast<uint32_t>(kind))) {
        return -1;
    }
    FieldValues fields{};
    return readFields(MESSAGE_TABLE[static_cast<uint32_t>(kind)], packet, fields) ? kind : -1;
}

void actOnWholeMessage(NetSide receiver, const uint8_t* message, int32_t size,
                       const ReceiveTargets& game) {
    Packet packet;
    // Only read through: the cursor's gets never write.
    packet.begin(const_cast<uint8_t*>(message), size);
    int16_t code = 0;
    int16_t length = 0;
    packet.readHeader(code, length);
    actOnMessage(receiver, code, packet, game);
}

bool frameReceived(ReceiveState& state, int32_t count, MessageSink sink, void* context) {
    state.fill += count;
    if (!frameMessages(state, sink, context)) {
        return false;
    }
    compactReceived(state);
    return true;
}

bool frameReceived(ReceiveState& state, int32_t count, NetSide receiver,
                   const ReceiveTargets& game) {
    TargetsSink sink{receiver, &game};
    return frameReceived(state, count, actOnTargets, &sink);
}

bool takeBytes(ReceiveState& state, const uint8_t* bytes, int32_t count, MessageSink sink,
               void* context) {
    int32_t taken = 0;
    while (taken < count) {
        const int32_t chunk = std::min({RECV_CHUNK, count - taken, RECV_BUFFER_SIZE - state.fill});
        if (chunk <= 0) {
            break;
        }
        std::copy(bytes + taken, bytes + taken + chunk, state.recvBuffer.begin() + state.fill);
        taken += chunk;
        if (!frameReceived(state, chunk, sink, context)) {
            return false;
        }
    }
    return true;
}

bool takeBytes(ReceiveState& state, const uint8_t* bytes, int32_t count, NetSide receiver,
               const ReceiveTargets& game) {
    TargetsSink sink{receiver, &game};
    return takeBytes(state, bytes, count, actOnTargets, &sink);
}
