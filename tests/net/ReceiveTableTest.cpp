// What each received code does to the race, the flyers and the menu, on each side.
#include <gtest/gtest.h>

#include <functional>

#include "NetTestPeer.h"

using namespace nettest;

namespace {

// Every field the receive table may write.
struct Written {
    // Feeds encoded messages straight into each side's receive function and compares a snapshot of
    // the game state from before with one from after. A table row holds a code per direction, a
    // payload and the expected changes, and the parameterised tests run the rows both ways: a side
    // acts on the other's code and ignores its own. The expected snapshot is the earlier one with
    // the row's change applied, so a stray write to another observed field fails too. The starting
    // values here match what the fixture sets up, though observe() overwrites them all.
    int32_t craft = 0;
    bool ready = false;
    bool rivalLift = false;
    bool rivalBoost = false;
    bool rivalCrashed = false;
    bool waitingForPeer = true;
    int32_t pendingItem = -1;
    bool itemPending = false;
    bool rivalOut = false;
    bool localOut = false;
    bool rivalConnected = true;
    int32_t rivalHealth = 3;
    int32_t map = 2;
    int32_t rivalX = 0;
    int32_t rivalY = 0;

    // A new field has to be added here and in observe(), or a change to it goes unnoticed.
    bool operator==(const Written& o) const {
        return craft == o.craft && ready == o.ready && rivalLift == o.rivalLift &&
               rivalBoost == o.rivalBoost && rivalCrashed == o.rivalCrashed &&
               waitingForPeer == o.waitingForPeer && pendingItem == o.pendingItem &&
               itemPending == o.itemPending && rivalOut == o.rivalOut && localOut == o.localOut &&
               rivalConnected == o.rivalConnected && rivalHealth == o.rivalHealth && map == o.map &&
               rivalX == o.rivalX && rivalY == o.rivalY;
    }
};

// gtest prints both snapshots through this when they differ; the item appears as kind/pending, for
// example 3/1.
std::ostream& operator<<(std::ostream& out, const Written& w) {
    return out << "{craft " << w.craft << ", ready " << w.ready << ", lift " << w.rivalLift
               << ", boost " << w.rivalBoost << ", crashed " << w.rivalCrashed << ", waiting "
               << w.waitingForPeer << ", item " << w.pendingItem << "/" << w.itemPending
               << ", rivalOut " << w.rivalOut << ", localOut " << w.localOut << ", connected "
               << w.rivalConnected << ", health " << w.rivalHealth << ", map " << w.map << ", x "
               << w.rivalX << ", y " << w.rivalY << "}";
}

// Copies the values out of the globals, so a snapshot stays as it was when later messages change
// the game.
Written observe() {
    const Flyer& rival = race.rivalFlyer();
    Written w;
    w.craft = rival.announcedCraft;
    w.ready = rival.ready;
    w.rivalLift = race.rivalLiftHeld;
    w.rivalBoost = race.rivalBoosting;
    w.rivalCrashed = race.rivalCrashed;
    w.waitingForPeer = race.waitingForPeer;
    w.pendingItem = rival.pendingItemKind;
    w.itemPending = rival.itemPending;
    w.rivalOut = rival.outOfRace;
    w.localOut = race.localFlyer().outOfRace;
    w.rivalConnected = rival.connected;
    w.rivalHealth = rival.health;
    w.map = menuScreen.mapNumber;
    w.rivalX = rival.positionX;
    w.rivalY = rival.positionY;
    return w;
}

// In the rows below the guest's code is the host's plus 15, such as 1 and 16 for the craft or 13
// and 28 for the position.
struct TableCase {
    const char* name;
    int hostCode;   // what the host sends; the guest acts on it
    int guestCode;  // what the guest sends; the host acts on it (0: the guest has none)
    Bytes payload;
    std::function<void(Written&)> atGuest;  // the guest's change
    // Empty where guestCode is 0. Calling an empty std::function throws, so the host test skips
    // such rows before it gets here.
    std::function<void(Written&)> atHost;   // the host's change
};

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

// Five bytes: the item kind as an int, then a flag byte. It has to stand before the table, which
// copies it during static initialisation in order of declaration.
const Bytes ITEM_PAYLOAD = concat({intPayload({3}), Bytes{1}});

const TableCase TABLE_CASES[] = {
    {"Craft", 1, 16, intPayload({2}), [](Written& w) { w.craft = 2; },
     [](Written& w) { w.craft = 2; }},
    {"Ready", 2, 17, {1}, [](Written& w) { w.ready = true; }, [](Written& w) { w.ready = true; }},
    {"Lift",
     3,
     18,
     {1},
     [](Written& w) { w.rivalLift = true; },
     [](Written& w) { w.rivalLift = true; }},
    {"Boost",
     4,
     19,
     {1},
     [](Written& w) { w.rivalBoost = true; },
     [](Written& w) { w.rivalBoost = true; }},
    {"Crash",
     5,
     20,
     {1},
     [](Written& w) { w.rivalCrashed = true; },
     [](Written& w) { w.rivalCrashed = true; }},
    {"Start",
     6,
     21,
     {0},
     [](Written& w) { w.waitingForPeer = false; },
     [](Written& w) { w.waitingForPeer = false; }},
    {"Item", 7, 22, ITEM_PAYLOAD,
     [](Written& w) {
         w.pendingItem = 3;
         w.itemPending = true;
     },
     [](Written& w) {
         w.pendingItem = 3;
         w.itemPending = true;
     }},
    {"Out",
     8,
     23,
     {1},
     [](Written& w) { w.rivalOut = true; },
     [](Written& w) { w.rivalOut = true; }},
    {"YouOut",
     9,
     24,
     {1},
     [](Written& w) { w.localOut = true; },
     [](Written& w) { w.localOut = true; }},
    {"Leave",
     10,
     25,
     {0},
     [](Written& w) { w.rivalConnected = false; },
     [](Written& w) { w.rivalConnected = false; }},
    {"Health", 11, 26, intPayload({0}), [](Written& w) { w.rivalHealth = 0; },
     [](Written& w) { w.rivalHealth = 0; }},
    {"Map", 12, 0, intPayload({3}), [](Written& w) { w.map = 3; }, nullptr},
    // The guest keeps its own computed height for the host's replica.
    {"Position", 13, 28, intPayload({1500, 250}), [](Written& w) { w.rivalX = 1500; },
     [](Written& w) {
         w.rivalX = 1500;
         w.rivalY = 250;
     }},
    // The item "none" is a kind a peer may send.
    {"ItemNone", 7, 22, concat({intPayload({-1}), Bytes{1}}),
     [](Written& w) {
         // The kind is already -1 before the message, so only the pending flag tells a handled
         // "none" from a refused item.
         w.pendingItem = -1;
         w.itemPending = true;
     },
     [](Written& w) {
         w.pendingItem = -1;
         w.itemPending = true;
     }},
    // A number outside its field's range is refused on receive: nothing changes.
    {"CraftOutOfRange", 1, 16, intPayload({-7}), [](Written&) {}, [](Written&) {}},
    {"ItemOutOfRange", 7, 22, concat({intPayload({1000000}), Bytes{1}}), [](Written&) {},
     [](Written&) {}},
    {"MapOutOfRange", 12, 0, intPayload({7}), [](Written&) {}, nullptr},
    {"PositionOutOfRange", 13, 28, intPayload({-5, 250}), [](Written&) {}, [](Written&) {}},
};

class ReceiveTable : public ::testing::TestWithParam<TableCase> {
protected:
    void SetUp() override {
        resetNetState();
        // Differs from the 3 in the map row, so that a received map is visible as a change.
        menuScreen.mapNumber = 2;
        // Comes after the reset, which marks the rival as not connected, while the leave row needs
        // a connected one to clear. No socket is involved, since the tests hand over the bytes
        // themselves.
        attachHostGuest(NO_SOCKET);
    }
    // Also empties both receive buffers, so bytes left by one row cannot run into the next.
    void TearDown() override { closeNetSides(); }

