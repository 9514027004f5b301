// Framing received bytes into messages, on both sides, through the same path a receive takes.
#include <gtest/gtest.h>

#include "NetTestPeer.h"
#include "protocol/Protocol.h"

using namespace nettest;

namespace {

// Fixture that hands bytes straight to either side and judges the result by the race state and by
// the two offsets of the ReceiveState: fill counts the bytes held, parseOffset those already
// consumed. A message is a two-byte code, a two-byte payload length and the payload, low byte
// first, so its size is always 4 plus the payload.
class Framing : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetState();
        // A guest record in use with no socket behind it: bytes arrive through the seam.
        attachHostGuest(NO_SOCKET);
        // Set by hand because no join happens here; the tests on dropped peers and skipped leave
        // codes need a connected rival to see whether the flag falls.
        race.rivalFlyer().connected = true;
        netHost.noticeWindow = nullptr;
    }
    void TearDown() override { closeNetSides(); }

    // One call stands for one receive, so where a test cuts its bytes between calls is where the
    // stream is split. Parsing happens inside the call, and results can be checked as soon as it
    // returns.
    static void hostTakes(const Bytes& bytes) {
        netHost.takeReceivedBytes(bytes.data(), static_cast<int>(bytes.size()));
    }
    static void guestTakes(const Bytes& bytes) {
        netGuest.takeReceivedBytes(bytes.data(), static_cast<int>(bytes.size()));
    }
    static NetSocket& guestRecord() { return netHost.guests[0]; }
    static ReceiveState& fromGuest() { return netHost.fromGuest; }
};

TEST_F(Framing, GoalBurstInOneReceiveActsOnAllThree) {
    // MSG_OUT, MSG_HEALTH and MSG_YOU_OUT from the host: 5 + 8 + 5 bytes.
    const Bytes burst = concat({message(8, {1}), message(11, intPayload({0})), message(9, {1})});
    ASSERT_EQ(burst.size(), 18u);
    guestTakes(burst);
    EXPECT_TRUE(race.rivalFlyer().outOfRace);
    EXPECT_EQ(race.rivalFlyer().health, 0);
    EXPECT_TRUE(race.localFlyer().outOfRace);
    // Consuming a message only advances parseOffset. The 18 bytes stay in the buffer, which is why
    // both offsets end at 18 and not at 0.
    EXPECT_EQ(netGuest.fromHost.parseOffset, 18);
    EXPECT_EQ(netGuest.fromHost.fill, 18);
}

// Every cut from 0 to 37 is tried, so the split falls inside codes, lengths and payloads as well
// as exactly between messages. At cut 0 the first receive is empty, at cut 37 the second one is.
TEST_F(Framing, MessageSplitAtEveryOffsetIsActedOnOnceWhenComplete) {
    const Bytes craft = message(16, intPayload({2}));
    const Bytes item = message(22, concat({intPayload({4}), Bytes{1}}));
    const Bytes position = message(28, intPayload({1234, 77}));
    const Bytes health = message(26, intPayload({9}));
    const Bytes stream = concat({craft, item, position, health});
    // Offsets at which each message is complete: 8, 17, 29 and 37. With a cut at 16, for example,
    // the craft has been acted on while the item still lacks its last byte, so its kind must still
    // be -1.
    const size_t ends[] = {craft.size(), craft.size() + item.size(),
                           craft.size() + item.size() + position.size(), stream.size()};

    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        // Without a fresh reset the values of the previous cut would survive and the checks on
        // incomplete messages would mean nothing.
        resetNetState();
        attachHostGuest(NO_SOCKET);
        hostTakes(Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)));
        Flyer& rival = race.rivalFlyer();
        // The alternatives to the sent values are the reset state: craft 0, item kind -1, position
        // 0 and health 3. A message must leave them untouched until its last byte is in.
        EXPECT_EQ(rival.announcedCraft, cut >= ends[0] ? 2 : 0);
        EXPECT_EQ(rival.pendingItemKind, cut >= ends[1] ? 4 : -1);
        EXPECT_EQ(rival.itemPending, cut >= ends[1]);
        EXPECT_EQ(rival.positionX, cut >= ends[2] ? 1234 : 0);
        EXPECT_EQ(rival.health, cut >= ends[3] ? 9 : 3);

        hostTakes(Bytes(stream.begin() + static_cast<long>(cut), stream.end()));
        EXPECT_EQ(rival.announcedCraft, 2);
        EXPECT_EQ(rival.pendingItemKind, 4);
        EXPECT_EQ(rival.positionX, 1234);
        EXPECT_EQ(rival.positionY, 77);
        EXPECT_EQ(rival.health, 9);
        // Two receives add up to one run of 37 bytes; joining the halves must neither drop nor
        // repeat a byte.
        EXPECT_EQ(fromGuest().parseOffset, static_cast<int32_t>(stream.size()));
        EXPECT_EQ(fromGuest().fill, static_cast<int32_t>(stream.size()));
    }
}

