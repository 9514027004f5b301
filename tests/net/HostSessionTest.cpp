// The host side against a scripted guest on loopback, events through the real message loop.
#include <gtest/gtest.h>

#include <thread>

#include "NetTestPeer.h"

using namespace nettest;

namespace {

// Checks the host's side of a session by letting real loopback sockets connect, send raw bytes and
// leave in different ways, then looking at the host's guest record, the rival flyer and the bytes
// that come back. The fixture starts the global host before each of its tests and closes it
// afterwards; since host, race, menu and window are shared globals, a test relies on that reset.
// What the host handles by notification happens only while messages are pumped, so a test acts,
// pumps until the effect shows, then checks. One test drives the whole-message sender without the
// host.
const Bytes MAP_THREE = {0x0C, 0x00, 0x04, 0x00, 0x03, 0x00, 0x00, 0x00};

class HostSession : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetState();
        menuScreen.mapNumber = 3;
        // The host binds a port the system chooses; the test's guests join it there.
        netHost.listenPort = 0;
        mainWindow.netRole = ROLE_HOST;
        netHost.start(mainWindow.window);
        // The guests need the real number, so the chosen port replaces the 0 once the listener
        // exists.
        netHost.listenPort = socketLocalPort(netHost.listener.handle);
    }
    void TearDown() override {
        closeNetSides();
        // The port is a global that outlives the test, so the usual value has to go back.
        netHost.listenPort = HOST_PORT;
    }

    // Returns once the host has marked the rival connected. If a rival is still marked connected
    // the wait ends at once and proves nothing, so an earlier guest must be seen gone first. The
    // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    Peer join() {
        Peer peer = Peer::connectTo(netHost.listenPort);
        EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().connected; }))
            << "the host never took the guest in";
        return peer;
    }
};

TEST_F(HostSession, AcceptTakesTheGuestInAndSendsTheMapAtOnce) {
    Peer guest = join();
    // Eight bytes: code 12 and length 4 as little-endian shorts, then map 3 as a four-byte int.
    // The guest has sent nothing yet, so the accept alone must have caused them.
    EXPECT_EQ(guest.readExactly(8), MAP_THREE);
    EXPECT_EQ(netHost.guestCount, 1);
    EXPECT_TRUE(netHost.guests[0].occupied);
    EXPECT_STREQ(netHost.guests[0].addressText, "127.0.0.1");
    EXPECT_NE(netHost.guests[0].port, 0);
}

TEST_F(HostSession, RoomsAndRaceMessagesFlowBothWays) {
    Peer guest = join();
    ASSERT_EQ(guest.readExactly(8), MAP_THREE);

    guest.sendRaw(message(16, intPayload({1})));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().announcedCraft == 1; })) << "guest's craft";
    menuScreen.chosenCraft = 2;
    netHost.send(MSG_CRAFT);
    // The host's craft code is 1 where the guest's is 16; the payload is the chosen craft, 2.
    EXPECT_EQ(guest.readExactly(8), (Bytes{0x01, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00}));

    guest.sendRaw(message(17, {1}));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().ready; })) << "guest's ready";
    netHost.send(MSG_READY);
    EXPECT_EQ(guest.readExactly(5), (Bytes{0x02, 0x00, 0x01, 0x00, 0x01}));

    // The gate has to be closed beforehand, or the wait below would pass without the message.
    race.waitingForPeer = true;
    guest.sendRaw(message(21, {0}));
    EXPECT_TRUE(pumpUntil([] { return !race.waitingForPeer; })) << "start gate";

    // Both messages travel in one send, with the lift last. Once the lift shows, the position
    // before it has been handled too, so it can be checked without more pumping.
    guest.sendRaw(concat({message(28, intPayload({2500, 180})), message(18, {1})}));
    EXPECT_TRUE(pumpUntil([] { return race.rivalLiftHeld; }));
    EXPECT_EQ(race.rivalFlyer().positionX, 2500);
    EXPECT_EQ(race.rivalFlyer().positionY, 180);

    // The guest's leave clears the rival; the connection itself stays until it closes.
    guest.sendRaw(message(25, {0}));
    EXPECT_TRUE(pumpUntil([] { return !race.rivalFlyer().connected; })) << "leave";
    EXPECT_EQ(netHost.guestCount, 1);
    EXPECT_TRUE(netHost.guests[0].isOpen());
}

