/*
 * Turns message kinds into wire bytes and back, with MESSAGE_TABLE as the one source of codes and
 * layouts. To send, currentFieldValues reads the game and encodeMessage writes the bytes. On
 * receipt, frameMessages walks the buffer, and actOnMessage finds the kind, checks the length,
 * reads the fields and runs the entry of RECEIVE_ACTIONS that changes race or menuScreen. The
 * caller keeps buffer, fill and parseOffset between receives, because a message may arrive in
 * pieces; compactReceived makes room again.
 */
#include "net/Protocol.h"

#include <cstring>

#include "net/NetSocket.h"
#include "shell/Globals.h"

namespace {

// Kinds are unsigned, so a negative number passed in becomes a huge one and gets nullptr too.
const MessageLayout* layoutOf(uint32_t kind) {
    return kind < MSG_KIND_COUNT ? &MESSAGE_TABLE[kind] : nullptr;
}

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

uint8_t flag(bool value) { return value ? 1 : 0; }

// The receive table: what a message of each kind does to the receiving program.
using MessageAction = void (*)(NetSide receiver, const FieldValues& fields);

// Indexed by kind, so the order must match MESSAGE_TABLE. Too few entries would still compile and
// leave null pointers at the end.
constexpr std::array<MessageAction, MSG_KIND_COUNT> RECEIVE_ACTIONS = {{
    [](NetSide, const FieldValues& f) { race.rivalFlyer().setCraft(f[0]); },
    [](NetSide, const FieldValues& f) { race.rivalFlyer().setReady(f[0] != 0); },
    [](NetSide, const FieldValues& f) { race.rivalLiftHeld = f[0] != 0; },
    [](NetSide, const FieldValues& f) { race.rivalBoosting = f[0] != 0; },
    [](NetSide, const FieldValues& f) { race.rivalCrashed = f[0] != 0; },
    [](NetSide, const FieldValues& f) { race.waitingForPeer = f[0] != 0; },
    [](NetSide, const FieldValues& f) {
        Flyer& rival = race.rivalFlyer();
        rival.pendingItemKind = f[0];
        rival.itemPending = f[1] != 0;
    },
    [](NetSide, const FieldValues& f) { race.rivalFlyer().outOfRace = f[0] != 0; },
    [](NetSide, const FieldValues& f) { race.rivalFlyer().setConnected(f[0] != 0); },
    [](NetSide, const FieldValues& f) { race.localFlyer().outOfRace = f[0] != 0; },
    [](NetSide, const FieldValues& f) { race.rivalFlyer().health = f[0]; },
    [](NetSide receiver, const FieldValues& f) {
        // The map is the host's choice. The guest has no code for it, so with the present table a
        // host does not get this far.
        if (receiver == NetSide::Guest) {
            menuScreen.setChosenMap(f[0]);
        }
    },
    [](NetSide receiver, const FieldValues& f) {
        Flyer& rival = race.rivalFlyer();
        rival.setPositionX(f[0]);
        // The guest draws the host's replica at its own computed height.
        if (receiver == NetSide::Host) {
            rival.setPositionY(f[1]);
        }
    },
}};

}  // namespace

int16_t wireCode(NetSide sender, uint32_t kind) {
    const MessageLayout* layout = layoutOf(kind);
    if (layout == nullptr) {
        return NO_CODE;
    }
    return sender == NetSide::Host ? layout->hostCode : layout->guestCode;
}

int32_t kindOfCode(NetSide sender, int16_t code) {
    // Must come before the search: the guest's map entry holds NO_CODE, so a code of 0 from a
    // guest would otherwise match MSG_MAP.
    if (code == NO_CODE) {
        return -1;
    }
    // The code depends on the direction and is not simply the kind plus one: from the host, 10 is
    // kind 8 and 9 is kind 9. Code 27 from a guest matches no entry and gives -1.
    for (uint32_t kind = 0; kind < MSG_KIND_COUNT; ++kind) {
        if (wireCode(sender, kind) == code) {
            return static_cast<int32_t>(kind);
        }
    }
    return -1;
}

int32_t payloadBytes(uint32_t kind) {
    const MessageLayout* layout = layoutOf(kind);
    if (layout == nullptr) {
        return 0;
    }
    int32_t total = 0;
    // An item adds up to 4 + 1 = 5 bytes, a position to 4 + 4 = 8. The header is not counted.
    for (Field field : layout->fields) {
        total += fieldBytes(field);
    }
    return total;
}