TEST_F(Framing, HeaderAloneWaitsForItsWholePayload) {
    const Bytes position = message(13, intPayload({4321, 99}));
    guestTakes(Bytes(position.begin(), position.begin() + 4));
    // The header is not consumed on its own. parseOffset stays at the start of the message, so the
    // next receive parses the same header again with more bytes behind it.
    EXPECT_EQ(netGuest.fromHost.parseOffset, 0);
    // Stops one byte short: 11 of the 12 bytes are in and the position must still be unchanged.
    for (size_t i = 4; i < position.size() - 1; ++i) {
        guestTakes({position[i]});
        EXPECT_EQ(race.rivalFlyer().positionX, 0) << "after byte " << i;
    }
    guestTakes({position.back()});
    EXPECT_EQ(race.rivalFlyer().positionX, 4321);
    EXPECT_EQ(netGuest.fromHost.parseOffset, 12);
}

TEST_F(Framing, CompactionMovesHalfMessageToTheStart) {
    // 12500 health messages fill exactly 100000 bytes; half a position message goes past it.
    Bytes stream;
    for (int i = 0; i < 12500; ++i) {
        const Bytes m = message(26, intPayload({i}));
        stream.insert(stream.end(), m.begin(), m.end());
    }
    const Bytes position = message(28, intPayload({777, 55}));
    // Six bytes are the header and the first two bytes of the X value, so the part left over is
    // cut in the middle of an integer.
    stream.insert(stream.end(), position.begin(), position.begin() + 6);
    hostTakes(stream);

    // The health messages are all acted on before the leftover moves: the last one carried 12499.
    // Then the 6 unread bytes go to offset 0, which makes parseOffset 0 and fill 6.
    EXPECT_EQ(race.rivalFlyer().health, 12499);
    EXPECT_EQ(fromGuest().parseOffset, 0);
    EXPECT_EQ(fromGuest().fill, 6);
    // The offsets alone could be right with the wrong bytes behind them, so the moved content is
    // compared too.
    EXPECT_EQ(Bytes(fromGuest().recvBuffer.begin(), fromGuest().recvBuffer.begin() + 6),
              Bytes(position.begin(), position.begin() + 6));

    // The second half has to land at offset 6, directly behind the moved bytes, for X and Y to
    // come out right.
    hostTakes(Bytes(position.begin() + 6, position.end()));
    EXPECT_EQ(race.rivalFlyer().positionX, 777);
    EXPECT_EQ(race.rivalFlyer().positionY, 55);
    EXPECT_EQ(fromGuest().fill, 12);
    EXPECT_EQ(fromGuest().parseOffset, 12);
}