TEST_F(HostSession, GuestLeavingDrawsTheNoticeAndPutsTheRivalOut) {
    Peer guest = join();
    ASSERT_EQ(guest.readExactly(8), MAP_THREE);
    // A plain green window makes the notice, and anything else drawn near it, stand out in the
    // pixel comparison below.
    paintWindow(rgb(0, 255, 0));
    // Read before the guest goes, because the notice moves the counter on by one.
    const int32_t line = netHost.closeLine;

    guest.close();
    EXPECT_TRUE(pumpUntil([] { return netHost.guestCount == 0; }));
    EXPECT_FALSE(race.rivalFlyer().connected);
    EXPECT_TRUE(race.rivalFlyer().outOfRace);
    EXPECT_FALSE(netHost.guests[0].occupied);
    EXPECT_FALSE(netHost.guests[0].isOpen());
    EXPECT_EQ(netHost.closeLine, line + 1);
    const int y = 20 * line + 10;
    EXPECT_TRUE(noticeShownAt(y));
    EXPECT_FALSE(noticeShownAt(y + 20));
    EXPECT_TRUE(windowRowsShowText(y - 10, y + 40, "0째 클라이언트 접속종료", y, rgb(0, 255, 0)));
}

TEST_F(HostSession, ResetCountsAsLeavingOnce) {
    Peer guest = join();
    pumpFor(10);
    // The map is still unread, so closing now resets the connection.
    guest.close();
    // Still the count from before the departure: closing the peer pumps no messages, so the host
    // has not reacted yet.
    const int32_t line = netHost.closeLine;
    EXPECT_TRUE(pumpUntil([] { return netHost.guestCount == 0; }));
    // Gives a second notification for the same socket time to arrive; it must not draw another
    // notice or lower the guest count again.
    pumpFor(20);
    EXPECT_EQ(netHost.closeLine, line + 1);
    EXPECT_EQ(netHost.guestCount, 0);
    EXPECT_TRUE(race.rivalFlyer().outOfRace);
}

TEST_F(HostSession, NextGuestAfterTheFirstHasGoneGetsTheMap) {
    {
        Peer first = join();
        ASSERT_EQ(first.readExactly(8), MAP_THREE);
    }
    ASSERT_TRUE(pumpUntil([] { return netHost.guestCount == 0; }));
    // Changed before the second join because the map goes out on accept; the different number
    // shows that it is read anew for each guest.
    menuScreen.mapNumber = 2;
    Peer second = join();
    EXPECT_EQ(second.readExactly(8), (Bytes{0x0C, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00}));
    EXPECT_EQ(netHost.guestCount, 1);
}

TEST_F(HostSession, HalfMessageOfAGoneGuestDoesNotRunIntoTheNext) {
    {
        Peer first = join();
        ASSERT_EQ(first.readExactly(8), MAP_THREE);
        // The header announces four payload bytes but only two follow, so six bytes stay in the
        // host's buffer. Waiting for a fill of 6 makes sure they are really there when the guest
        // goes.
        first.sendRaw(Bytes{0x10, 0x00, 0x04, 0x00, 0x02, 0x00});
        ASSERT_TRUE(pumpUntil([] { return netHost.fromGuest.fill == 6; }));
    }
    ASSERT_TRUE(pumpUntil([] { return netHost.guestCount == 0; }));
    Peer second = join();
    EXPECT_EQ(netHost.fromGuest.fill, 0);
    // With the old six bytes still buffered, the first two bytes of this message would complete
    // the old craft payload and the rest would be read out of step, so the health would not become
    // 5.
    second.sendRaw(message(26, intPayload({5})));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().health == 5; }));
    EXPECT_EQ(race.rivalFlyer().announcedCraft, 0);
}

