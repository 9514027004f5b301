/*
 * Drives a MenuScreen with mouse moves and clicks at fixed points, then checks the returned
 * number, the page and the highlight rectangles left behind. One table of buttons feeds both the
 * hit and the miss test: points one unit inside a bound must hit, points on or just past it must
 * miss. Moves go through a helper that first fills the rectangles with a marker, which tells a
 * cleared rectangle from an untouched one. State carries over within a test, so load() is called
 * again wherever a case needs a fresh start.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "screens/MenuScreen.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace {

// Selects one of the menu's three highlight rectangles. The title, network and craft buttons share
// Button, so what that rectangle means depends on the page; Side serves Start and the room's Back,
// Map the two map buttons.
enum class Rect { Button, Side, Map };

// The bounds are exclusive: Solo, with left 100 and right 300, is hit from x 101 to 299. The
// highlight is listed separately because it does not follow from the bounds: Start is hit between
// y 405 and 441, yet its highlight has y 0.
struct ButtonCase {
    const char* name;
    int32_t page;
    int32_t left, right, top, bottom;
    Rect rect;
    HighlightRect highlight;
    int32_t returns;  // from the solo form on the room page
};

// The buttons as the game lays them out, in the order they are tried.
const std::vector<ButtonCase> BUTTONS = {
    {"Solo", MENU_PAGE_TITLE, 100, 300, 440, 513, Rect::Button, {0, 425, 300, 116}, 6},
    {"Network", MENU_PAGE_TITLE, 400, 600, 440, 513, Rect::Button, {400, 425, 200, 116}, 3},
    {"Exit", MENU_PAGE_TITLE, 750, 900, 440, 513, Rect::Button, {750, 425, 160, 116}, 4},
    {"Host", MENU_PAGE_NET, 690, 935, 100, 206, Rect::Button, {622, 90, 330, 150}, 7},
    {"Join", MENU_PAGE_NET, 750, 930, 290, 360, Rect::Button, {622, 280, 310, 100}, 8},
    {"NetBack", MENU_PAGE_NET, 760, 935, 453, 528, Rect::Button, {622, 440, 310, 100}, 1},
    {"Craft1", MENU_PAGE_ROOM, 598, 685, 78, 150, Rect::Button, {566, 0, 140, 90}, 6},
    {"Craft2", MENU_PAGE_ROOM, 598, 685, 194, 266, Rect::Button, {565, 116, 140, 90}, 6},
    {"Craft3", MENU_PAGE_ROOM, 598, 685, 310, 382, Rect::Button, {566, 237, 140, 90}, 6},
    {"Start", MENU_PAGE_ROOM, 763, 869, 405, 441, Rect::Side, {748, 0, 130, 60}, 2},
    {"RoomBack", MENU_PAGE_ROOM, 763, 869, 480, 516, Rect::Side, {748, 70, 130, 60}, 1},
    {"MapLeft", MENU_PAGE_ROOM, 142, 226, 369, 454, Rect::Map, {133, 359, 110, 100}, 6},
    {"MapRight", MENU_PAGE_ROOM, 254, 338, 369, 454, Rect::Map, {242, 359, 110, 100}, 6},
};

// The value a move returns when it hits nothing. In the room, craft and map hits return 6 as well,
// so there the rectangles, not the result, tell a hit from a miss.
int32_t missResult(int32_t page) {
    return page == MENU_PAGE_TITLE ? 1 : page == MENU_PAGE_NET ? 3 : 6;
}

bool same(const HighlightRect& a, const HighlightRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

::testing::AssertionResult sameRect(const HighlightRect& got, const HighlightRect& want) {
    if (same(got, want)) {
        return ::testing::AssertionSuccess();
    }
    // Returning an AssertionResult makes a failed EXPECT_TRUE print both rectangles instead of a
    // bare false.
    return ::testing::AssertionFailure()
           << "got " << got.x << "," << got.y << "," << got.width << "," << got.height
           << " expected " << want.x << "," << want.y << "," << want.width << "," << want.height;
}

constexpr HighlightRect NONE{};
// Differs from NONE and from each highlight in the table, so a rectangle still holding it was not
// changed by the move.
constexpr HighlightRect SENTINEL{1, 2, 3, 4};

// Googletest builds a new fixture for each TEST_F, so tests do not share a menu, but the loops
// inside one test do.
class MenuHits : public ::testing::Test {
protected:
    void SetUp() override { menu.load(); }

    // A mouse move on the page with every rectangle holding a marker value first.
    int32_t moveOn(int32_t page, int32_t x, int32_t y) {
        // The page is set directly instead of being reached by clicks, so a case does not depend
        // on other buttons working.
        menu.menuPage = page;
        menu.roomKind = ROOM_SOLO;
        menu.buttonHighlight = SENTINEL;
        menu.sideHighlight = SENTINEL;
        menu.mapHighlight = SENTINEL;
        // With false for the pressed state this is a plain move: it may change highlights but must
        // not trigger a button.
        return menu.onMouse(x, y, false, nullptr);
    }

    // Returns a reference into menu, so the caller sees the state after the latest move.
    HighlightRect& rectOf(Rect which) {
        return which == Rect::Button ? menu.buttonHighlight
               : which == Rect::Side ? menu.sideHighlight
                                     : menu.mapHighlight;
    }

    MenuScreen menu;
};

struct Point {
    int32_t x;
    int32_t y;
    const char* where;
};

// The first four points each test one bound, with the other coordinate in the middle; the corners
// test two bounds at once. For Solo, my is (440 + 513) / 2 = 476 after integer division, giving
// 101,476 and 299,476, then 200,441 and 200,512.
std::vector<Point> justInside(const ButtonCase& b) {
    const int32_t mx = (b.left + b.right) / 2;
    const int32_t my = (b.top + b.bottom) / 2;
    return {{b.left + 1, my, "left+1"},
            {b.right - 1, my, "right-1"},
            {mx, b.top + 1, "top+1"},
            {mx, b.bottom - 1, "bottom-1"},
            {b.left + 1, b.top + 1, "top-left corner"},
            {b.right - 1, b.bottom - 1, "bottom-right corner"}};
}

// For Solo, x 99, 100 and 300 must miss, and so must y 440, 513 and 514. The points must also lie
// on no other button of the same page; the gaps in the table allow this, as between MapLeft ending
// at 226 and MapRight starting at 254.
std::vector<Point> onTheBorder(const ButtonCase& b) {
    const int32_t mx = (b.left + b.right) / 2;
    const int32_t my = (b.top + b.bottom) / 2;
    return {{b.left, my, "left"},          {b.right, my, "right"},    {mx, b.top, "top"},
            {mx, b.bottom, "bottom"},      {b.left, b.top, "corner"}, {b.left - 1, my, "left-1"},
            {mx, b.bottom + 1, "bottom+1"}};
}

TEST_F(MenuHits, JustInsideEveryBoundIsAHitThatOnlyHighlights) {
    for (const ButtonCase& b : BUTTONS) {
        for (const Point& p : justInside(b)) {
            SCOPED_TRACE(std::string(b.name) + " " + p.where);
            const int32_t result = moveOn(b.page, p.x, p.y);
            EXPECT_EQ(result, b.returns);
            EXPECT_TRUE(sameRect(rectOf(b.rect), b.highlight));
            // A hit changes only its own rectangle, and a move acts on nothing.
            for (Rect other : {Rect::Button, Rect::Side, Rect::Map}) {
                if (other != b.rect) {
                    EXPECT_TRUE(sameRect(rectOf(other), SENTINEL));
                }
            }
            // load() ran once before the loops, so craft 0 and map 2 must survive all the moves
            // made so far, not just this one.
            EXPECT_EQ(menu.menuPage, b.page);
            EXPECT_EQ(menu.chosenCraft, 0);
            EXPECT_EQ(menu.mapNumber, 2);
        }
    }
}

TEST_F(MenuHits, OnOrOutsideABoundIsAMissThatClearsTheHighlight) {
    for (const ButtonCase& b : BUTTONS) {
        for (const Point& p : onTheBorder(b)) {
            SCOPED_TRACE(std::string(b.name) + " " + p.where);
            const int32_t result = moveOn(b.page, p.x, p.y);
            EXPECT_EQ(result, missResult(b.page));
            EXPECT_TRUE(sameRect(menu.buttonHighlight, NONE));
            // A miss resets the side and map rectangles only on the room page. On the title and
            // network pages they are left alone, so the marker must still be there.
            if (b.page == MENU_PAGE_ROOM) {
                EXPECT_TRUE(sameRect(menu.sideHighlight, NONE));
                EXPECT_TRUE(sameRect(menu.mapHighlight, NONE));
            } else {
                EXPECT_TRUE(sameRect(menu.sideHighlight, SENTINEL));
                EXPECT_TRUE(sameRect(menu.mapHighlight, SENTINEL));
            }
        }
    }
}

// A point counts only against the buttons of the current page: 200,476 returns 6 on the title but
// the miss value 3 on the network menu, and 800,150 gives 1 on the title where Host would give 7.
TEST_F(MenuHits, ButtonsOfOtherPagesAreNotHit) {
    // The Solo button's place on the network menu and the Host button's place on the title.
    EXPECT_EQ(moveOn(MENU_PAGE_NET, 200, 476), 3);
    EXPECT_TRUE(sameRect(menu.buttonHighlight, NONE));
    EXPECT_EQ(moveOn(MENU_PAGE_TITLE, 800, 150), 1);
    EXPECT_EQ(moveOn(MENU_PAGE_ROOM, 200, 476), 6);
}

// The result and the page are checked separately because they need not change together: Start
// returns 2 while menuPage stays on the room.
struct ClickCase {
    const char* name;
    int32_t page;
    int32_t x, y;
    int32_t returns;
    int32_t pageAfter;
    int32_t craftAfter;
    int32_t mapAfter;
};

TEST_F(MenuHits, ClicksActAndReturnTheNextScreen) {
    // Craft 0 and map 2 are what load() sets, so a different number in the last two columns is a
    // choice made by the click.
    const ClickCase cases[] = {
        {"Solo", MENU_PAGE_TITLE, 200, 476, 6, MENU_PAGE_ROOM, 0, 2},
        {"Network", MENU_PAGE_TITLE, 500, 476, 3, MENU_PAGE_NET, 0, 2},
        {"Exit", MENU_PAGE_TITLE, 825, 476, 4, MENU_PAGE_TITLE, 0, 2},
        {"title, no button", MENU_PAGE_TITLE, 50, 50, 1, MENU_PAGE_TITLE, 0, 2},
        {"Host", MENU_PAGE_NET, 800, 150, 7, MENU_PAGE_ROOM, 0, 2},
        {"Join", MENU_PAGE_NET, 840, 325, 8, MENU_PAGE_ROOM, 0, 2},
        {"network Back", MENU_PAGE_NET, 850, 490, 1, MENU_PAGE_TITLE, 0, 2},
        {"network, no button", MENU_PAGE_NET, 50, 50, 3, MENU_PAGE_NET, 0, 2},
        // The middle craft button chooses craft 2, the lowest craft 1.
        {"first craft", MENU_PAGE_ROOM, 640, 114, 6, MENU_PAGE_ROOM, 0, 2},
        {"middle craft", MENU_PAGE_ROOM, 640, 230, 6, MENU_PAGE_ROOM, 2, 2},
        {"lowest craft", MENU_PAGE_ROOM, 640, 346, 6, MENU_PAGE_ROOM, 1, 2},
        // The left map button chooses map 3, the right one map 2.
        {"left map", MENU_PAGE_ROOM, 184, 411, 6, MENU_PAGE_ROOM, 0, 3},
        {"right map", MENU_PAGE_ROOM, 296, 411, 6, MENU_PAGE_ROOM, 0, 2},
        {"Start", MENU_PAGE_ROOM, 816, 423, 2, MENU_PAGE_ROOM, 0, 2},
        {"room Back", MENU_PAGE_ROOM, 816, 498, 1, MENU_PAGE_TITLE, 0, 2},
        {"room, no button", MENU_PAGE_ROOM, 50, 50, 6, MENU_PAGE_ROOM, 0, 2},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clicks change the page, craft and map. Without a reload, craft 2 from the middle craft
        // case would still be set in the next one.
        menu.load();
        menu.menuPage = c.page;
        EXPECT_EQ(menu.onMouse(c.x, c.y, true, nullptr), c.returns);
        EXPECT_EQ(menu.menuPage, c.pageAfter);
        EXPECT_EQ(menu.chosenCraft, c.craftAfter);
        EXPECT_EQ(menu.mapNumber, c.mapAfter);
    }
}

// A click lights its button as well as acting, so what remains depends on whether the action wipes
// the rectangle afterwards. Network, Host and Join leave it empty; Solo and the network Back leave
// their own highlight.
TEST_F(MenuHits, NetworkHostAndJoinClicksClearTheHighlightOtherPageChangesKeepIt) {
    EXPECT_EQ(menu.onMouse(500, 476, true, nullptr), 3);
    EXPECT_TRUE(sameRect(menu.buttonHighlight, NONE));
    // The rooms would draw the network menu's rectangle as a craft highlight.
    for (auto [x, y, screen] : {std::tuple{810, 150, 7}, std::tuple{840, 325, 8}}) {
        menu.load();
        menu.menuPage = MENU_PAGE_NET;
        EXPECT_EQ(menu.onMouse(x, y, true, nullptr), screen);
        EXPECT_TRUE(sameRect(menu.buttonHighlight, NONE)) << screen;
    }
    menu.load();
    menu.menuPage = MENU_PAGE_NET;
    // Lights the Join button first, so that Enter has a highlight to clear.
    menu.onMouse(840, 325, false, nullptr);
    EXPECT_EQ(menu.onNetMenuKey(WMSG_KEYDOWN, VKEY_RETURN), 8);
    EXPECT_TRUE(sameRect(menu.buttonHighlight, NONE)) << "Enter joins as the Join button does";

    menu.load();
    EXPECT_EQ(menu.onMouse(200, 476, true, nullptr), 6);
    // The Solo rectangle stays until the next move, and the room draws from it.
    EXPECT_TRUE(sameRect(menu.buttonHighlight, HighlightRect{0, 425, 300, 116}));

    menu.load();
    menu.menuPage = MENU_PAGE_NET;
    EXPECT_EQ(menu.onMouse(850, 490, true, nullptr), 1);
    EXPECT_TRUE(sameRect(menu.buttonHighlight, HighlightRect{622, 440, 310, 100}));
}

// The clicks choose craft 1 and map 3, go Back to the title and enter the room again through Solo.
// load() must not be called in between, since it would reset both choices.
TEST_F(MenuHits, ChoicesSurviveLeavingTheRoom) {
    menu.menuPage = MENU_PAGE_ROOM;
    menu.onMouse(640, 346, true, nullptr);
    menu.onMouse(184, 411, true, nullptr);
    menu.onMouse(816, 498, true, nullptr);
    // The next point is the Solo button only on the title, so the test stops here if Back led
    // elsewhere.
    ASSERT_EQ(menu.menuPage, MENU_PAGE_TITLE);
    menu.onMouse(200, 476, true, nullptr);
    EXPECT_EQ(menu.chosenCraftValue(), 1);
    EXPECT_EQ(menu.chosenMap(), 3);
}

TEST_F(MenuHits, LoadResetsTheChoices) {
    // Each field gets a value other than the one load() leaves, so a field that load() skipped
    // would fail its check below.
    menu.chosenCraft = 2;
    menu.mapNumber = 3;
    menu.menuPage = MENU_PAGE_ROOM;
    menu.readyClicks = 5;
    menu.ownReady = true;
    menu.hostStartSent = true;
    menu.roomKind = ROOM_GUEST;
    menu.paintCount = 40;
    menu.animFrame = 9;
    menu.load();
    EXPECT_EQ(menu.chosenCraft, 0);
    EXPECT_EQ(menu.mapNumber, 2);
    EXPECT_EQ(menu.menuPage, MENU_PAGE_TITLE);
    EXPECT_EQ(menu.readyClicks, 0);
    EXPECT_FALSE(menu.ownReady);
    EXPECT_FALSE(menu.hostStartSent);
    EXPECT_EQ(menu.roomKind, ROOM_SOLO);
    EXPECT_EQ(menu.paintCount, 0);
    EXPECT_EQ(menu.animFrame, 0);
}

}  // namespace
