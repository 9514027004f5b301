// The message table, the framing and Packet on their own: no game object, window or socket.
// This program links none of the game's globals, so it runs without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "ReceiveLanding.h"
#include "protocol/GameTables.h"
#include "protocol/Protocol.h"

namespace {

using Bytes = std::vector<uint8_t>;

using Landing = ReceiveLanding;

Bytes message(int16_t code, const Bytes& payload) {
    const uint16_t bits = static_cast<uint16_t>(code);
    const size_t length = payload.size();
    Bytes m(4 + length);
    m[0] = static_cast<uint8_t>(bits);
    m[1] = static_cast<uint8_t>(bits >> 8);
    m[2] = static_cast<uint8_t>(length);
    m[3] = static_cast<uint8_t>(length >> 8);
    std::copy(payload.begin(), payload.end(), m.begin() + 4);
    return m;
}

Bytes concatBytes(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Peer {
    ReceiveState state;
    Landing landing;
    bool take(NetSide receiver, const Bytes& bytes) {
        ReceiveTargets targets = landing.targets();
        return takeBytes(state, bytes.data(), static_cast<int32_t>(bytes.size()), receiver,
                         targets);
    }
};

// Every kind built by one side from the game's values reaches the other side's fields.
TEST(MessageTable, EveryKindRoundTripsFromEachSide) {
    SendValues sent;
    sent.craft = 2;
    sent.ownReady = true;
    sent.liftHeld = true;
    sent.boosting = true;
    sent.crashed = true;
    sent.usedItemKind = 4;
    sent.map = 3;
    sent.courseX = 29500;  // past the goal
    sent.height = 250;
    for (NetSide sender : {NetSide::Host, NetSide::Guest}) {
        Peer peer;
        uint8_t buffer[64];
        for (uint32_t kind = 0; kind < MSG_KIND_COUNT; ++kind) {
            if (kind == MSG_LEAVE || kind == MSG_START) continue;  // checked apart below
            const int32_t total = encodeMessage(buffer, sizeof buffer, sender, kind, sent);
            EXPECT_EQ(total == 0, sender == NetSide::Guest && kind == MSG_MAP) << kind;
            EXPECT_EQ(total, total == 0 ? 0 : MESSAGE_HEADER_SIZE + payloadBytes(kind));
            EXPECT_TRUE(peer.take(otherSide(sender), Bytes(buffer, buffer + total)));
        }
        const Landing& got = peer.landing;
        const bool fromHost = sender == NetSide::Host;
        EXPECT_EQ(got.rivalCraft, 2);
        EXPECT_TRUE(got.rivalCraftKnown);
        EXPECT_TRUE(got.rivalReady);
        EXPECT_TRUE(got.rivalLiftHeld);
        EXPECT_TRUE(got.rivalBoosting);
        EXPECT_TRUE(got.rivalCrashed);
        EXPECT_EQ(got.rivalItemKind, 4);
        EXPECT_TRUE(got.rivalItemPending);
        EXPECT_TRUE(got.rivalOut);
        EXPECT_TRUE(got.localOut);
        EXPECT_TRUE(got.peerAtGoal);
        EXPECT_EQ(got.rivalHealth, 0);
        EXPECT_EQ(got.chosenMap, fromHost ? 3 : 2) << "only the host sends a map";
        EXPECT_EQ(got.rivalX, 29500);
        EXPECT_EQ(got.rivalY, fromHost ? 0 : 250) << "only the host stores the height";
        EXPECT_EQ(peer.state.parseOffset, peer.state.fill);
    }
}

// A death (health, then out) and a goal (out, health, you-out) differ only by the last message:
// the race decides its result on it.
TEST(MessageTable, OnlyTheGoalsLastMessageTellsAGoal) {
    struct Case {
        const char* name;
        NetSide receiver;
        std::vector<Bytes> stream;
        bool atGoal;
    };
    const Case cases[] = {
        {"host's death", NetSide::Guest, {message(11, {0, 0, 0, 0}), message(8, {1})}, false},
        {"guest's death", NetSide::Host, {message(26, {0, 0, 0, 0}), message(23, {1})}, false},
        {"host's goal",
         NetSide::Guest,
         {message(8, {1}), message(11, {0, 0, 0, 0}), message(9, {1})},
         true},
        {"guest's goal",
         NetSide::Host,
         {message(23, {1}), message(26, {0, 0, 0, 0}), message(24, {1})},
         true},
        {"a you-out of 0", NetSide::Host, {message(24, {0})}, false},
    };
    for (const Case& c : cases) {
        Peer peer;
        for (const Bytes& bytes : c.stream) EXPECT_TRUE(peer.take(c.receiver, bytes)) << c.name;
        EXPECT_EQ(peer.landing.peerAtGoal, c.atGoal) << c.name;
    }
}

TEST(MessageTable, StartAndLeaveActOnlyOnTheirOneValue) {
    struct Case {
        const char* name;
        int16_t code;
        uint8_t value;
        bool acted;
    };
    const Case cases[] = {
        {"start 0", 6, 0, true},  {"start 1", 6, 1, false},  {"start 255", 21, 255, false},
        {"leave 0", 25, 0, true}, {"leave 1", 10, 1, false}, {"leave 7", 25, 7, false},
    };
    for (const Case& c : cases) {
        Peer peer;
        const NetSide receiver = c.code < 16 ? NetSide::Guest : NetSide::Host;
        EXPECT_TRUE(peer.take(receiver, message(c.code, {c.value})));
        Landing expected;
        if (c.acted && (c.code == 6 || c.code == 21)) expected.waitingForPeer = false;
        if (c.acted && (c.code == 10 || c.code == 25)) expected.rivalConnected = false;
        EXPECT_TRUE(peer.landing == expected) << c.name;
        EXPECT_EQ(peer.state.parseOffset, 5) << c.name << ": consumed either way";
    }
}

Bytes ints(std::initializer_list<int32_t> values) {
    Bytes out;
    for (int32_t v : values) {
        const uint32_t bits = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    return out;
}

// Each number field at its limits, one past them, and the extremes a peer that keeps to the
// rules may send: a field out of its range refuses the whole message (nothing lands, the message
// is consumed); every value a rule-keeping peer sends lands.
TEST(MessageTable, NumberFieldsTakeTheirRangeAndNothingElse) {
    struct Case {
        const char* name;
        uint32_t kind;
        Bytes payload;
        bool lands;
    };
    const Bytes one{1};
    const Case cases[] = {
        {"craft 0", MSG_CRAFT, ints({0}), true},
        {"craft 2, the last", MSG_CRAFT, ints({CRAFT_COUNT - 1}), true},
        {"craft -1", MSG_CRAFT, ints({-1}), false},
        {"craft 3", MSG_CRAFT, ints({CRAFT_COUNT}), false},
        {"craft int min", MSG_CRAFT, ints({INT32_MIN}), false},
        {"item none", MSG_ITEM, concatBytes(ints({ITEM_NONE}), one), true},
        {"item 0", MSG_ITEM, concatBytes(ints({0}), one), true},
        {"item 4, the last", MSG_ITEM, concatBytes(ints({ITEM_KIND_COUNT - 1}), one), true},
        {"item -2", MSG_ITEM, concatBytes(ints({-2}), one), false},
        {"item 5", MSG_ITEM, concatBytes(ints({ITEM_KIND_COUNT}), one), false},
        {"map 2", MSG_MAP, ints({FIRST_MAP}), true},
        {"map 3", MSG_MAP, ints({LAST_MAP}), true},
        {"map 1", MSG_MAP, ints({FIRST_MAP - 1}), false},
        {"map 4", MSG_MAP, ints({LAST_MAP + 1}), false},
        {"map int max", MSG_MAP, ints({INT32_MAX}), false},
        // Before the start a flyer is at course x 0 and height 0.
        {"position at the start", MSG_POSITION, ints({0, 0}), true},
        // The last send before the goal: camera at 29000 plus a boost, flyer at the window's
        // middle plus a step.
        {"position past the goal", MSG_POSITION, ints({29000 + 13 + 500 + 13, 250}), true},
        {"position at the course's end", MSG_POSITION, ints({COURSE_LENGTH, BOTTOM_LIMIT_Y}), true},
        {"position x -1", MSG_POSITION, ints({-1, 250}), false},
        {"position x past the course", MSG_POSITION, ints({COURSE_LENGTH + 1, 250}), false},
        {"position y -1", MSG_POSITION, ints({1500, TOP_LIMIT_Y - 1}), false},
        {"position y 501", MSG_POSITION, ints({1500, BOTTOM_LIMIT_Y + 1}), false},
        // Health goes out as 0; a flyer can hold -1 (the goal) down to one life below 0, and
        // any number above.
        {"health 0", MSG_HEALTH, ints({0}), true},
        {"health -1", MSG_HEALTH, ints({-1}), true},
        {"health at its lowest", MSG_HEALTH, ints({LOWEST_HEALTH}), true},
        {"health below its lowest", MSG_HEALTH, ints({LOWEST_HEALTH - 1}), false},
        {"health int max", MSG_HEALTH, ints({INT32_MAX}), true},
    };
    for (const Case& c : cases) {
        for (NetSide sender : {NetSide::Host, NetSide::Guest}) {
            const int16_t code = wireCode(sender, c.kind);
            if (code == NO_CODE) continue;
            SCOPED_TRACE(std::string(c.name) +
                         (sender == NetSide::Host ? " from the host" : " from the guest"));
            Peer peer;
            // Values no case sends, so that any message that lands shows.
            peer.landing.chosenMap = 0;
            peer.landing.rivalX = -99;
            peer.landing.rivalY = -99;
            const Landing before = peer.landing;
            const Bytes m = message(code, c.payload);
            EXPECT_TRUE(peer.take(otherSide(sender), m));
            EXPECT_EQ(peer.state.parseOffset, static_cast<int32_t>(m.size())) << "consumed";
            EXPECT_EQ(!(peer.landing == before), c.lands);
            EXPECT_EQ(checkedKind(sender, m.data(), static_cast<int32_t>(m.size())),
                      c.lands ? static_cast<int32_t>(c.kind) : -1);
        }
    }
}

// What a stored message must be to be read back: the sender's code, exactly its fields.
TEST(MessageTable, CheckedKindWantsTheWholeMessage) {
    const Bytes position = message(13, ints({1500, 250}));
    EXPECT_EQ(checkedKind(NetSide::Host, position.data(), 12), static_cast<int32_t>(MSG_POSITION));
    EXPECT_EQ(checkedKind(NetSide::Guest, position.data(), 12), -1) << "the other side's code";
    EXPECT_EQ(checkedKind(NetSide::Host, position.data(), 11), -1) << "cut short";
    EXPECT_EQ(checkedKind(NetSide::Host, position.data(), 3), -1) << "no whole header";
    const Bytes longer = message(13, concatBytes(ints({1500, 250}), Bytes{0}));
    EXPECT_EQ(checkedKind(NetSide::Host, longer.data(), 13), -1) << "a byte too many";
}

// A peer that leaves takes its ready state and craft with it: the next peer starts without them.
TEST(MessageTable, LeaveForgetsTheRivalsReadyAndCraft) {
    for (NetSide receiver : {NetSide::Host, NetSide::Guest}) {
        Peer peer;
        const int16_t craft = receiver == NetSide::Host ? 16 : 1;
        const int16_t ready = receiver == NetSide::Host ? 17 : 2;
        const int16_t leave = receiver == NetSide::Host ? 25 : 10;
        EXPECT_TRUE(peer.take(receiver, message(craft, {2, 0, 0, 0})));
        EXPECT_TRUE(peer.take(receiver, message(ready, {1})));
        EXPECT_TRUE(peer.landing.rivalCraftKnown);
        EXPECT_TRUE(peer.landing.rivalReady);
        EXPECT_TRUE(peer.take(receiver, message(leave, {0})));
        EXPECT_FALSE(peer.landing.rivalConnected);
        EXPECT_FALSE(peer.landing.rivalReady);
        EXPECT_FALSE(peer.landing.rivalCraftKnown);
        EXPECT_EQ(peer.landing.rivalCraft, 0);
    }
}

TEST(MessageTable, SendBufferTooSmallSendsNothing) {
    uint8_t buffer[16];
    const SendValues values;
    EXPECT_EQ(encodeMessage(buffer, 11, NetSide::Guest, MSG_POSITION, values), 0);
    EXPECT_EQ(encodeMessage(buffer, 12, NetSide::Guest, MSG_POSITION, values), 12);
    EXPECT_EQ(encodeMessage(buffer, 3, NetSide::Host, MSG_READY, values), 0);
    EXPECT_EQ(encodeMessage(buffer, 16, NetSide::Host, MSG_KIND_COUNT, values), 0);
}

TEST(Framing, StreamCutAtEveryByteActsOnceOnEachMessage) {
    const Bytes stream = [] {
        Bytes all;
        for (const Bytes& m : {message(13, {0x10, 0x27, 0, 0, 7, 0, 0, 0}),
                               message(11, {5, 0, 0, 0}), message(7, {2, 0, 0, 0, 1})}) {
            all.insert(all.end(), m.begin(), m.end());
        }
        return all;
    }();
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        Peer peer;
        EXPECT_TRUE(peer.take(NetSide::Guest, Bytes(stream.begin(), stream.begin() + cut)));
        EXPECT_TRUE(peer.take(NetSide::Guest, Bytes(stream.begin() + cut, stream.end())));
        EXPECT_EQ(peer.landing.rivalX, 10000) << "cut " << cut;
        EXPECT_EQ(peer.landing.rivalHealth, 5) << "cut " << cut;
        EXPECT_EQ(peer.landing.rivalItemKind, 2) << "cut " << cut;
        EXPECT_EQ(peer.state.parseOffset, static_cast<int32_t>(stream.size()));
    }
}

TEST(Framing, NegativeLengthIsUnreadableAndShortPayloadIsSkipped) {
    Peer peer;
    // A craft with two bytes of payload: skipped by its length, the health behind it counts.
    EXPECT_TRUE(peer.take(NetSide::Host, message(16, {9, 9})));
    EXPECT_TRUE(peer.take(NetSide::Host, message(26, {4, 0, 0, 0})));
    EXPECT_EQ(peer.landing.rivalCraft, 0);
    EXPECT_EQ(peer.landing.rivalHealth, 4);
    EXPECT_FALSE(peer.take(NetSide::Host, Bytes{0x10, 0x00, 0xFF, 0xFF}));
}

// Reads stop where the buffer or the message ends, whatever the caller asks for.
TEST(Packet, ReadsStopAtTheEndOfTheMessage) {
    // A craft message whose payload is only 2 bytes, with more bytes behind it in the buffer.
    uint8_t buffer[12] = {0x10, 0x00, 0x02, 0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0, 0, 0};
    Packet in;
    in.begin(buffer, sizeof buffer);
    int16_t code = 0;
    int16_t length = 0;
    EXPECT_EQ(in.readHeader(code, length), 6);
    int32_t value = 42;
    EXPECT_FALSE(in.getInt(value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(in.overrun);
    uint8_t byte = 0;
    EXPECT_TRUE(in.getByte(byte));
    EXPECT_EQ(byte, 0xAA);
    EXPECT_TRUE(in.getByte(byte));
    EXPECT_FALSE(in.getByte(byte));
    EXPECT_EQ(in.cursor, buffer + 6);
}

TEST(Packet, HeaderNeedsFourBytesAndWritesNeedRoom) {
    uint8_t buffer[6] = {0x10, 0x00, 0x04, 0x00, 0, 0};
    Packet in;
    in.begin(buffer, 3);
    int16_t code = 1;
    int16_t length = 1;
    in.readHeader(code, length);
    EXPECT_TRUE(in.overrun);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(length, 0);

    // A 4-byte length over a 6-byte buffer: only the 2 bytes there can be read.
    in.begin(buffer, sizeof buffer);
    in.readHeader(code, length);
    int32_t value = 0;
    EXPECT_FALSE(in.getInt(value));

    Packet out;
    out.begin(buffer, sizeof buffer);
    out.putInt(7);
    EXPECT_TRUE(out.overrun);
    EXPECT_EQ(buffer[4], 0) << "nothing of a field that does not fit is written";
    out.overrun = false;
    out.putByte(1);
    out.putByte(2);
    out.putByte(3);
    EXPECT_TRUE(out.overrun);
    EXPECT_EQ(out.finish(0x20), 6);
}

}  // namespace