TEST_F(HostSession, SecondGuestIsTurnedAwayAndLaterGuestsStillJoin) {
    Peer first = join();
    ASSERT_EQ(first.readExactly(8), MAP_THREE);

    // Connects directly instead of through join(), whose condition already holds because of the
    // first guest. The pumping that lets the host refuse this one happens inside waitForClose.
    Peer intruder = Peer::connectTo(netHost.listenPort);
    EXPECT_TRUE(intruder.waitForClose()) << "the second guest is closed at once";
    EXPECT_EQ(netHost.guestCount, 1);
    EXPECT_TRUE(race.rivalFlyer().connected);

    // The first guest is undisturbed.
    first.sendRaw(message(16, intPayload({2})));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().announcedCraft == 2; }));

    first.close();
    ASSERT_TRUE(pumpUntil([] { return netHost.guestCount == 0; }));
    Peer third = join();
    EXPECT_EQ(third.readExactly(8), MAP_THREE);
}

TEST_F(HostSession, GarbageFromTheGuestEndsOnlyThatConnection) {
    Peer guest = join();
    ASSERT_EQ(guest.readExactly(8), MAP_THREE);
    const int32_t line = netHost.closeLine;
    // A good position message comes first and must still take effect. The header after it gives a
    // length of 0xF000, 61440 bytes, while only 64 follow: the host has to refuse on the header,
    // since waiting for the payload would never end the connection.
    guest.sendRaw(
        concat({message(28, intPayload({1, 0})), Bytes{0x10, 0x00, 0x00, 0xF0}, Bytes(64, 0xAA)}));
    // Guest and host take turns on one thread, so when the guest sees the close the host's handler
    // has already returned and its state can be checked directly.
    EXPECT_TRUE(guest.waitForClose());
    EXPECT_EQ(race.rivalFlyer().positionX, 1);
    EXPECT_FALSE(race.rivalFlyer().connected);
    EXPECT_TRUE(race.rivalFlyer().outOfRace);
    EXPECT_EQ(netHost.guestCount, 0);
    EXPECT_EQ(netHost.closeLine, line + 1);

    // And the host still listens.
    Peer next = join();
    EXPECT_EQ(next.readExactly(8), MAP_THREE);
}

TEST_F(HostSession, LeavingTheRoomClosesOnlyTheListener) {
    Peer guest = join();
    ASSERT_EQ(guest.readExactly(8), MAP_THREE);
    netHost.send(MSG_LEAVE);
    netHost.closeListener();
    // The leave message, code 10 with one zero byte, arrives although the listener was closed
    // right after the send.
    EXPECT_EQ(guest.readExactly(5), (Bytes{0x0A, 0x00, 0x01, 0x00, 0x00}));
    EXPECT_FALSE(netHost.listener.isOpen());

    guest.sendRaw(message(16, intPayload({2})));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().announcedCraft == 2; }))
        << "the guest's events still arrive";
}

TEST_F(HostSession, EventsForSocketsTheHostDoesNotHoldAreIgnored) {
    Peer guest = join();
    ASSERT_EQ(guest.readExactly(8), MAP_THREE);
    LoopbackPair other;
    // Hands the near end to the guest side, which TearDown closes; the pair itself closes only its
    // far end.
    attachGuestConnection(other.nearEnd);
    const uintptr_t stranger = static_cast<uintptr_t>(other.nearEnd);

    // The events are passed in directly, with the event in the low 16 bits and the error in the
    // high 16. A plain read, a close with a reset and a read with an error must all be dropped
    // because the handle is not the host's.
    netHost.onNetEvent(mainWindow.window, stranger, NET_FD_READ);
    netHost.onNetEvent(mainWindow.window, stranger,
                       NET_FD_CLOSE | (NET_ERROR_CONNECTION_RESET << 16));
    netHost.onNetEvent(mainWindow.window, stranger, NET_FD_READ | (10050 << 16));
    EXPECT_EQ(netHost.guestCount, 1);
    EXPECT_TRUE(netGuest.connection.isOpen()) << "a socket of the guest side is left alone";
    EXPECT_TRUE(netHost.guests[0].isOpen());
}