    // Delivers one complete message, header included, as if it had just come off the socket.
    static void toHost(int code, const Bytes& payload) {
        const Bytes m = message(code, payload);
        netHost.takeReceivedBytes(m.data(), static_cast<int>(m.size()));
    }
    static void toGuest(int code, const Bytes& payload) {
        const Bytes m = message(code, payload);
        netGuest.takeReceivedBytes(m.data(), static_cast<int>(m.size()));
    }
};

TEST_P(ReceiveTable, GuestActsOnTheHostsCode) {
    // Taken before the message is delivered; afterwards it would already contain the change it is
    // meant to predict.
    Written expected = observe();
    GetParam().atGuest(expected);
    toGuest(GetParam().hostCode, GetParam().payload);
    EXPECT_EQ(observe(), expected);
}

TEST_P(ReceiveTable, HostActsOnTheGuestsCode) {
    // Leaves the test before the row's empty host change could be called.
    if (GetParam().guestCode == 0) GTEST_SKIP() << "the guest has no code for this kind";
    Written expected = observe();
    GetParam().atHost(expected);
    toHost(GetParam().guestCode, GetParam().payload);
    EXPECT_EQ(observe(), expected);
}

// The two directions use separate codes, 1 to 13 from the host and 16 to 28 from the guest. A host
// that is sent its own code must leave the state as it was.
TEST_P(ReceiveTable, HostIgnoresItsOwnCode) {
    const Written before = observe();
    toHost(GetParam().hostCode, GetParam().payload);
    EXPECT_EQ(observe(), before);
}

TEST_P(ReceiveTable, GuestIgnoresItsOwnCode) {
    if (GetParam().guestCode == 0) GTEST_SKIP() << "the guest has no code for this kind";
    const Written before = observe();
    toGuest(GetParam().guestCode, GetParam().payload);
    EXPECT_EQ(observe(), before);
}

// The row names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(EveryCode, ReceiveTable, ::testing::ValuesIn(TABLE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A TEST_F on the parameterised fixture gets the same setup but has no row, so GetParam() must not
// be used in it.
TEST_F(ReceiveTable, FlagBytesOtherThanOneStillReadAsSet) {
    toHost(18, {0x7F});
    EXPECT_TRUE(race.rivalLiftHeld);
    // The second message shows that the flag is written as received: 0x7F sets it and 0 clears it
    // again.
    toHost(18, {0});
    EXPECT_FALSE(race.rivalLiftHeld);
}

TEST_F(ReceiveTable, GuestReadyTogglesTheHostsRivalMark) {
    toHost(17, {1});
    EXPECT_TRUE(race.rivalFlyer().ready);
    // Ready can be taken back, so the byte's value counts and not just the arrival of the code.
    toHost(17, {0});
    EXPECT_FALSE(race.rivalFlyer().ready);
}

}  // namespace