// 12501 messages of 8 bytes make 100008, all of them consumed, so compaction has zero bytes to
// move and both offsets return to 0.
TEST_F(Framing, CompactionWithNothingUnreadEmptiesTheBuffer) {
    Bytes stream;
    for (int i = 0; i < 12501; ++i) {
        const Bytes m = message(26, intPayload({i}));
        stream.insert(stream.end(), m.begin(), m.end());
    }
    hostTakes(stream);
    EXPECT_EQ(race.rivalFlyer().health, 12500);
    EXPECT_EQ(fromGuest().fill, 0);
    EXPECT_EQ(fromGuest().parseOffset, 0);
}

TEST_F(Framing, BelowTheThresholdNothingMoves) {
    const Bytes position = message(28, intPayload({5, 6}));
    hostTakes(message(26, intPayload({1})));
    hostTakes(Bytes(position.begin(), position.begin() + 3));
    // The 8 consumed bytes remain in front of the 3 unread ones, giving a fill of 11. Compaction
    // here would have shown 0 and 3.
    EXPECT_EQ(fromGuest().parseOffset, 8);
    EXPECT_EQ(fromGuest().fill, 11);
}

// A code that means nothing to the receiver must still advance the parse by its full length, or
// the next header would be read out of the middle of a payload. The extremes 32767 and -32768 show
// that the code is a signed 16-bit value.
TEST_F(Framing, CodesOfTheOwnDirectionAndUnknownCodesAreSkippedByLength) {
    Bytes stream;
    // Every host code at the host, with well-formed payloads, then codes nobody uses.
    stream = concat({message(1, intPayload({2})),
                     message(2, {1}),
                     message(3, {1}),
                     message(4, {1}),
                     message(5, {1}),
                     message(6, {0}),
                     message(7, concat({intPayload({1}), Bytes{1}})),
                     message(8, {1}),
                     message(9, {1}),
                     message(10, {0}),
                     message(11, intPayload({0})),
                     message(12, intPayload({3})),
                     message(13, intPayload({500, 60})),
                     message(0, {1}),
                     message(-1, {1, 2}),
                     message(14, {}),
                     message(15, intPayload({1})),
                     message(27, intPayload({1})),
                     message(29, {1}),
                     message(32767, {}),
                     message(-32768, {9, 9, 9})});
    hostTakes(stream);
    Flyer& rival = race.rivalFlyer();
    // Each value is the one from before the stream, while the payloads would have changed it:
    // craft 2, health 0, position 500, a leave and both players out.
    EXPECT_EQ(rival.announcedCraft, 0);
    EXPECT_FALSE(rival.ready);
    EXPECT_FALSE(race.rivalLiftHeld);
    EXPECT_FALSE(race.rivalBoosting);
    EXPECT_FALSE(race.rivalCrashed);
    EXPECT_TRUE(race.waitingForPeer);
    EXPECT_FALSE(rival.itemPending);
    EXPECT_FALSE(rival.outOfRace);
    EXPECT_FALSE(race.localFlyer().outOfRace);
    EXPECT_TRUE(rival.connected);
    EXPECT_EQ(rival.health, 3);
    EXPECT_EQ(rival.positionX, 0);
    EXPECT_EQ(fromGuest().parseOffset, static_cast<int32_t>(stream.size()));

    // And the stream is still in step: the next message is acted on.
    hostTakes(message(16, intPayload({1})));
    EXPECT_EQ(rival.announcedCraft, 1);
}

// The mirror case: codes 16, 17, 24, 25 and 28 act at the host and must pass the guest by without
// effect.
TEST_F(Framing, GuestSkipsGuestCodes) {
    const int before = menuScreen.mapNumber;
    guestTakes(concat({message(16, intPayload({2})), message(17, {1}), message(25, {0}),
                       message(24, {1}), message(28, intPayload({9, 9}))}));
    EXPECT_EQ(race.rivalFlyer().announcedCraft, 0);
    EXPECT_FALSE(race.rivalFlyer().ready);
    EXPECT_TRUE(race.rivalFlyer().connected);
    EXPECT_FALSE(race.localFlyer().outOfRace);
    EXPECT_EQ(race.rivalFlyer().positionX, 0);
    EXPECT_EQ(menuScreen.mapNumber, before);
}

