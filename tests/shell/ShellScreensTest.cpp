/*
 * Drives the shell through its window messages and checks what each one does to the shared globals
 * `mainWindow`, `menuScreen` and `race`. A test sets the current screen, and the menu page where
 * clicks depend on it, then sends a click, move, key, timer or paint. Clicks change screens and
 * record choices, while paints build the race buffers, run race frames and start races from the
 * host and guest rooms. These globals outlive a test, so tests that enter a race make sure its
 * resources are released before they end.
 */
#include <climits>

#include "ShellFixture.h"
#include "sound/MusicTracks.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace screenscases {

// Points inside the title buttons, which share one height. The edges matter: x 200 hits Solo,
// while x 100 at the same height hits nothing.
constexpr int SOLO_X = 200, TITLE_Y = 476, NETWORK_X = 500, EXIT_X = 825;
constexpr int NET_BACK_X = 850, NET_BACK_Y = 490;
constexpr int ROOM_START_X = 816, ROOM_START_Y = 423, ROOM_BACK_X = 816, ROOM_BACK_Y = 498;

// A plain TEST without the fixture: nothing in its body creates the window or loads a picture, so
// both must exist before it begins.
TEST(ShellStartup, TheCreateMessageRanDuringStaticInitialisation) {
    EXPECT_NE(mainWindow.window, nullptr);
    EXPECT_EQ(mainWindow.instance, moduleInstance());
    EXPECT_FALSE(menuScreen.titleBackground.empty());
    EXPECT_FALSE(mainWindow.intro.background.empty());
    EXPECT_EQ(menuScreen.craftPictures[11].empty(), false);
}

// One click at x, y and the state expected after it. Screen and page are separate values: the
// solo, host and guest rooms share MENU_PAGE_ROOM, and Exit changes the screen but keeps the title
// page.
struct TransitionCase {
    const char* name;
    int32_t from;
    int32_t page;
    int x, y;
    int32_t to;
    int32_t pageAfter;
};

TEST_F(ShellTest, LeftClicksMoveTheScreenByTheTable) {
    // Expected screens are plain numbers, so the rows also pin the constants: "net nothing" begins
    // at SCREEN_NET_MENU and must still read 3. The solo room's Start is absent because it sets
    // rebuildRaceBuffers, which the loop below requires to stay false.
    const TransitionCase cases[] = {
        {"title Solo", SCREEN_TITLE, MENU_PAGE_TITLE, SOLO_X, TITLE_Y, 6, MENU_PAGE_ROOM},
        {"title Network", SCREEN_TITLE, MENU_PAGE_TITLE, NETWORK_X, TITLE_Y, 3, MENU_PAGE_NET},
        {"title Exit", SCREEN_TITLE, MENU_PAGE_TITLE, EXIT_X, TITLE_Y, 4, MENU_PAGE_TITLE},
        {"title nothing", SCREEN_TITLE, MENU_PAGE_TITLE, 20, 20, 1, MENU_PAGE_TITLE},
        {"title border", SCREEN_TITLE, MENU_PAGE_TITLE, 100, TITLE_Y, 1, MENU_PAGE_TITLE},
        {"net Back", SCREEN_NET_MENU, MENU_PAGE_NET, NET_BACK_X, NET_BACK_Y, 1, MENU_PAGE_TITLE},
        {"net nothing", SCREEN_NET_MENU, MENU_PAGE_NET, 20, 20, 3, MENU_PAGE_NET},
        {"solo craft", SCREEN_SOLO_ROOM, MENU_PAGE_ROOM, 640, 230, 6, MENU_PAGE_ROOM},
        {"solo Back", SCREEN_SOLO_ROOM, MENU_PAGE_ROOM, ROOM_BACK_X, ROOM_BACK_Y, 1,
         MENU_PAGE_TITLE},
        {"host Back", SCREEN_HOST_ROOM, MENU_PAGE_ROOM, ROOM_BACK_X, ROOM_BACK_Y, 1,
         MENU_PAGE_TITLE},
        {"host Start alone", SCREEN_HOST_ROOM, MENU_PAGE_ROOM, ROOM_START_X, ROOM_START_Y, 7,
         MENU_PAGE_ROOM},
        {"guest Back", SCREEN_GUEST_ROOM, MENU_PAGE_ROOM, ROOM_BACK_X, ROOM_BACK_Y, 1,
         MENU_PAGE_TITLE},
        {"guest Ready", SCREEN_GUEST_ROOM, MENU_PAGE_ROOM, ROOM_START_X, ROOM_START_Y, 8,
         MENU_PAGE_ROOM},
        // Screens that take no clicks, whatever lies under the mouse.
        {"exit screen", SCREEN_EXIT, MENU_PAGE_TITLE, SOLO_X, TITLE_Y, 4, MENU_PAGE_TITLE},
        {"screen 5", 5, MENU_PAGE_TITLE, SOLO_X, TITLE_Y, 5, MENU_PAGE_TITLE},
        {"result", SCREEN_RESULT, MENU_PAGE_ROOM, ROOM_START_X, ROOM_START_Y, 9, MENU_PAGE_ROOM},
        {"screen 0", 0, MENU_PAGE_TITLE, SOLO_X, TITLE_Y, 0, MENU_PAGE_TITLE},
        {"screen 42", 42, MENU_PAGE_TITLE, SOLO_X, TITLE_Y, 42, MENU_PAGE_TITLE},
        {"screen -1", -1, MENU_PAGE_TITLE, SOLO_X, TITLE_Y, -1, MENU_PAGE_TITLE},
    };
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are set for each row, since the row before may have moved either of them.
        mainWindow.currentScreen = c.from;
        menuScreen.menuPage = c.page;
        EXPECT_EQ(click(c.x, c.y), 0);
        EXPECT_EQ(mainWindow.currentScreen, c.to);
        EXPECT_EQ(menuScreen.menuPage, c.pageAfter);
        EXPECT_FALSE(mainWindow.rebuildRaceBuffers);
        EXPECT_EQ(mainWindow.netRole, ROLE_NONE);
    }
}

