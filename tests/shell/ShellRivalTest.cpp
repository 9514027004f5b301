#include <fstream>

#include "../screens/TempWorkDir.h"
#include "TestWindow.h"
#include "LoopbackPeer.h"
#include "ShellFixture.h"
#include "shell/PlayerInput.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace rivalcases {

// Wire codes of the two directions.
constexpr int16_t HOST_CRAFT = 1, HOST_READY = 2, HOST_LIFT = 3, HOST_BOOST = 4, HOST_LEAVE = 10,
                  HOST_MAP = 12;
constexpr int16_t GUEST_CRAFT = 16, GUEST_READY = 17, GUEST_LIFT = 18, GUEST_BOOST = 19,
                  GUEST_LEAVE = 25;

constexpr int EMPTY_X = 20, EMPTY_Y = 20;
constexpr int START_X = 816, START_Y = 423, BACK_X = 816, BACK_Y = 498;
constexpr int JOIN_X = 840, JOIN_Y = 325;

::testing::AssertionResult nextIs(LoopbackPeer& peer, int16_t code, int value) {
    WireMessage message;
    if (!peer.read(message)) {
        return ::testing::AssertionFailure() << "no message, expected code " << code;
    }
    const int got = message.payload.size() == 4 ? message.intAt(0) : message.byteAt(0);
    if (message.code != code || got != value) {
        return ::testing::AssertionFailure() << "got code " << message.code << " value " << got
                                             << ", expected code " << code << " value " << value;
    }
    return ::testing::AssertionSuccess();
}

// The guest's way in, through the network menu's Join with a settings file that points at a
// scripted host on a free loopback port.
class GuestSession : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(host.listen());
        std::ofstream settings(folder.path / "Config.ini");
        settings << "[Server]\nIP=127.0.0.1\nPort=" << host.port << "\n";
        settings.close();
        mainWindow.currentScreen = SCREEN_NET_MENU;
        menuScreen.menuPage = MENU_PAGE_NET;
        click(JOIN_X, JOIN_Y);
        ASSERT_TRUE(host.accept(window));
        // The connect's outcome comes as a notice, with the window painting meanwhile.
        for (int i = 0; i < 400 && !race.rivalFlyer().isConnected(); ++i) pumpMessages(5);
        race.localFlyer().itemSlots = {ITEM_NONE, ITEM_NONE};
    }
    void TearDown() override {
        netGuest.close();
        ShellTest::TearDown();
    }

    TempWorkDir folder;
    LoopbackPeer host;
};

TEST_F(GuestSession, JoinTakesTheGuestRoleAndConnects) {
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_GUEST_ROOM);
    EXPECT_EQ(menuScreen.menuPage, MENU_PAGE_ROOM);
    EXPECT_EQ(mainWindow.netRole, ROLE_GUEST);
    EXPECT_EQ(race.guestMode, NET_MODE_GUEST);
    EXPECT_EQ(race.hostMode, NET_MODE_GUEST);
    EXPECT_TRUE(race.rivalFlyer().isConnected());
    EXPECT_TRUE(host.nothingWaiting());
}

TEST_F(GuestSession, EveryRoomClickSendsTheCraft) {
    click(EMPTY_X, EMPTY_Y);
    EXPECT_TRUE(nextIs(host, GUEST_CRAFT, 0));
    click(640, 230);  // middle button: craft 2
    EXPECT_TRUE(nextIs(host, GUEST_CRAFT, 2));
    click(184, 411);  // the guest's map buttons change nothing but still send the craft
    EXPECT_TRUE(nextIs(host, GUEST_CRAFT, 2));
    // Ready carries the new state, then the click's craft follows.
    click(START_X, START_Y);
    EXPECT_TRUE(nextIs(host, GUEST_READY, 1));
    EXPECT_TRUE(nextIs(host, GUEST_CRAFT, 2));
    click(START_X, START_Y);
    EXPECT_TRUE(nextIs(host, GUEST_READY, 0));
    EXPECT_TRUE(nextIs(host, GUEST_CRAFT, 2));
    // Moves send nothing.
    move(START_X, START_Y);
    move(640, 114);
    EXPECT_TRUE(host.nothingWaiting());
}