// A length too small for its code discards the whole message, including the fields that did
// arrive: X stays 0, not 555. Reading on for the missing Y would take the item's header, 16 00 04
// 00 in hex, as the number 262166.
TEST_F(Framing, ShortPayloadIsSkippedWholeWithoutReadingTheNextMessage) {
    // A position with only one integer, an item without its byte, a ready with no byte:
    // none reads into the health message behind them.
    hostTakes(concat({message(28, intPayload({555})), message(22, intPayload({2})), message(17, {}),
                      message(26, intPayload({9}))}));
    EXPECT_EQ(race.rivalFlyer().positionX, 0);
    EXPECT_FALSE(race.rivalFlyer().itemPending);
    EXPECT_EQ(race.rivalFlyer().pendingItemKind, -1);
    EXPECT_FALSE(race.rivalFlyer().ready);
    EXPECT_EQ(race.rivalFlyer().health, 9);
}

// The length is 7 but the craft uses 4 bytes. The next message starts at offset 11, after the
// three extra bytes, so the length decides and not the size the code needs.
TEST_F(Framing, LongerPayloadReadsItsFieldsAndSkipsTheRest) {
    hostTakes(concat({message(16, concat({intPayload({1}), Bytes{0xEE, 0xEE, 0xEE}})),
                      message(26, intPayload({4}))}));
    EXPECT_EQ(race.rivalFlyer().announcedCraft, 1);
    EXPECT_EQ(race.rivalFlyer().health, 4);
}

TEST_F(Framing, LargestMessageCompletesInTheBuffer) {
    // The longest length a header can give, 32767: it must fit and complete, even when it
    // starts just below the compaction threshold.
    Bytes stream;
    for (int i = 0; i < 12499; ++i) {
        const Bytes m = message(26, intPayload({1}));
        stream.insert(stream.end(), m.begin(), m.end());
    }
    // The value 42 sits in the first four bytes and the rest is filler; with its header the
    // message takes 32771 bytes and starts at offset 99992.
    Bytes big = intPayload({42});
    big.resize(32767, 0xCC);
    const Bytes longest = message(26, big);
    stream.insert(stream.end(), longest.begin(), longest.end());
    stream = concat({stream, message(16, intPayload({2}))});

    // Steps of 700 bytes keep the long message incomplete over many receives. The one ending at
    // 100100 crosses the threshold with 108 bytes of it unread, and these must move to the start
    // and go on growing there.
    for (size_t at = 0; at < stream.size(); at += 700) {
        const size_t end = std::min(stream.size(), at + 700);
        hostTakes(
            Bytes(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(end)));
        ASSERT_LE(fromGuest().parseOffset, fromGuest().fill);
        // Holds after every call, since a fill beyond the threshold is compacted before the call
        // returns.
        ASSERT_LE(fromGuest().fill, RECV_COMPACT_THRESHOLD);
    }
    EXPECT_EQ(race.rivalFlyer().health, 42);
    EXPECT_EQ(race.rivalFlyer().announcedCraft, 2);
    EXPECT_TRUE(guestRecord().occupied);
}

// Code 27 is unknown to the host, so these messages are skipped by length alone. Eight of them
// come to 262168 bytes, far more than the buffer keeps, so consumed space has to be reclaimed on
// the way.
TEST_F(Framing, EndlessLargestMessagesNeverOverflowOrStall) {
    // A peer that sends nothing but maximal messages of garbage: every one is consumed.
    Bytes one = message(27, Bytes(32767, 0x5A));
    int messages = 0;
    for (int round = 0; round < 8; ++round) {
        for (size_t at = 0; at < one.size(); at += 1000) {
            const size_t end = std::min(one.size(), at + 1000);
            hostTakes(
                Bytes(one.begin() + static_cast<long>(at), one.begin() + static_cast<long>(end)));
            ASSERT_LE(fromGuest().fill, RECV_COMPACT_THRESHOLD);
        }
        ++messages;
    }
    EXPECT_EQ(messages, 8);
    EXPECT_TRUE(guestRecord().occupied);
    // No remainder means the last message was consumed to its final byte.
    EXPECT_EQ(fromGuest().fill - fromGuest().parseOffset, 0);
}