// The buffer must have room for header and payload, which is at most 12 bytes with the present
// table (a position).
int32_t encodeMessage(uint8_t* at, NetSide sender, uint32_t kind, const FieldValues& values) {
    const int16_t code = wireCode(sender, kind);
    if (code == NO_CODE) {
        return 0;
    }
    Packet packet;
    packet.begin(at);
    for (int32_t i = 0; i < MAX_FIELDS; ++i) {
        switch (MESSAGE_TABLE[kind].fields[i]) {
            case Field::Byte:
                // Only the low 8 bits travel, so a value of 256 would arrive as 0.
                packet.putByte(static_cast<uint8_t>(values[i]));
                break;
            case Field::Int:
                packet.putInt(values[i]);
                break;
            case Field::None:
                break;
        }
    }
    return packet.finish(code);
}

// The values follow the order of the kind's fields in MESSAGE_TABLE. Where a kind has one field,
// the second value is a filler that encodeMessage skips.
FieldValues currentFieldValues(NetSide sender, uint32_t kind) {
    Flyer& local = race.localFlyer();
    switch (kind) {
        case MSG_CRAFT:
            return {menuScreen.chosenCraftValue(), 0};
        case MSG_READY:
            // The host's ready is its Start, always 1; the guest's is its toggle.
            return {sender == NetSide::Host ? 1 : flag(menuScreen.ownReady), 0};
        case MSG_LIFT:
            return {flag(race.liftHeld), 0};
        case MSG_BOOST:
            return {flag(local.isBoosting()), 0};
        case MSG_CRASH:
            return {flag(race.hitRecently), 0};
        // The 0 clears waitingForPeer at the receiver.
        case MSG_START:
            return {0, 0};
        case MSG_ITEM:
            return {local.usedItemKindValue(), 1};
        case MSG_OUT:
            return {1, 0};
        // Arrives as setConnected(false) on the peer's rival flyer.
        case MSG_LEAVE:
            return {0, 0};
        // Differs from MSG_OUT in whom it names: MSG_OUT marks the sender as out of the race, this
        // one the receiver.
        case MSG_YOU_OUT:
            return {1, 0};
        case MSG_HEALTH:
            return {0, 0};
        case MSG_MAP:
            return {menuScreen.chosenMap(), 0};
        case MSG_POSITION:
            return {race.localCourseX(), local.positionYValue()};
        default:
            return {0, 0};
    }
}

void actOnMessage(NetSide receiver, int16_t code, int16_t length, Packet& packet) {
    // The code is looked up in the other side's column, since a host reads what a guest sent and
    // the reverse.
    const int32_t kind = kindOfCode(otherSide(receiver), code);
    // Checked before any field is read, because the getters do not test for the end. A longer
    // payload is accepted: its extra bytes go unread, and frameMessages steps over them by the
    // header's length.
    if (kind < 0 || length < payloadBytes(static_cast<uint32_t>(kind))) {
        return;
    }
    FieldValues fields{};
    for (int32_t i = 0; i < MAX_FIELDS; ++i) {
        switch (MESSAGE_TABLE[kind].fields[i]) {
            case Field::Byte: {
                uint8_t value = 0;
                packet.getByte(value);
                fields[i] = value;
                break;
            }
            case Field::Int:
                packet.getInt(fields[i]);
                break;
            case Field::None:
                break;
        }
    }
    RECEIVE_ACTIONS[kind](receiver, fields);
}

bool frameMessages(NetSide receiver, uint8_t* buffer, int32_t& fill, int32_t& parseOffset,
                   MessageHeader& header) {
    // With 20 bytes held, an item of 9 is acted on and parseOffset becomes 9. A position of 12
    // does not fit in the remaining 11, so it stays in place until more bytes come.
    while (fill - parseOffset >= MESSAGE_HEADER_SIZE) {
        Packet packet;
        packet.begin(buffer + parseOffset);
        const int32_t total = packet.readHeader(header.code, header.length);
        // Has to come before total is used: a length of -4 gives a total of 0, and the loop would
        // stay on the same header for good.
        if (header.length < 0) {
            return false;
        }
        if (total > fill - parseOffset) {
            break;
        }
        actOnMessage(receiver, header.code, header.length, packet);
        parseOffset += total;
    }
    return true;
}

void compactReceived(uint8_t* buffer, int32_t& fill, int32_t& parseOffset) {
    // Below the threshold the bytes stay where they are, which saves a copy on each small receive.
    if (fill <= RECV_COMPACT_THRESHOLD) {
        return;
    }
    // Everything has been read, so resetting both offsets is enough and nothing needs moving.
    if (parseOffset == fill) {
        fill = 0;
        parseOffset = 0;
        return;
    }
    // The two ranges can overlap, which memmove allows and memcpy does not. With fill 100 and
    // parseOffset 90, the last 10 bytes go to the front, fill becomes 10 and parseOffset 0.
    std::memmove(buffer, buffer + parseOffset, static_cast<size_t>(fill - parseOffset));
    fill -= parseOffset;
    parseOffset = 0;
}
