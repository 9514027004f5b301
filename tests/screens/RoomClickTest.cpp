/*
 * Presses the room page's buttons straight on a MenuScreen and checks both the code onMouse
 * returns and the state it leaves. The tests set the room kind before each event, so one menu can
 * play solo, host and guest in turn. The menu is new for each test, but the rival flyer belongs to
 * the global race, so its flags are cleared before and after. Back returns 1 and turns the page to
 * the title, so a test has to set the room page again before it goes on pressing.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/MenuScreen.h"
#include "shell/Globals.h"

namespace {

// One spot serves two rooms: the host's Start and the guest's READY button.
constexpr int32_t START_X = 816, START_Y = 423;
constexpr int32_t BACK_X = 816, BACK_Y = 498;
constexpr int32_t LEFT_MAP_X = 184, RIGHT_MAP_X = 296, MAP_Y = 411;

// The host's and the guest's forms of the room, with no socket behind them: sends go nowhere.
class RoomClicks : public ::testing::Test {
protected:
    void SetUp() override {
        menu.load();
        menu.menuPage = MENU_PAGE_ROOM;
        Flyer& rival = race.rivalFlyer();
        rival.setConnected(false);
        rival.setReady(false);
    }
    void TearDown() override {
        race.rivalFlyer().setConnected(false);
        race.rivalFlyer().setReady(false);
    }

    // The room kind stays set after the call; the `true` makes this a press, where MovesNeverAct
    // passes false.
    int32_t click(int32_t kind, int32_t x, int32_t y) {
        menu.roomKind = kind;
        return menu.onMouse(x, y, true, nullptr);
    }

    MenuScreen menu;
};

TEST_F(RoomClicks, CraftButtonsActTheSameInEveryRoom) {
    for (int32_t kind : {ROOM_SOLO, ROOM_HOST, ROOM_GUEST}) {
        SCOPED_TRACE(kind);
        // Pressed in the order 2, 1, 0 so that each press has to change the choice; ending on 0
        // gives the next kind the same start.
        EXPECT_EQ(click(kind, 640, 230), 6 + kind);
        EXPECT_EQ(menu.chosenCraft, 2);
        EXPECT_EQ(click(kind, 640, 346), 6 + kind);
        EXPECT_EQ(menu.chosenCraft, 1);
        EXPECT_EQ(click(kind, 640, 114), 6 + kind);
        EXPECT_EQ(menu.chosenCraft, 0);
        EXPECT_EQ(click(kind, 20, 20), 6 + kind);
    }
}

TEST_F(RoomClicks, HostStartNeedsAReadyGuest) {
    // The code is 7 whether or not the start goes out, so only hostStartSent tells the cases
    // apart.
    EXPECT_EQ(click(ROOM_HOST, START_X, START_Y), 7);
    EXPECT_FALSE(menu.hostStartSent);

    race.rivalFlyer().setConnected(true);
    EXPECT_EQ(click(ROOM_HOST, START_X, START_Y), 7);
    EXPECT_FALSE(menu.hostStartSent) << "guest there but not ready";

    race.rivalFlyer().setReady(true);
    EXPECT_EQ(click(ROOM_HOST, START_X, START_Y), 7);
    EXPECT_TRUE(menu.hostStartSent);
    EXPECT_FALSE(menu.ownReady);
}

// A press does what the button reads, whatever came before: after any number of presses and a
// reset by Back, the first press makes the guest ready.
TEST_F(RoomClicks, GuestReadyDoesWhatItsButtonReads) {
    // Even counts reach Back not ready and odd ones ready: three presses read READY, NOT READY,
    // READY and leave ownReady true.
    for (int pressesBefore = 0; pressesBefore <= 3; ++pressesBefore) {
        SCOPED_TRACE(pressesBefore);
        for (int press = 0; press < pressesBefore; ++press) {
            // Taken before the press, which changes what the button reads.
            const std::string label = menu.readyButtonLabel();
            EXPECT_EQ(click(ROOM_GUEST, START_X, START_Y), 8);
            EXPECT_EQ(menu.ownReady, label == "READY") << "press " << press + 1;
            EXPECT_STREQ(menu.readyButtonLabel(), menu.ownReady ? "NOT READY" : "READY");
        }
        EXPECT_EQ(click(ROOM_GUEST, BACK_X, BACK_Y), 1);
        EXPECT_FALSE(menu.ownReady);
        menu.menuPage = MENU_PAGE_ROOM;
        EXPECT_STREQ(menu.readyButtonLabel(), "READY");
        click(ROOM_GUEST, START_X, START_Y);
        EXPECT_TRUE(menu.ownReady) << "the first press after the reset";
        click(ROOM_GUEST, START_X, START_Y);
        EXPECT_FALSE(menu.ownReady);
        click(ROOM_GUEST, BACK_X, BACK_Y);
        menu.menuPage = MENU_PAGE_ROOM;
    }
    // The guest pressed the host's Start spot all along, and no start was sent.
    EXPECT_FALSE(menu.hostStartSent);
}

TEST_F(RoomClicks, BackLeavesTheNetworkRoomsClearingTheRival) {
    for (int32_t kind : {ROOM_HOST, ROOM_GUEST}) {
        SCOPED_TRACE(kind);
        menu.menuPage = MENU_PAGE_ROOM;
        // Set again in each round, so that Back has something to clear for both kinds.
        menu.ownReady = true;
        race.rivalFlyer().setConnected(true);
        race.rivalFlyer().setReady(true);
        EXPECT_EQ(click(kind, BACK_X, BACK_Y), 1);
        EXPECT_EQ(menu.menuPage, MENU_PAGE_TITLE);
        EXPECT_FALSE(menu.ownReady);
        EXPECT_FALSE(race.rivalFlyer().isReady());
        EXPECT_FALSE(race.rivalFlyer().isConnected());
    }
}

TEST_F(RoomClicks, SoloBackTouchesNoRival) {
    race.rivalFlyer().setReady(true);
    menu.ownReady = true;
    EXPECT_EQ(click(ROOM_SOLO, BACK_X, BACK_Y), 1);
    EXPECT_EQ(menu.menuPage, MENU_PAGE_TITLE);
    EXPECT_TRUE(race.rivalFlyer().isReady());
    EXPECT_TRUE(menu.ownReady);
}

TEST_F(RoomClicks, OnlyTheHostChoosesTheMap) {
    EXPECT_EQ(click(ROOM_GUEST, LEFT_MAP_X, MAP_Y), 8);
    EXPECT_EQ(menu.mapNumber, 2);
    EXPECT_EQ(menu.mapHighlight.x, 133) << "the guest's map buttons still highlight";

    // Left steps the map from 2 to 3, even with no guest connected, and right steps it back.
    EXPECT_EQ(click(ROOM_HOST, LEFT_MAP_X, MAP_Y), 7);
    EXPECT_EQ(menu.mapNumber, 3);
    race.rivalFlyer().setConnected(true);
    EXPECT_EQ(click(ROOM_HOST, RIGHT_MAP_X, MAP_Y), 7);
    EXPECT_EQ(menu.mapNumber, 2);

    // A map from the host arrives on the guest unchecked and stays until the next one.
    menu.setChosenMap(3);
    // Right took the host from 3 to 2 above, so a 3 that stays shows the guest's press was
    // ignored.
    EXPECT_EQ(click(ROOM_GUEST, RIGHT_MAP_X, MAP_Y), 8);
    EXPECT_EQ(menu.chosenMap(), 3);
}

TEST_F(RoomClicks, MovesNeverAct) {
    // Gives a wrongly acting Back a flag to clear, which the last check would notice.
    race.rivalFlyer().setReady(true);
    for (int32_t kind : {ROOM_SOLO, ROOM_HOST, ROOM_GUEST}) {
        menu.roomKind = kind;
        for (auto [x, y] : {std::pair{START_X, START_Y}, std::pair{BACK_X, BACK_Y},
                            std::pair{LEFT_MAP_X, MAP_Y}, std::pair{640, 230}}) {
            menu.onMouse(x, y, false, nullptr);
        }
    }
    // Checked once after all twelve moves, as nothing in the loops resets the state.
    EXPECT_EQ(menu.menuPage, MENU_PAGE_ROOM);
    EXPECT_EQ(menu.readyClicks, 0);
    EXPECT_FALSE(menu.hostStartSent);
    EXPECT_EQ(menu.mapNumber, 2);
    EXPECT_EQ(menu.chosenCraft, 0);
    EXPECT_TRUE(race.rivalFlyer().isReady());
}

}  // namespace
