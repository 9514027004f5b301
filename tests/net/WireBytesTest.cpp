// The bytes each side puts on the wire, captured from a loopback socket.
#include <gtest/gtest.h>

#include "NetTestPeer.h"
#include "protocol/MessageKinds.h"
#include "protocol/Packet.h"
#include "protocol/Protocol.h"

using namespace nettest;

namespace {

// The body is written first and finish then fills in the 4-byte header, a 16-bit code and a 16-bit
// body length, because the length is not known earlier. Here the body is 4 + 1 + 4 = 9 bytes. The
// code -300 is 0xFED4 in 16 bits, so it starts the buffer as D4 FE.
TEST(Packet, FieldsAreLittleEndianAndRoundTrip) {
    uint8_t buffer[32] = {};
    Packet out;
    out.begin(buffer);
    out.putInt(0x12345678);
    out.putByte(0xAB);
    out.putInt(-2);
    EXPECT_EQ(out.finish(-300), 4 + 9);
    const Bytes expected = {0xD4, 0xFE, 0x09, 0x00, 0x78, 0x56, 0x34,
                            0x12, 0xAB, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(buffer, buffer + 13), expected);

    Packet in;
    in.begin(buffer);
    int16_t code = 0;
    int16_t length = 0;
    // readHeader returns the size of the whole message, 4 + 9 = 13, and leaves the read position
    // at the first body field.
    EXPECT_EQ(in.readHeader(code, length), 13);
    EXPECT_EQ(code, -300);
    EXPECT_EQ(length, 9);
    int32_t first = 0;
    uint8_t middle = 0;
    int32_t last = 0;
    in.getInt(first);
    in.getByte(middle);
    in.getInt(last);
    EXPECT_EQ(first, 0x12345678);
    EXPECT_EQ(middle, 0xAB);
    EXPECT_EQ(last, -2);
}

TEST(Packet, NegativeLengthReadsAsNegative) {
    uint8_t buffer[4] = {0x10, 0x00, 0xFF, 0xFF};
    Packet in;
    in.begin(buffer);
    int16_t code = 0;
    int16_t length = 0;
    // FF FF is -1 as a signed 16-bit length, and the total becomes 4 - 1 = 3, less than the header
    // itself. The value is passed on unchanged, so callers cannot take the result as a count of at
    // least 4.
    EXPECT_EQ(in.readHeader(code, length), 3);
    EXPECT_EQ(code, 16);
    EXPECT_EQ(length, -1);
}

// One message kind with the full bytes expected from each side. The two differ in their code, and
// an empty list means that the side has no such message.
struct WireCase {
    const char* name;
    uint32_t kind;
    Bytes host;   // empty: the host sends nothing
    Bytes guest;  // empty: the guest sends nothing
};

void PrintTo(const WireCase& c, std::ostream* out) { *out << c.name; }

// The game in a state where every field is told apart: craft 2, guest ready, lift held,
// boosting, crashed, item kind 3, map 3, course x 1000 (camera 600 + 400), height 250.
const WireCase WIRE_CASES[] = {
    {"Craft",
     MSG_CRAFT,
     {0x01, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00},
     {0x10, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00}},
    {"Ready", MSG_READY, {0x02, 0x00, 0x01, 0x00, 0x01}, {0x11, 0x00, 0x01, 0x00, 0x01}},
    {"Lift", MSG_LIFT, {0x03, 0x00, 0x01, 0x00, 0x01}, {0x12, 0x00, 0x01, 0x00, 0x01}},
    {"Boost", MSG_BOOST, {0x04, 0x00, 0x01, 0x00, 0x01}, {0x13, 0x00, 0x01, 0x00, 0x01}},
    {"Crash", MSG_CRASH, {0x05, 0x00, 0x01, 0x00, 0x01}, {0x14, 0x00, 0x01, 0x00, 0x01}},
    {"Start", MSG_START, {0x06, 0x00, 0x01, 0x00, 0x00}, {0x15, 0x00, 0x01, 0x00, 0x00}},
    {"Item",
     MSG_ITEM,
     {0x07, 0x00, 0x05, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01},
     {0x16, 0x00, 0x05, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01}},
    {"Out", MSG_OUT, {0x08, 0x00, 0x01, 0x00, 0x01}, {0x17, 0x00, 0x01, 0x00, 0x01}},
    {"Leave", MSG_LEAVE, {0x0A, 0x00, 0x01, 0x00, 0x00}, {0x19, 0x00, 0x01, 0x00, 0x00}},
    {"YouOut", MSG_YOU_OUT, {0x09, 0x00, 0x01, 0x00, 0x01}, {0x18, 0x00, 0x01, 0x00, 0x01}},
    {"Health",
     MSG_HEALTH,
     {0x0B, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},
     {0x1A, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"Map", MSG_MAP, {0x0C, 0x00, 0x04, 0x00, 0x03, 0x00, 0x00, 0x00}, {}},
    {"Position",
     MSG_POSITION,
     {0x0D, 0x00, 0x08, 0x00, 0xE8, 0x03, 0x00, 0x00, 0xFA, 0x00, 0x00, 0x00},
     {0x1C, 0x00, 0x08, 0x00, 0xE8, 0x03, 0x00, 0x00, 0xFA, 0x00, 0x00, 0x00}},
    {"KindPastTheTable", MSG_KIND_COUNT, {}, {}},
    {"HugeKind", 0xFFFFFFFFu, {}, {}},
};

// Each side sends into one end of a loopback pair; the test reads the other end.
class WireBytes : public ::testing::TestWithParam<WireCase> {
protected:
    void SetUp() override {
        // The reset comes first, so that it cannot undo the values set below.
        resetNetState();
        menuScreen.chosenCraft = 2;
        menuScreen.ownReady = true;
        menuScreen.mapNumber = 3;
        race.liftHeld = true;
        race.hitRecently = true;
        // The position sent is the camera plus the flyer's own offset: 600 + 400 = 1000, or 0x3E8,
        // which goes out as E8 03 00 00.
        race.cameraX = 600;
        Flyer& local = race.localFlyer();
        local.boosting = true;
        local.usedItemKind = 3;
        local.positionX = 400;
        local.positionY = 250;
    }
    void TearDown() override {
        closeNetSides();
        // The race object outlives the test, so the flags and the camera are cleared for whichever
        // test runs next.
        race.liftHeld = false;
        race.hitRecently = false;
        race.cameraX = 0;
        race.localFlyer().boosting = false;
    }

    // What one send of the kind puts on the wire, up to a leave message sent after it.
    template <typename Send>
    Bytes capture(LoopbackPair& pair, Send send, uint32_t kind) {
        send(kind);
        // The leave message marks the end, so a kind that sends nothing can be checked by what
        // arrives instead of by silence. It is 5 bytes long: Craft yields 8 + 5 bytes and keeps 8,
        // while HugeKind yields 5 and keeps none.
        send(MSG_LEAVE);
        const Bytes all = pair.farEnd.readAvailable(20);
        EXPECT_GE(all.size(), 5u);
        // The check above does not stop the function, so the cut is limited to what arrived; with
        // 3 bytes read it drops 3 instead of stepping before the start.
        return Bytes(all.begin(), all.end() - std::min<size_t>(5, all.size()));
    }
};

TEST_P(WireBytes, HostSends) {
    LoopbackPair pair;
    // The near end becomes the host's guest connection, so whatever netHost sends can be read at
    // the far end.
    attachHostGuest(pair.nearEnd);
    EXPECT_EQ(capture(
                  pair, [](uint32_t k) { netHost.send(k); }, GetParam().kind),
              GetParam().host);
}

TEST_P(WireBytes, GuestSends) {
    LoopbackPair pair;
    attachGuestConnection(pair.nearEnd);
    EXPECT_EQ(capture(
                  pair, [](uint32_t k) { netGuest.send(k); }, GetParam().kind),
              GetParam().guest);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, WireBytes, ::testing::ValuesIn(WIRE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// TEST_F runs the parameterised fixture once with the same SetUp but without a row, so GetParam
// must not be called here. SetUp made the toggle true; clearing it must turn the body byte into 0.
TEST_F(WireBytes, GuestReadyCarriesItsOwnToggle) {
    LoopbackPair pair;
    attachGuestConnection(pair.nearEnd);
    menuScreen.ownReady = false;
    netGuest.send(MSG_READY);
    EXPECT_EQ(pair.farEnd.readExactly(5), (Bytes{0x11, 0x00, 0x01, 0x00, 0x00}));
}

// With the same cleared toggle as in the guest's test, the host still sends 1: its ready message
// does not read ownReady.
TEST_F(WireBytes, HostReadyIsAlwaysOne) {
    LoopbackPair pair;
    attachHostGuest(pair.nearEnd);
    menuScreen.ownReady = false;
    netHost.send(MSG_READY);
    EXPECT_EQ(pair.farEnd.readExactly(5), (Bytes{0x02, 0x00, 0x01, 0x00, 0x01}));
}

TEST_F(WireBytes, NegativeFieldsKeepTheirBits) {
    LoopbackPair pair;
    attachGuestConnection(pair.nearEnd);
    // -700 + 200 is -500, or 0xFFFFFE0C, sent as 0C FE FF FF; the height of -1 is four FF bytes.
    race.cameraX = -700;
    race.localFlyer().positionX = 200;
    race.localFlyer().positionY = -1;
    netGuest.send(MSG_POSITION);
    EXPECT_EQ(pair.farEnd.readExactly(12),
              (Bytes{0x1C, 0x00, 0x08, 0x00, 0x0C, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(WireBytes, NoPeerSendsNothingAndKeepsGoing) {
    // The race sends at the goal whether or not anyone is there.
    netHost.send(MSG_OUT);
    netGuest.send(MSG_OUT);
    EXPECT_FALSE(netHost.guests[0].isOpen());
    EXPECT_FALSE(netGuest.connection.isOpen());
}

// Receiving turns a code back into a kind, so each code must lead to exactly one. If two kinds of
// a side shared a code, kindOfCode could return just one of them and the other's pass would fail.
// The opposite side must not know the code either, which keeps the directions apart.
TEST(MessageTable, CodesAreUniquePerDirectionAndMapBack) {
    for (NetSide side : {NetSide::Host, NetSide::Guest}) {
        for (uint32_t kind = 0; kind < MSG_KIND_COUNT; ++kind) {
            const int16_t code = wireCode(side, kind);
            // Not every kind goes both ways: Map, for one, is sent by the host alone.
            if (code == NO_CODE) continue;
            EXPECT_EQ(kindOfCode(side, code), static_cast<int32_t>(kind));
            EXPECT_EQ(kindOfCode(otherSide(side), code), -1) << "code " << code;
        }
    }
    // These lie around the codes in use: the host has 1 to 13 and the guest 16 to 28 without 27,
    // the place its Map message would take. The last two try a negative code and the largest
    // 16-bit one, which must give -1 like the rest.
    for (int16_t code : {0, 14, 15, 27, 29, -1, 32767}) {
        EXPECT_EQ(kindOfCode(NetSide::Host, code), -1);
        EXPECT_EQ(kindOfCode(NetSide::Guest, code), -1);
    }
}

}  // namespace