TEST_F(Framing, NegativeLengthOnTheHostDropsTheGuest) {
    LoopbackPair pair;
    // Replaces the fixture's record without a socket by a real one, so that its closing can be
    // seen from the far end.
    attachHostGuest(pair.nearEnd);
    const int32_t line = netHost.closeLine;
    netHost.noticeWindow = mainWindow.window;
    // The bad header reads as code 17 with length FFFF, which is -1 as a signed number. Taken as
    // unsigned it would be 65535 and the host would wait for a payload.
    Bytes stream = concat({message(28, intPayload({2, 0})), Bytes{0x11, 0x00, 0xFF, 0xFF},
                           message(26, intPayload({9}))});
    hostTakes(stream);

    EXPECT_EQ(race.rivalFlyer().positionX, 2) << "what came before the bad header counts";
    EXPECT_EQ(race.rivalFlyer().health, 3) << "nothing after it is read";
    EXPECT_FALSE(race.rivalFlyer().connected);
    EXPECT_TRUE(race.rivalFlyer().outOfRace);
    EXPECT_FALSE(guestRecord().occupied);
    EXPECT_FALSE(guestRecord().isOpen());
    EXPECT_EQ(netHost.guestCount, 0);
    // The health message behind the bad header is thrown away with the buffer, so nothing stale is
    // left for the next guest.
    EXPECT_EQ(fromGuest().fill, 0);
    EXPECT_EQ(fromGuest().parseOffset, 0);
    EXPECT_EQ(netHost.closeLine, line + 1) << "the connection-ended notice is shown";
    EXPECT_TRUE(pair.farEnd.waitForClose());
}

TEST_F(Framing, NegativeLengthOnTheGuestClosesTheConnection) {
    LoopbackPair pair;
    attachGuestConnection(pair.nearEnd);
    // Code 13 with length 8000 in hex, the lowest signed value, -32768. The position before it is
    // still applied.
    guestTakes(concat({message(13, intPayload({1, 0})), Bytes{0x0D, 0x00, 0x00, 0x80}}));
    EXPECT_EQ(race.rivalFlyer().positionX, 1);
    EXPECT_FALSE(race.rivalFlyer().connected);
    EXPECT_TRUE(race.rivalFlyer().outOfRace);
    EXPECT_FALSE(netGuest.connection.isOpen());
    EXPECT_EQ(netGuest.fromHost.fill, 0);
    EXPECT_EQ(netGuest.fromHost.parseOffset, 0);
    EXPECT_TRUE(pair.farEnd.waitForClose());
}

TEST_F(Framing, NegativeLengthWaitingForMoreBytesIsStillRefused) {
    // Only the header has come: it is refused at once rather than waited on.
    guestTakes(Bytes{0x01, 0x00, 0xFE, 0xFF});
    EXPECT_FALSE(race.rivalFlyer().connected);
    EXPECT_EQ(netGuest.fromHost.fill, 0);
}

TEST_F(Framing, EmptyReceiveChangesNothing) {
    // Half a header, the code 16 without its length. The empty receive after it passes a size of
    // 0, possibly with a null pointer, and must leave these two bytes waiting.
    hostTakes(Bytes{0x10, 0x00});
    hostTakes(Bytes{});
    EXPECT_EQ(fromGuest().fill, 2);
    EXPECT_EQ(fromGuest().parseOffset, 0);
    EXPECT_EQ(race.rivalFlyer().announcedCraft, 0);
}

}  // namespace