TEST_F(HostSession, ReadWithNothingWaitingChangesNothing) {
    Peer guest = join();
    ASSERT_EQ(guest.readExactly(8), MAP_THREE);
    const int32_t fill = netHost.fromGuest.fill;
    // Nothing is waiting after the map was read. The empty receive must not be mistaken for the
    // guest closing.
    netHost.onNetEvent(mainWindow.window, static_cast<uintptr_t>(netHost.guests[0].handle),
                       NET_FD_READ);
    EXPECT_EQ(netHost.fromGuest.fill, fill);
    EXPECT_EQ(netHost.guestCount, 1);
}

TEST_F(HostSession, GuestThatNeverReadsIsGivenUpInsteadOfFreezingTheHost) {
    // The small receive buffer fills soon, so the host's sends back up early.
    Peer guest = Peer::connectTo(netHost.listenPort, 4096);
    ASSERT_TRUE(pumpUntil([] { return race.rivalFlyer().connected; }));
    race.cameraX = 0;
    race.localFlyer().positionX = 300;
    race.localFlyer().positionY = 200;
    int sends = 0;
    // No messages are pumped here, so giving up has to happen inside send itself. The cap ends the
    // loop if the host never does.
    while (netHost.guestCount == 1 && sends < 200000) {
        netHost.send(MSG_POSITION);
        ++sends;
    }
    EXPECT_EQ(netHost.guestCount, 0) << "after " << sends << " sends";
    EXPECT_FALSE(race.rivalFlyer().connected);
    EXPECT_TRUE(race.rivalFlyer().outOfRace);

    // What did reach the guest is whole messages in step.
    const Bytes got = guest.readUntilClose();
    ASSERT_GE(got.size(), 8u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 8), MAP_THREE);
    const Bytes position = {0x0D, 0x00, 0x08, 0x00, 0x2C, 0x01, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00};
    // Each position message is 12 bytes: code 13, length 8, then x 300 (0x012C) and y 200 (0xC8).
    // The loop starts behind the eight map bytes and leaves out an incomplete message at the very
    // end.
    for (size_t at = 8; at + 12 <= got.size(); at += 12) {
        ASSERT_EQ(
            Bytes(got.begin() + static_cast<long>(at), got.begin() + static_cast<long>(at + 12)),
            position)
            << "at byte " << at;
    }
}

TEST_F(HostSession, SendingToAGuestThatHasGoneRaisesNoSignal) {
    Peer guest = join();
    ASSERT_EQ(guest.readExactly(8), MAP_THREE);
    guest.close();
    sleepMilliseconds(20);
    // No loop turn in between: the host only learns of it from its own sends.
    for (int i = 0; i < 50 && netHost.guestCount == 1; ++i) {
        netHost.send(MSG_POSITION);
        sleepMilliseconds(2);
    }
    EXPECT_EQ(netHost.guestCount, 0);
    EXPECT_FALSE(race.rivalFlyer().connected);
    EXPECT_TRUE(race.rivalFlyer().outOfRace);
    netHost.send(MSG_POSITION);  // and later sends find no socket
}