TEST_F(GuestSession, RaceInputNotifiesTheHost) {
    mainWindow.currentScreen = SCREEN_RACE;
    send(WMSG_KEYDOWN, VKEY_SPACE);
    EXPECT_TRUE(nextIs(host, GUEST_BOOST, 1));
    send(WMSG_KEYDOWN, VKEY_SPACE);  // an auto-repeat sends again
    EXPECT_TRUE(nextIs(host, GUEST_BOOST, 1));
    send(WMSG_KEYUP, VKEY_SPACE);
    EXPECT_TRUE(nextIs(host, GUEST_BOOST, 0));
    send(WMSG_KEYDOWN, 'A');  // every key is passed on, and each one notifies
    EXPECT_TRUE(nextIs(host, GUEST_BOOST, 0));
    click(300, 300);
    EXPECT_TRUE(nextIs(host, GUEST_LIFT, 1));
    send(WMSG_LBUTTONUP, 0, packMousePosition(300, 300));
    EXPECT_TRUE(nextIs(host, GUEST_LIFT, 0));
    send(WMSG_RBUTTONDOWN, 0, packMousePosition(300, 300));  // no item held: nothing
    send(WMSG_MOUSEMOVE, 0, packMousePosition(310, 300));
    EXPECT_TRUE(host.nothingWaiting());
}

TEST_F(GuestSession, NothingIsSentWithoutAConnectedRival) {
    race.rivalFlyer().setConnected(false);
    click(EMPTY_X, EMPTY_Y);
    click(640, 230);
    mainWindow.currentScreen = SCREEN_RACE;
    send(WMSG_KEYDOWN, VKEY_SPACE);
    send(WMSG_KEYUP, VKEY_SPACE);
    click(300, 300);
    send(WMSG_LBUTTONUP, 0, packMousePosition(300, 300));
    // The first message after all that is the one sent once the rival is back.
    race.rivalFlyer().setConnected(true);
    send(WMSG_KEYDOWN, VKEY_SPACE);
    EXPECT_TRUE(nextIs(host, GUEST_BOOST, 1));
    EXPECT_TRUE(host.nothingWaiting());
}

TEST_F(GuestSession, BackSendsLeaveThenCloses) {
    click(BACK_X, BACK_Y);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_TITLE);
    EXPECT_EQ(menuScreen.menuPage, MENU_PAGE_TITLE);
    EXPECT_FALSE(race.rivalFlyer().isConnected());
    EXPECT_TRUE(nextIs(host, GUEST_LEAVE, 0));
    EXPECT_TRUE(host.closedByGame()) << "no craft after the leave message, then the close";
    EXPECT_EQ(mainWindow.netRole, ROLE_GUEST) << "the role is never reset";
}

// Race after race: a race's end resets the guest's Ready, and the first press after it makes
// the guest ready again (its button reads READY); the host's craft, announced before the first
// race, is still the one the room shows.
TEST_F(GuestSession, AfterEachRaceOnePressMakesTheGuestReady) {
    constexpr int16_t HOST_START = 6, HOST_OUT = 8;
    auto hostSends = [&](int16_t code, std::vector<uint8_t> payload) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(code), 0,
                                   static_cast<uint8_t>(payload.size()), 0};
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        ASSERT_EQ(socketSend(host.connection, bytes.data(), static_cast<int>(bytes.size())),
                  static_cast<int>(bytes.size()));
    };
    auto paintUntil = [&](int32_t screen) {
        for (int i = 0; i < 400 && mainWindow.currentScreen != screen; ++i) {
            pumpMessages(1);
            paint();
        }
        return mainWindow.currentScreen == screen;
    };
    race.resultPauseMs = 0;
    hostSends(HOST_CRAFT, {2, 0, 0, 0});
    ASSERT_TRUE(platformtest::pumpUntil([] { return race.rivalFlyer().craftKnown; }));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_STREQ(menuScreen.readyButtonLabel(), "READY");
        click(START_X, START_Y);
        EXPECT_TRUE(nextIs(host, GUEST_READY, 1));
        EXPECT_TRUE(nextIs(host, GUEST_CRAFT, 0));
        EXPECT_STREQ(menuScreen.readyButtonLabel(), "NOT READY");
        // The host starts; both pass the gate; both flyers go out.
        hostSends(HOST_READY, {1});
        ASSERT_TRUE(paintUntil(SCREEN_RACE));
        hostSends(HOST_START, {0});
        hostSends(HOST_OUT, {1});
        race.localFlyer().health = 0;
        ASSERT_TRUE(paintUntil(SCREEN_GUEST_ROOM));
        EXPECT_FALSE(menuScreen.ownReady);
        EXPECT_EQ(race.rivalFlyer().announcedCraft, 2);
        WireMessage sentInTheRace;
        while (host.read(sentInTheRace, 50)) {
        }
    }
    race.resultPauseMs = RESULT_PAUSE_MS;
    race.releaseResources();
}