TEST_F(ShellTest, RoomKindIsSetBeforeEveryRoomClick) {
    const std::pair<int32_t, int32_t> rooms[] = {{SCREEN_HOST_ROOM, ROOM_HOST},
                                                 {SCREEN_GUEST_ROOM, ROOM_GUEST},
                                                 {SCREEN_SOLO_ROOM, ROOM_SOLO}};
    for (auto [screen, kind] : rooms) {
        mainWindow.currentScreen = screen;
        menuScreen.menuPage = MENU_PAGE_ROOM;
        // 99 is none of the expected kinds, so a match proves that this click wrote the field. The
        // point 20, 20 hits no button, which keeps the screen unchanged.
        menuScreen.roomKind = 99;
        click(20, 20);
        EXPECT_EQ(menuScreen.roomKind, kind);
        EXPECT_EQ(mainWindow.currentScreen, screen);
    }
}

TEST_F(ShellTest, SoloStartStartsARaceWithTheChosenCraft) {
    mainWindow.currentScreen = SCREEN_SOLO_ROOM;
    menuScreen.menuPage = MENU_PAGE_ROOM;
    click(640, 346);  // the lowest button: craft 1
    click(ROOM_START_X, ROOM_START_Y);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RACE);
    // The click only asks for the buffers; the next paint builds them and clears the flag.
    EXPECT_TRUE(mainWindow.rebuildRaceBuffers);
    EXPECT_TRUE(localFlyerFlies(1));
    EXPECT_TRUE(race.startPending);

    paint();
    EXPECT_FALSE(mainWindow.rebuildRaceBuffers);
    // One paint does both jobs in order: it builds the 1000 pixel wide back buffer, then runs the
    // first race frame, which clears startPending.
    EXPECT_EQ(race.backBuffer.width, 1000);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RACE);
    EXPECT_FALSE(race.startPending) << "the first race frame ran";
    // The test stops in mid-race, so nothing else here would free the surfaces.
    race.releaseResources();
}

TEST_F(ShellTest, PaintOfScreensWithoutAPictureLeavesTheWindowAlone) {
    for (int32_t screen : {5, 0, 10, -3, INT_MAX, SCREEN_EXIT}) {
        SCOPED_TRACE(screen);
        mainWindow.currentScreen = screen;
        // A known colour over the whole window makes any drawing by the paint show up as a changed
        // pixel.
        fillWindow(rgb(12, 34, 56));
        // Counted anew for each screen, so the check is that this paint started no music.
        const int tracks = trackStartCount();
        EXPECT_EQ(paint(), 0);
        EXPECT_TRUE(allPixels(windowPicture(), rgb(12, 34, 56)));
        EXPECT_EQ(trackStartCount(), tracks);
        EXPECT_EQ(mainWindow.currentScreen, screen);
    }
    // The exit screen's paint posted the quit message; take it out of the queue.
    mainWindow.currentScreen = 5;
    // Screen 5 paints nothing, so a paint handled while pumping cannot post a second quit message.
    // A quit left in the queue would reach the message loop of a later test.
    bool quitSeen = false;
    for (int i = 0; i < 100 && !quitSeen; ++i) {
        quitSeen = !pumpMessages(0);
    }
    EXPECT_TRUE(quitSeen);
}