TEST(SendWholeMessage, ShortSendsGoOnWithTheRest) {
    PeerListener listener;
    NetSocket sender;
    sender.handle = socketOpenTcp();
    socketSetSendBufferSize(sender.handle, 4096);
    ASSERT_TRUE(socketConnect(sender.handle, LOOPBACK, listener.port, 2000));
    uint32_t address = 0;
    uint16_t port = 0;
    // Kept as a bare handle, because wrapping it in a Peer would make it non-blocking and the
    // reader below would stop at the first empty receive.
    const SocketHandle receiver = socketAccept(listener.handle, address, port);
    // Non-blocking: the system takes only part of a big message at a time.
    socketWatch(sender.handle, mainWindow.window, PEER_MESSAGE, NET_FD_READ);

    Bytes big(300000);
    // The i / 251 part breaks the 256-byte cycle of i * 7: byte 0 is 0 but byte 256 is 1, so a
    // lost or repeated block shows up in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 251);
    Bytes got;
    // Runs alongside the send because the data is far larger than the sender's buffer. Only this
    // thread touches got until the join.
    std::thread reader([&] {
        uint8_t buffer[8192];
        while (got.size() < big.size()) {
            const int n = socketReceive(receiver, buffer, sizeof buffer);
            if (n <= 0) break;
            got.insert(got.end(), buffer, buffer + n);
        }
    });
    const SendOutcome outcome =
        sendWholeMessage(sender, big.data(), static_cast<int32_t>(big.size()));
    // The socket table belongs to the game's one thread: the sender is closed only once the
    // reader is done with the table, unless closing is what wakes a reader left waiting.
    if (outcome != SendOutcome::Sent) sender.close();
    reader.join();
    sender.close();
    socketClose(receiver);
    EXPECT_EQ(outcome, SendOutcome::Sent);
    EXPECT_EQ(got.size(), big.size());
    EXPECT_TRUE(got == big);
}

}  // namespace

namespace {

// However a guest goes, what the host knew of it (ready, craft) goes with it, and the next
// guest starts as a rival that is neither ready nor has shown its craft.
enum class Leaving { Closes, ResetsWithMapUnread, SaysLeaveThenCloses, SendsGarbage };

struct LeavingCase {
    const char* name;
    Leaving how;
};

void PrintTo(const LeavingCase& c, std::ostream* out) { *out << c.name; }

// HostSession already is a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class GuestLeaving : public HostSession, public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(GuestLeaving, TakesItsReadyAndCraftAlong) {
    {
        Peer first = join();
        if (GetParam().how != Leaving::ResetsWithMapUnread) {
            ASSERT_EQ(first.readExactly(8), MAP_THREE);
        }
        // Craft goes before ready, so once ready shows the craft has been handled as well.
        first.sendRaw(concat({message(16, intPayload({2})), message(17, {1})}));
        ASSERT_TRUE(pumpUntil([] { return race.rivalFlyer().ready; }));
        EXPECT_TRUE(race.rivalFlyer().craftKnown);
        switch (GetParam().how) {
            case Leaving::Closes:
            case Leaving::ResetsWithMapUnread:
                // Nothing to do here: the peer's destructor closes the socket at the end of the
                // block, and the unread map turns that close into a reset.
                break;
            case Leaving::SaysLeaveThenCloses:
                first.sendRaw(message(25, {0}));
                ASSERT_TRUE(pumpUntil([] { return !race.rivalFlyer().connected; }));
                EXPECT_FALSE(race.rivalFlyer().ready) << "already at the leave message";
                break;
            case Leaving::SendsGarbage:
                // The craft code with a length of 65535 and no payload.
                first.sendRaw(Bytes{0x10, 0x00, 0xFF, 0xFF});
                break;
        }
    }
    ASSERT_TRUE(pumpUntil([] { return netHost.guestCount == 0; }));
    // A reference, so the checks after the second join see the values of that moment.
    const Flyer& rival = race.rivalFlyer();
    EXPECT_FALSE(rival.ready);
    EXPECT_FALSE(rival.craftKnown);
    EXPECT_EQ(rival.announcedCraft, 0);

    // A stale ready flag left behind is not the next guest's either.
    race.rivalFlyer().ready = true;
    race.rivalFlyer().craftKnown = true;
    Peer second = join();
    EXPECT_EQ(second.readExactly(8), MAP_THREE);
    EXPECT_FALSE(rival.ready);
    EXPECT_FALSE(rival.craftKnown);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GuestLeaving,
    ::testing::Values(LeavingCase{"Closes", Leaving::Closes},
                      LeavingCase{"ResetsWithMapUnread", Leaving::ResetsWithMapUnread},
                      LeavingCase{"SaysLeaveThenCloses", Leaving::SaysLeaveThenCloses},
                      LeavingCase{"SendsGarbage", Leaving::SendsGarbage}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
