// The message table, the framing and Packet on their own: no game object, window or socket.
// This program links none of the game's globals, so it runs without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "protocol/Protocol.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Where the messages land in these tests.
struct Landing {
    int32_t rivalCraft = 0;
    bool rivalCraftKnown = false;
    bool rivalReady = false;
    bool rivalLiftHeld = false;
    bool rivalBoosting = false;
    bool rivalCrashed = false;
    bool waitingForPeer = true;
    int32_t rivalItemKind = -1;
    bool rivalItemPending = false;
    bool rivalOut = false;
    bool localOut = false;
    bool peerAtGoal = false;
    bool rivalConnected = true;
    int32_t rivalHealth = 3;
    int32_t chosenMap = 2;
    int32_t rivalX = 0;
    int32_t rivalY = 0;

    ReceiveTargets targets() {
        return {&rivalCraft,   &rivalCraftKnown, &rivalReady,     &rivalLiftHeld,    &rivalBoosting,
                &rivalCrashed, &waitingForPeer,  &rivalItemKind,  &rivalItemPending, &rivalOut,
                &localOut,     &peerAtGoal,      &rivalConnected, &rivalHealth,      &chosenMap,
                &rivalX,       &rivalY};
    }
    bool operator==(const Landing& o) const {
        return rivalCraft == o.rivalCraft && rivalCraftKnown == o.rivalCraftKnown &&
               rivalReady == o.rivalReady && rivalLiftHeld == o.rivalLiftHeld &&
               rivalBoosting == o.rivalBoosting && rivalCrashed == o.rivalCrashed &&
               waitingForPeer == o.waitingForPeer && rivalItemKind == o.rivalItemKind &&
               rivalItemPending == o.rivalItemPending && rivalOut == o.rivalOut &&
               localOut == o.localOut && peerAtGoal == o.peerAtGoal &&
               rivalConnected == o.rivalConnected && rivalHealth == o.rivalHealth &&
               chosenMap == o.chosenMap && rivalX == o.rivalX && rivalY == o.rivalY;
    }
};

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
    sent.courseX = -123456;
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
        EXPECT_EQ(got.rivalX, -123456);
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