TEST_F(ShellTest, EachScreenPaintsItsOwnPicture) {
    struct Case {
        int32_t screen;
        const char* background;
        int x, y, w, h;  // a part of the screen that only the background covers
    };
    // The regions avoid whatever is drawn over the background. The room regions run to the right
    // edge: 400 + 600 and 580 + 420 both give 1000.
    const Case cases[] = {
        {SCREEN_TITLE, "menu.bmp", 0, 0, 181, 600},
        // Left of the address panel.
        {SCREEN_NET_MENU, "멀티대기실1.bmp", 0, 0, 450, 600},
        {SCREEN_SOLO_ROOM, "SELECT.bmp", 400, 0, 600, 400},
        // Right of the meeting panel.
        {SCREEN_HOST_ROOM, "SELECT.bmp", 580, 0, 420, 400},
        {SCREEN_GUEST_ROOM, "SELECT.bmp", 580, 0, 420, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        mainWindow.currentScreen = c.screen;
        // Three rows share SELECT.bmp, so without this fill a room that painted nothing could pass
        // on the picture left by the row before.
        fillWindow(rgb(1, 2, 3));
        paint();
        const Surface expected = runPicture(c.background);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(regionMismatch(windowPicture(), c.x, c.y, expected, c.x, c.y, c.w, c.h), "");
    }
}

TEST_F(ShellTest, HostRoomStartsTheRaceOnlyWithReadyGuestAndStart) {
    struct Case {
        bool rivalReady;
        bool startSent;
        int32_t screenAfter;
    };
    // All four combinations; only the last, with both marks set, leaves room 7 for the race,
    // screen 2.
    const Case cases[] = {{false, false, 7}, {true, false, 7}, {false, true, 7}, {true, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rivalReady) + std::to_string(c.startSent));
        mainWindow.currentScreen = SCREEN_HOST_ROOM;
        mainWindow.rebuildRaceBuffers = false;
        race.rivalFlyer().setReady(c.rivalReady);
        menuScreen.hostStartSent = c.startSent;
        paint();
        EXPECT_EQ(mainWindow.currentScreen, c.screenAfter);
        const bool started = c.screenAfter == SCREEN_RACE;
        EXPECT_EQ(mainWindow.rebuildRaceBuffers, started);
        // Starting the race uses up both marks. With only one set, as in {true, false}, the paint
        // must leave it standing so that the other can still complete the pair later.
        EXPECT_EQ(race.rivalFlyer().isReady(), c.rivalReady && !started);
        EXPECT_EQ(menuScreen.hostStartSent, c.startSent && !started);
    }
    race.releaseResources();
}

TEST_F(ShellTest, GuestRoomStartsAsSoonAsTheHostIsReady) {
    mainWindow.currentScreen = SCREEN_GUEST_ROOM;
    paint();
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_GUEST_ROOM);
    // The craft is set directly instead of by a click; the paint that starts the race must hand it
    // to the local flyer.
    menuScreen.chosenCraft = 2;
    // The guest needs no start mark of its own: the host's ready mark alone starts the race, and
    // is cleared by it.
    race.rivalFlyer().setReady(true);
    paint();
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RACE);
    EXPECT_TRUE(mainWindow.rebuildRaceBuffers);
    EXPECT_FALSE(race.rivalFlyer().isReady());
    EXPECT_TRUE(localFlyerFlies(2));
    race.releaseResources();
}

TEST_F(ShellTest, SoloRaceWhoseFlyerIsOutReturnsToTheRoom) {
    mainWindow.currentScreen = SCREEN_SOLO_ROOM;
    menuScreen.menuPage = MENU_PAGE_ROOM;
    click(ROOM_START_X, ROOM_START_Y);
    // The first paint builds the buffers and runs the first frame; the second is an ordinary
    // frame.
    paint();
    paint();
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_RACE);
    // Stands in for flying to the end. The next paint must notice it, free the surfaces and go
    // back to the room.
    race.localFlyer().outOfRace = true;
    paint();
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
    EXPECT_TRUE(race.backBuffer.empty()) << "the race released its surfaces";
}

TEST_F(ShellTest, MouseMovesOnlyHighlight) {
    const int32_t screens[] = {SCREEN_TITLE, SCREEN_NET_MENU, SCREEN_SOLO_ROOM};
    const int32_t pages[] = {MENU_PAGE_TITLE, MENU_PAGE_NET, MENU_PAGE_ROOM};
    // Read in step with the two arrays above: entry i is a point over a button of screen i and
    // page i.
    const std::pair<int, int> over[] = {{EXIT_X, TITLE_Y}, {NET_BACK_X, NET_BACK_Y}, {640, 230}};
    for (int i = 0; i < 3; ++i) {
        mainWindow.currentScreen = screens[i];
        menuScreen.menuPage = pages[i];
        // A width of 0 means no highlight, so a nonzero width afterwards comes from this move.
        menuScreen.buttonHighlight = {};
        EXPECT_EQ(move(over[i].first, over[i].second), 0);
        EXPECT_NE(menuScreen.buttonHighlight.width, 0) << screens[i];
        EXPECT_EQ(mainWindow.currentScreen, screens[i]);
        EXPECT_EQ(menuScreen.menuPage, pages[i]);
    }
    // Not on the race, the result or the exit screen.
    for (int32_t screen : {SCREEN_RACE, SCREEN_RESULT, SCREEN_EXIT, 5}) {
        mainWindow.currentScreen = screen;
        // The title page has its Exit button under this point, so only the screen number can keep
        // the highlight off.
        menuScreen.menuPage = MENU_PAGE_TITLE;
        menuScreen.buttonHighlight = {};
        move(EXIT_X, TITLE_Y);
        EXPECT_EQ(menuScreen.buttonHighlight.width, 0) << screen;
    }
}

