/*
 * Checks which network messages the local flyer causes when it uses an item or dies, by reading
 * the bytes at the far end of loopback connections. The fixture puts one socket of each pair into
 * the global host and guest sides; a test then sets the role, drives the flyer and collects both
 * streams. A stream does not show where one step's messages end, so each collection first sends a
 * start message as a marker and takes what came before it. The globals race, mainWindow, netHost
 * and netGuest are shared between tests, so they have to be put back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FlyerFixture.h"
#include "Loopback.h"
#include "protocol/MessageKinds.h"
#include "platform/Socket.h"
#include "platform/Window.h"

namespace {

// A connected pair on loopback: `near` stands in for this program's end, `far` for the peer.
struct LoopbackPair {
    // Filled in last, by the accept, so open() can judge its success by this handle alone.
    SocketHandle near = NO_SOCKET;
    SocketHandle far = NO_SOCKET;

    bool open() {
        const SocketHandle listener = socketOpenTcp();
        if (listener == NO_SOCKET) return false;
        uint16_t port = 0;
        for (uint16_t p = 47311; p < 47511; ++p) {
            if (socketBind(listener, LOOPBACK, p)) {
                port = p;
                break;
            }
        }
        // port is still 0 when none of the 200 ports from 47311 to 47510 could be bound.
        if (port == 0 || !socketListen(listener, 1)) {
            socketClose(listener);
            return false;
        }
        far = socketOpenTcp();
        // One thread can connect first and accept afterwards because the system completes the
        // connection in the listener's queue.
        const bool connected = far != NO_SOCKET && socketConnect(far, LOOPBACK, port, 2000);
        uint32_t peerAddress = 0;
        uint16_t peerPort = 0;
        if (connected) near = socketAccept(listener, peerAddress, peerPort);
        socketClose(listener);
        return near != NO_SOCKET;
    }
    void close() {
        socketClose(near);
        socketClose(far);
        near = far = NO_SOCKET;
    }
};

// The bytes that reached the peer before `marker`, which the test sends last.
std::vector<uint8_t> bytesBefore(SocketHandle from, const std::vector<uint8_t>& marker) {
    std::vector<uint8_t> got;
    // The time limit turns a missing marker into a failed test instead of an endless loop.
    const int64_t deadline = clockSeconds() + 5;
    while (clockSeconds() < deadline) {
        uint8_t chunk[256];
        const int n = socketReceive(from, chunk, sizeof chunk);
        if (n > 0) got.insert(got.end(), chunk, chunk + n);
        // The marker may be split over two receives or joined to earlier messages, so the end of
        // all collected bytes is compared, not the last chunk. The size test has to come first:
        // with fewer bytes than the marker, the subtraction would reach before the start of the
        // vector.
        if (got.size() >= marker.size() &&
            std::equal(marker.begin(), marker.end(), got.end() - marker.size())) {
            got.resize(got.size() - marker.size());
            return got;
        }
        if (n <= 0) sleepMilliseconds(1);
    }
    ADD_FAILURE() << "the marker never arrived";
    return got;
}

// A message is a two-byte kind and a two-byte payload size, low byte first, then the payload: here
// kind 0x06, size 1, payload 0. These must stay equal to what each side writes for MSG_START, or
// the marker is never recognised.
const std::vector<uint8_t> HOST_START = {0x06, 0x00, 0x01, 0x00, 0x00};
const std::vector<uint8_t> GUEST_START = {0x15, 0x00, 0x01, 0x00, 0x00};

}  // namespace

// The race's local flyer with its sides wired to loopback sockets, so that what each side sends
// can be read back as bytes.
class FlyerSends : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(toGuest.open());
        ASSERT_TRUE(toHost.open());
        netHost.guests[0].handle = toGuest.near;
        netGuest.connection.handle = toHost.near;
        // A test that needs a connected rival has to say so itself after this.
        race.rivalFlyer().setConnected(false);
        flyer.beginRace(0);
        giveTestPictures(flyer);
        backBuffer.create(1000, 600, BACKGROUND);
    }
    void TearDown() override {
        // The global sides let go of the handles before the sockets are closed, so neither keeps
        // the handle of a closed socket. The last test of this program's sends also asserts that
        // both are NO_SOCKET.
        netHost.guests[0].handle = NO_SOCKET;
        netGuest.connection.handle = NO_SOCKET;
        toGuest.close();
        toHost.close();
        race.rivalFlyer().setConnected(false);
        mainWindow.netRole = ROLE_NONE;
        flyer.beginRace(0);
    }
    // What the host side and the guest side have sent since the last call.
    std::vector<uint8_t> hostSent() {
        // The marker goes out through the same side as the messages under test and therefore
        // follows them in the stream. It is sent whatever the role is, so an empty result means
        // that this side stayed silent, not that it was unable to send.
        netHost.send(MSG_START);
        return bytesBefore(toGuest.far, HOST_START);
    }
    std::vector<uint8_t> guestSent() {
        netGuest.send(MSG_START);
        return bytesBefore(toHost.far, GUEST_START);
    }

    Flyer& flyer = race.localFlyer();
    LoopbackPair toGuest;
    LoopbackPair toHost;
    // Never created, so the frames are run with an empty window surface; only the back buffer has
    // a size.
    Surface window;
    Surface backBuffer;
};

// A role and which side must send under it. In the cases below at most one side is expected to,
// and the values 3 and -1 must behave like ROLE_NONE.
struct RoleCase {
    int32_t role;
    bool host;
    bool guest;
};

class ItemSends : public FlyerSends, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(ItemSends, ThroughTheSideOfTheRoleEvenWithoutARival) {
    const RoleCase c = GetParam();
    mainWindow.netRole = c.role;
    flyer.itemSlots = {ITEM_SLOW_DOWN, ITEM_NONE};
    applyRaceInput(race, RaceInput::UseItem, 0);
    // Kind 0x07, size 5, payload 2, 0, 0, 0, 1. The guest's message differs only in its kind,
    // 0x16.
    const std::vector<uint8_t> hostItem = {0x07, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01};
    const std::vector<uint8_t> guestItem = {0x16, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(hostSent(), c.host ? hostItem : std::vector<uint8_t>{});
    EXPECT_EQ(guestSent(), c.guest ? guestItem : std::vector<uint8_t>{});
}

INSTANTIATE_TEST_SUITE_P(Roles, ItemSends,
                         ::testing::Values(RoleCase{ROLE_HOST, true, false},
                                           RoleCase{ROLE_GUEST, false, true},
                                           RoleCase{ROLE_NONE, false, false},
                                           RoleCase{3, false, false}, RoleCase{-1, false, false}));

TEST_F(FlyerSends, RightClickWithEmptySlotsSendsNothing) {
    mainWindow.netRole = ROLE_HOST;
    flyer.itemSlots = {ITEM_NONE, ITEM_NONE};
    applyRaceInput(race, RaceInput::UseItem, 0);
    EXPECT_TRUE(hostSent().empty());
    mainWindow.netRole = ROLE_GUEST;
    applyRaceInput(race, RaceInput::UseItem, 0);
    EXPECT_TRUE(guestSent().empty());
}

class DeathSends : public FlyerSends, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(DeathSends, HealthThenOutWhenARivalIsConnected) {
    const RoleCase c = GetParam();
    race.rivalFlyer().setConnected(true);
    mainWindow.netRole = c.role;
    // Health 1 together with the spin makes a single frame enough to put the flyer out.
    flyer.health = 1;
    flyer.setSpinning(true);
    flyer.runLocalFrame(window, backBuffer, 0, false, race.rivalFlyer().isConnected(), race.door);
    EXPECT_TRUE(flyer.outOfRace);
    EXPECT_TRUE(flyer.stalled);
    // Two messages back to back: kind 0x0B with four zero bytes, then kind 0x08 with the single
    // byte 1. Comparing them as one run of bytes also fixes their order and shows that nothing
    // comes between or after them.
    const std::vector<uint8_t> hostDeath = {0x0B, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 0x08, 0x00, 0x01, 0x00, 0x01};
    const std::vector<uint8_t> guestDeath = {0x1A, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
                                             0x00, 0x17, 0x00, 0x01, 0x00, 0x01};
    EXPECT_EQ(hostSent(), c.host ? hostDeath : std::vector<uint8_t>{});
    EXPECT_EQ(guestSent(), c.guest ? guestDeath : std::vector<uint8_t>{});
}

INSTANTIATE_TEST_SUITE_P(Roles, DeathSends,
                         ::testing::Values(RoleCase{ROLE_HOST, true, false},
                                           RoleCase{ROLE_GUEST, false, true},
                                           RoleCase{ROLE_NONE, false, false}));

// The role would allow sending, but the rival is left unconnected, so the flyer goes out of the
// race without stalling and without a message.
TEST_F(FlyerSends, DeathAloneSendsNothing) {
    mainWindow.netRole = ROLE_HOST;
    flyer.health = 0;
    flyer.runLocalFrame(window, backBuffer, 0, false, race.rivalFlyer().isConnected(), race.door);
    EXPECT_TRUE(flyer.outOfRace);
    EXPECT_FALSE(flyer.stalled);
    EXPECT_TRUE(hostSent().empty());
}

// With no socket behind either side, every send is dropped and the flyer goes on.
TEST(FlyerSendsWithoutSockets, ItemAndDeathStillTakeEffect) {
    // A handle left behind by an earlier test would let the messages out and make this test prove
    // nothing.
    ASSERT_EQ(netHost.guests[0].handle, NO_SOCKET);
    ASSERT_EQ(netGuest.connection.handle, NO_SOCKET);
    Flyer& flyer = race.localFlyer();
    flyer.beginRace(0);
    Surface window, buffer;
    buffer.create(1000, 600, BACKGROUND);
    for (int32_t role : {ROLE_HOST, ROLE_GUEST}) {
        mainWindow.netRole = role;
        flyer.itemSlots = {ITEM_HEALTH, ITEM_NONE};
        applyRaceInput(race, RaceInput::UseItem, 0);
        EXPECT_EQ(flyer.health, 201);
        // A connected rival is what makes a death send, so this takes the flyer through the
        // sending path with no socket at its end.
        race.rivalFlyer().setConnected(true);
        flyer.health = 0;
        flyer.runLocalFrame(window, buffer, 0, false, race.rivalFlyer().isConnected(), race.door);
        EXPECT_TRUE(flyer.outOfRace);
        // Undoes the death, so that the second role starts with a flyer that is in the race again.
        flyer.beginRace(0);
    }
    race.rivalFlyer().setConnected(false);
    mainWindow.netRole = ROLE_NONE;
}
