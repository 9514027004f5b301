// The menus without a pointer, through the window procedure: keys and a pad's buttons move the
// hover's highlight and press what it lights.
#include "../screens/TempWorkDir.h"
#include "ShellFixture.h"
#include "shell/PlayerInput.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace menukeyscases {

constexpr intptr_t PRESS = 1;
constexpr uintptr_t TAB = 9, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40;

class MenuKeys : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        forgetMenuFocus();
        mainWindow.helpShown = false;
    }
    void key(uintptr_t code) { send(WMSG_KEYDOWN, code, PRESS); }
    void pad(uint32_t button) {
        send(WMSG_PAD_DOWN, button);
        send(WMSG_PAD_UP, button);
    }
    // The screen changed: its paint starts its keys at its first button.
    void arrive() { paint(); }
};

TEST_F(MenuKeys, TheTitleRoomAndBackByKeysAndByPad) {
    key(RIGHT);  // shows the focus, on Solo
    EXPECT_EQ(menuScreen.buttonHighlight.x, 0);
    EXPECT_EQ(menuScreen.buttonHighlight.width, 300);
    key(RIGHT);
    EXPECT_EQ(menuScreen.buttonHighlight.x, 400);
    key(LEFT);
    key(VKEY_RETURN);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
    arrive();
    // The room starts at Start; Up goes to the lowest craft, which chooses craft 1.
    key(UP);
    EXPECT_EQ(menuScreen.sideHighlight.y, 0) << "Start lit";
    key(UP);
    EXPECT_EQ(menuScreen.sideHighlight.width, 0) << "one highlight at a time";
    EXPECT_EQ(menuScreen.buttonHighlight.y, 237);
    key(VKEY_RETURN);
    EXPECT_EQ(menuScreen.chosenCraftValue(), 1);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
    key(VKEY_ESCAPE);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_TITLE);
    arrive();
    // The same with a pad: the d-pad, A and B.
    pad(PAD_A);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
    arrive();
    pad(PAD_LEFT);  // shows Start
    pad(PAD_LEFT);
    pad(PAD_LEFT);
    pad(PAD_LEFT);  // the left map button
    pad(PAD_A);
    EXPECT_EQ(menuScreen.chosenMap(), 3);
    pad(PAD_B);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_TITLE);
    menuScreen.mapNumber = 2;
}

// The field keeps the keys it takes; Tab and the arrows lead out of it, and a character typed
// on a button goes back to it. Windows sends Tab also as a character, which must not.
TEST_F(MenuKeys, TheAddressFieldKeepsItsKeys) {
    mainWindow.currentScreen = SCREEN_NET_MENU;
    menuScreen.menuPage = MENU_PAGE_NET;
    menuScreen.joinField.reset("10.0.0.");
    arrive();
    send(WMSG_CHAR, '7');
    EXPECT_EQ(menuScreen.joinField.value(), "10.0.0.7");
    key(VKEY_BACK);
    EXPECT_EQ(menuScreen.joinField.value(), "10.0.0.");
    send(WMSG_CHAR, '9');
    key(TAB);
    send(WMSG_CHAR, TAB);
    EXPECT_FALSE(menuScreen.fieldFocused);
    EXPECT_EQ(menuScreen.buttonHighlight.y, 90) << "Host lit";
    key(DOWN);
    EXPECT_EQ(menuScreen.buttonHighlight.y, 280) << "Join lit";
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_NET_MENU);
    send(WMSG_CHAR, '1');
    EXPECT_TRUE(menuScreen.fieldFocused);
    EXPECT_EQ(menuScreen.joinField.value(), "10.0.0.91");
    // In the field Escape undoes the edit first, then goes back.
    key(VKEY_ESCAPE);
    EXPECT_EQ(menuScreen.joinField.value(), "10.0.0.");
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_NET_MENU);
    key(VKEY_ESCAPE);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_TITLE);
}

// Seven hosts found, four shown: the keys and the d-pad walk down the rows and on down the
// list, the focus staying on the last row while the list scrolls under it, and back up to the
// field; Enter (or A) then joins the host the focus is on, as a click on its row does.
TEST_F(MenuKeys, TheKeysScrollTheHostsFoundAndJoinTheFocusedOne) {
    struct Step {
        bool down;
        size_t first;  // the first host shown after the step
        int32_t row;   // the row with the focus, -1 for the field
    };
    const Step walk[] = {
        {true, 0, 0},  {true, 0, 1},   {true, 0, 2},  {true, 0, 3},  {true, 1, 3},
        {true, 2, 3},  {true, 3, 3},   {true, 3, 3},  // the last host: nothing more below
        {false, 3, 2}, {false, 3, 1},  {false, 3, 0}, {false, 2, 0}, {false, 1, 0},
        {false, 0, 0}, {false, 0, -1},  // and up into the field
        {true, 0, 0},  {true, 0, 1},   {true, 0, 2},  {true, 0, 3},  {true, 1, 3},
        {true, 2, 3},  // on the sixth host
    };
    struct Way {
        const char* name;
        bool pad;
    };
    for (const Way way : {Way{"keys", false}, Way{"pad", true}}) {
        SCOPED_TRACE(way.name);
        TempWorkDir folder;  // the joined address is kept in a Config.ini of its own
        LoopbackPeer host;
        ASSERT_TRUE(host.listen());
        forgetMenuFocus();
        mainWindow.currentScreen = SCREEN_NET_MENU;
        menuScreen.menuPage = MENU_PAGE_NET;
        menuScreen.openNetMenu("");
        // Only the sixth is listened on; the others are never joined.
        lanDiscovery.found.clear();
        for (uint16_t i = 0; i < 7; ++i) {
            const uint16_t port = i == 5 ? host.port : static_cast<uint16_t>(1 + i);
            lanDiscovery.found.push_back(FoundHost{LOOPBACK, port, 0, lanDiscovery.ticks});
        }
        arrive();
        for (size_t i = 0; i < std::size(walk); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            if (way.pad) {
                pad(walk[i].down ? PAD_DOWN : PAD_UP);
            } else {
                key(walk[i].down ? DOWN : UP);
            }
            EXPECT_EQ(menuScreen.firstFoundShown(), walk[i].first);
            EXPECT_EQ(menuScreen.hostFocused, walk[i].row);
            EXPECT_EQ(menuScreen.fieldFocused, walk[i].row < 0);
            EXPECT_EQ(mainWindow.currentScreen, SCREEN_NET_MENU);
        }
        if (way.pad) {
            pad(PAD_A);
        } else {
            key(VKEY_RETURN);
        }
        expectJoined(host);
        race.rivalFlyer().setConnected(false);
        mainWindow.netRole = ROLE_NONE;
    }
    lanDiscovery.found.clear();
}

}  // namespace menukeyscases
}  // namespace