// A host found on the LAN is joined with one click, and the field shows what was joined.
TEST_F(ShellTest, AClickOnAFoundHostJoinsIt) {
    TempWorkDir folder;  // the joined address is kept in a Config.ini of its own
    LoopbackPeer host;
    ASSERT_TRUE(host.listen());
    mainWindow.currentScreen = SCREEN_NET_MENU;
    menuScreen.menuPage = MENU_PAGE_NET;
    lanDiscovery.found = {FoundHost{LOOPBACK, host.port, 1, lanDiscovery.ticks}};
    click(534, 353);
    expectJoined(host);
}

// The host's room, with a connection handed to the host side directly: joining through the
// network menu would listen on the game's fixed port, which other tests may hold.
class HostSession : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(guest.connectPair(window));
        netHost.guests[0].handle = guest.client;
        netHost.guests[0].occupied = true;
        netHost.guestCount = 1;
        guest.client = NO_SOCKET;  // the host side owns it now
        mainWindow.netRole = ROLE_HOST;
        mainWindow.currentScreen = SCREEN_HOST_ROOM;
        menuScreen.menuPage = MENU_PAGE_ROOM;
        race.setNetMode(NET_MODE_HOST);
        race.rivalFlyer().setConnected(true);
        race.localFlyer().itemSlots = {ITEM_NONE, ITEM_NONE};
    }
    void TearDown() override {
        netHost.guests[0].close();
        netHost.guests[0].occupied = false;
        netHost.guestCount = 0;
        ShellTest::TearDown();
    }

    LoopbackPeer guest;
};

TEST_F(HostSession, StartGoesOutOnlyWhenTheGuestIsReady) {
    click(START_X, START_Y);
    EXPECT_TRUE(nextIs(guest, HOST_CRAFT, 0)) << "no ready message before the craft";
    EXPECT_FALSE(menuScreen.hostStartSent);
    race.rivalFlyer().setReady(true);
    click(640, 346);
    EXPECT_TRUE(nextIs(guest, HOST_CRAFT, 1));
    click(START_X, START_Y);
    EXPECT_TRUE(nextIs(guest, HOST_READY, 1));
    EXPECT_TRUE(nextIs(guest, HOST_CRAFT, 1));
    EXPECT_TRUE(menuScreen.hostStartSent);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_HOST_ROOM);
    // The next paint starts the race.
    paint();
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RACE);
    EXPECT_TRUE(guest.nothingWaiting());
    race.releaseResources();
}

TEST_F(HostSession, MapGoesOutOnlyWithAConnectedGuest) {
    click(184, 411);
    EXPECT_TRUE(nextIs(guest, HOST_MAP, 3));
    EXPECT_TRUE(nextIs(guest, HOST_CRAFT, 0));
    race.rivalFlyer().setConnected(false);
    click(296, 411);
    EXPECT_EQ(menuScreen.chosenMap(), 2);
    race.rivalFlyer().setConnected(true);
    click(EMPTY_X, EMPTY_Y);
    EXPECT_TRUE(nextIs(guest, HOST_CRAFT, 0)) << "nothing went out while nobody was there";
}

TEST_F(HostSession, RaceInputOfTheHost) {
    mainWindow.currentScreen = SCREEN_RACE;
    send(WMSG_KEYDOWN, VKEY_SPACE);
    EXPECT_TRUE(nextIs(guest, HOST_BOOST, 1));
    click(300, 300);
    EXPECT_TRUE(nextIs(guest, HOST_LIFT, 1));
    send(WMSG_LBUTTONUP, 0, packMousePosition(300, 300));
    EXPECT_TRUE(nextIs(guest, HOST_LIFT, 0));
    // Without a role nothing goes out, even with a rival flagged as there.
    mainWindow.netRole = ROLE_NONE;
    send(WMSG_KEYUP, VKEY_SPACE);
    click(300, 300);
    mainWindow.netRole = ROLE_HOST;
    send(WMSG_LBUTTONUP, 0, packMousePosition(300, 300));
    EXPECT_TRUE(nextIs(guest, HOST_LIFT, 0));
}