TEST_F(ShellTest, MousePositionIsTwoUnsignedHalves) {
    // Bits above the low 32 are not part of the position.
    const intptr_t high = static_cast<intptr_t>(sizeof(intptr_t) > 4 ? (intptr_t{1} << 40) : 0);
    send(WMSG_LBUTTONDOWN, 0, high | packMousePosition(SOLO_X, TITLE_Y));
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);

    // A position left of or above the window is a large unsigned number, never a button.
    mainWindow.currentScreen = SCREEN_TITLE;
    menuScreen.menuPage = MENU_PAGE_TITLE;
    // As an unsigned 16-bit half, -1 reads as 65535, far beyond the 1000 pixel width. The last
    // value has every bit set, so both halves read 65535.
    for (intptr_t lParam : {packMousePosition(-1, TITLE_Y), packMousePosition(SOLO_X, -1),
                            static_cast<intptr_t>(-1)}) {
        send(WMSG_LBUTTONDOWN, 0, lParam);
        EXPECT_EQ(mainWindow.currentScreen, SCREEN_TITLE);
    }
}

TEST_F(ShellTest, RaceInputReachesTheRaceOnlyInARace) {
    Flyer& local = race.localFlyer();
    // A known start, so the key press sent outside a race would show if it got through.
    local.boosting = false;
    send(WMSG_KEYDOWN, VKEY_SPACE);
    click(10, 300);
    EXPECT_FALSE(local.isBoosting());
    EXPECT_FALSE(race.liftHeld);

    mainWindow.currentScreen = SCREEN_RACE;
    EXPECT_EQ(send(WMSG_KEYDOWN, VKEY_SPACE), 0);
    EXPECT_TRUE(local.isBoosting());
    // The click is a press without a release, so liftHeld stays true until a WMSG_LBUTTONUP
    // arrives during a race.
    EXPECT_EQ(click(10, 300), 0);
    EXPECT_TRUE(race.liftHeld);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RACE) << "a click in a race is a lift";

    mainWindow.currentScreen = SCREEN_TITLE;
    // Releases are dropped outside a race just as presses are, so boost and lift both stay on.
    send(WMSG_KEYUP, VKEY_SPACE);
    send(WMSG_LBUTTONUP, 0, packMousePosition(10, 300));
    EXPECT_TRUE(local.isBoosting());
    EXPECT_TRUE(race.liftHeld);

    mainWindow.currentScreen = SCREEN_RACE;
    EXPECT_EQ(send(WMSG_KEYUP, VKEY_SPACE), 0);
    EXPECT_EQ(send(WMSG_LBUTTONUP, 0, packMousePosition(10, 300)), 0);
    EXPECT_FALSE(local.isBoosting());
    EXPECT_FALSE(race.liftHeld);
    EXPECT_EQ(send(WMSG_RBUTTONDOWN, 0, packMousePosition(10, 300)), 0);
}

TEST_F(ShellTest, NetEventsWithoutARoleAreDropped) {
    // The socket number is made up; with no network role, neither a read nor a close event may
    // change the screen.
    EXPECT_EQ(send(WMSG_NETEVENT, static_cast<uintptr_t>(12345), NET_FD_READ), 0);
    EXPECT_EQ(send(WMSG_NETEVENT, static_cast<uintptr_t>(12345), NET_FD_CLOSE), 0);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_TITLE);
}

TEST_F(ShellTest, TimerInvalidatesSoAPaintFollows) {
    mainWindow.currentScreen = SCREEN_TITLE;
    const int32_t before = menuScreen.paintCount;
    EXPECT_EQ(send(WMSG_TIMER, 7), 0);
    bool painted = false;
    // The timer message does not paint by itself: the paint comes later through the queue. The
    // loop pumps until the count changes, and gives up after 200 rounds so that a missing paint
    // fails the test instead of hanging it.
    for (int i = 0; i < 200 && !painted; ++i) {
        pumpMessages(10);
        painted = menuScreen.paintCount != before;
    }
    EXPECT_TRUE(painted);
}

}  // namespace screenscases
}  // namespace