TEST_F(HostSession, BackSendsLeaveAndNoCraftAfterIt) {
    click(BACK_X, BACK_Y);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_TITLE);
    EXPECT_FALSE(race.rivalFlyer().isConnected());
    EXPECT_TRUE(nextIs(guest, HOST_LEAVE, 0));
    // The connection stays: the host closes only its listener.
    race.rivalFlyer().setConnected(true);
    mainWindow.currentScreen = SCREEN_RACE;
    send(WMSG_KEYDOWN, 'B');
    EXPECT_TRUE(nextIs(guest, HOST_BOOST, 0));
    EXPECT_EQ(mainWindow.netRole, ROLE_HOST);
}

// The player's keys and a pad fly as the mouse does and send what the mouse sends.
namespace flying {

constexpr int16_t GUEST_ITEM = 22;
constexpr intptr_t PRESS = 1;
constexpr intptr_t REPEAT = 1 | 0x40000000;
constexpr intptr_t RELEASE = static_cast<intptr_t>(1u | 0xC0000000u);
constexpr intptr_t RIGHT = 1 << 24;  // the extended bit: the right Ctrl
constexpr uintptr_t UP = 38, CTRL = 17, SPACE = 32;

struct Input {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

struct Sent {
    int16_t code;
    int value;
};

struct Row {
    const char* name;
    std::vector<Input> inputs;
    std::vector<Sent> sent;
    bool liftAfter;
    bool boostAfter;
    int itemsUsed;
};

const Input MOUSE_DOWN{WMSG_LBUTTONDOWN, 0, packMousePosition(300, 300)};
const Input MOUSE_UP{WMSG_LBUTTONUP, 0, packMousePosition(300, 300)};
Input keyDown(uintptr_t key, intptr_t bits = PRESS) { return {WMSG_KEYDOWN, key, bits}; }
Input keyUp(uintptr_t key, intptr_t bits = 0) { return {WMSG_KEYUP, key, RELEASE | bits}; }
Input padDown(uint32_t button) { return {WMSG_PAD_DOWN, button, 0}; }
Input padUp(uint32_t button) { return {WMSG_PAD_UP, button, 0}; }

const Row ROWS[] = {
    {"mouse", {MOUSE_DOWN, MOUSE_UP}, {{GUEST_LIFT, 1}, {GUEST_LIFT, 0}}, false, false, 0},
    {"Up held, repeats send nothing",
     {keyDown(UP), keyDown(UP, REPEAT), keyDown(UP, REPEAT)},
     {{GUEST_LIFT, 1}},
     true,
     false,
     0},
    {"Up then let go",
     {keyDown(UP), keyDown(UP, REPEAT), keyUp(UP)},
     {{GUEST_LIFT, 1}, {GUEST_LIFT, 0}},
     false,
     false,
     0},
    {"W", {keyDown('W'), keyUp('W')}, {{GUEST_LIFT, 1}, {GUEST_LIFT, 0}}, false, false, 0},
    {"key and mouse: one climb until both are up",
     {keyDown('W'), MOUSE_DOWN, keyUp('W')},
     {{GUEST_LIFT, 1}},
     true,
     false,
     0},
    {"mouse and key: the last one up ends it",
     {MOUSE_DOWN, keyDown(UP), MOUSE_UP, keyUp(UP)},
     {{GUEST_LIFT, 1}, {GUEST_LIFT, 0}},
     false,
     false,
     0},
    {"Up and W",
     {keyDown(UP), keyDown('W'), keyUp(UP), keyUp('W')},
     {{GUEST_LIFT, 1}, {GUEST_LIFT, 0}},
     false,
     false,
     0},
    {"Space, each repeat tells again",
     {keyDown(SPACE), keyDown(SPACE, REPEAT), keyUp(SPACE)},
     {{GUEST_BOOST, 1}, {GUEST_BOOST, 1}, {GUEST_BOOST, 0}},
     false,
     false,
     0},
    {"right Ctrl uses an item once however long held",
     {keyDown(CTRL, PRESS | RIGHT), keyDown(CTRL, REPEAT | RIGHT), keyUp(CTRL, RIGHT)},
     {{GUEST_ITEM, 4}},
     false,
     false,
     1},
    {"X uses an item", {keyDown('X'), keyUp('X')}, {{GUEST_ITEM, 4}}, false, false, 1},
    {"right click uses an item",
     {{WMSG_RBUTTONDOWN, 0, packMousePosition(300, 300)}},
     {{GUEST_ITEM, 4}},
     false,
     false,
     1},
    {"left Ctrl is any other key",
     {keyDown(CTRL, PRESS), keyUp(CTRL)},
     {{GUEST_BOOST, 0}, {GUEST_BOOST, 0}},
     false,
     false,
     0},
    {"pad A", {padDown(PAD_A), padUp(PAD_A)}, {{GUEST_LIFT, 1}, {GUEST_LIFT, 0}}, false, false, 0},
    {"pad A and the right trigger are one climb",
     {padDown(PAD_A), padDown(PAD_RIGHT_TRIGGER), padUp(PAD_A)},
     {{GUEST_LIFT, 1}},
     true,
     false,
     0},
    {"pad and mouse",
     {padDown(PAD_RIGHT_TRIGGER), MOUSE_DOWN, padUp(PAD_RIGHT_TRIGGER), MOUSE_UP},
     {{GUEST_LIFT, 1}, {GUEST_LIFT, 0}},
     false,
     false,
     0},
    {"pad B and the right shoulder boost",
     {padDown(PAD_B), padDown(PAD_RIGHT_SHOULDER), padUp(PAD_B)},
     {{GUEST_BOOST, 1}},
     false,
     true,
     0},
    {"pad B let go",
     {padDown(PAD_B), padUp(PAD_B)},
     {{GUEST_BOOST, 1}, {GUEST_BOOST, 0}},
     false,
     false,
     0},
    {"pad X", {padDown(PAD_X), padUp(PAD_X)}, {{GUEST_ITEM, 4}}, false, false, 1},
    {"pad Start does not pause a two-player race", {padDown(PAD_START)}, {}, false, false, 0},
    {"focus lost while climbing and boosting",
     {keyDown(UP), padDown(PAD_B), {WMSG_KILLFOCUS, 0, 0}},
     {{GUEST_LIFT, 1}, {GUEST_BOOST, 1}, {GUEST_LIFT, 0}, {GUEST_BOOST, 0}},
     false,
     false,
     0},
    {"minimised while climbing",
     {keyDown(UP), {WMSG_SIZE, SIZE_MINIMISED, 0}},
     {{GUEST_LIFT, 1}, {GUEST_LIFT, 0}},
     false,
     false,
     0},
};

}  // namespace flying

TEST_F(GuestSession, KeysAndPadFlyAsTheMouseAndSendTheSame) {
    using namespace flying;
    for (const Row& row : ROWS) {
        SCOPED_TRACE(row.name);
        mainWindow.currentScreen = SCREEN_RACE;
        mainWindow.soloRace = false;
        forgetHeldInputs();
        race.liftHeld = false;
        race.localFlyer().boosting = false;
        race.localFlyer().itemSlots = {4, ITEM_NONE};
        for (const Input& input : row.inputs) send(input.message, input.wParam, input.lParam);
        for (const Sent& sent : row.sent) EXPECT_TRUE(nextIs(host, sent.code, sent.value));
        EXPECT_TRUE(host.nothingWaiting());
        EXPECT_EQ(race.liftHeld, row.liftAfter);
        EXPECT_EQ(race.localFlyer().boosting, row.boostAfter);
        EXPECT_EQ(race.localFlyer().itemSlots[0] == ITEM_NONE ? 1 : 0, row.itemsUsed);
        EXPECT_FALSE(mainWindow.paused);
        // Whatever was held is let go before the next row.
        send(WMSG_KILLFOCUS);
        while (!host.nothingWaiting()) {
            WireMessage drained;
            host.read(drained);
        }
    }
    mainWindow.currentScreen = SCREEN_GUEST_ROOM;
}

}  // namespace rivalcases
}  // namespace
