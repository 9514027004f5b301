/*
 * Checks that the focus points of the menu navigation and the mouse handling agree on where the
 * buttons are. Points from navTargets() are fed to the global menuScreen as moves or clicks, and
 * the highlight, the returned screen or the join field shows what lies there. The walk tests leave
 * the mouse out and follow the focus of a MenuNavigation object. menuScreen and lanDiscovery are
 * shared by the whole test program, so the tests that change them reset the page, highlights or
 * host list at the end.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "screens/HelpScreen.h"
#include "screens/MenuNavigation.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace {

// Any screen other than the title and the network menu counts as a room, so the solo, host and
// guest rooms share one page.
int32_t pageOf(int32_t screen) {
    return screen == SCREEN_TITLE      ? MENU_PAGE_TITLE
           : screen == SCREEN_NET_MENU ? MENU_PAGE_NET
                                       : MENU_PAGE_ROOM;
}

// A tuple brings its own equality and ordering, so the result can be compared and kept in a
// std::set. A default one is all zeros, which means nothing is lit.
std::tuple<int, int, int, int, int, int, int, int, int, int, int, int> highlights() {
    const HighlightRect& b = menuScreen.buttonHighlight;
    const HighlightRect& s = menuScreen.sideHighlight;
    const HighlightRect& m = menuScreen.mapHighlight;
    return {b.x, b.y, b.width, b.height, s.x, s.y, s.width, s.height, m.x, m.y, m.width, m.height};
}

// Every point the keys go to lies on a button of its screen, each on a button of its own: the
// hover there lights something, and no two light the same.
TEST(MenuNavigation, EveryTargetIsOnAButtonOfItsOwn) {
    for (int32_t screen : {SCREEN_TITLE, SCREEN_NET_MENU, SCREEN_SOLO_ROOM}) {
        menuScreen.menuPage = pageOf(screen);
        menuScreen.roomKind = ROOM_SOLO;
        // Starts empty for each screen, so two points clash only when they are on the same screen.
        std::set<decltype(highlights())> seen;
        for (const NavTarget& at : navTargets(screen, 0)) {
            // The field can hold the focus but is not a button, so no highlight is expected from
            // it.
            if (at.field) continue;
            if (screen == SCREEN_TITLE && HelpScreen::onHelpButton(at.x, at.y)) continue;
            // Removes what the previous target lit, so the next highlight comes from this target
            // alone. On the title and network pages a miss resets only buttonHighlight, so
            // leftovers in the other two rectangles would fail the check here.
            menuScreen.onMouse(NAV_NOWHERE_X, NAV_NOWHERE_Y, false, nullptr);
            EXPECT_EQ(highlights(), decltype(highlights()){}) << "nowhere lights nothing";
            menuScreen.onMouse(at.x, at.y, false, nullptr);
            EXPECT_NE(highlights(), decltype(highlights()){})
                << "screen " << screen << " at " << at.x << "," << at.y;
            EXPECT_TRUE(seen.insert(highlights()).second)
                << "screen " << screen << " at " << at.x << "," << at.y;
        }
    }
    // The room is visited last, and its highlight would otherwise stay in the global menu for
    // later tests.
    menuScreen.menuPage = MENU_PAGE_TITLE;
    menuScreen.buttonHighlight = {};
    menuScreen.sideHighlight = {};
    menuScreen.mapHighlight = {};
}

TEST(MenuNavigation, TheTitleKeepsAPlaceForTheHelpButton) {
    const std::vector<NavTarget> title = navTargets(SCREEN_TITLE, 0);
    int onHelp = 0;
    for (const NavTarget& at : title) onHelp += HelpScreen::onHelpButton(at.x, at.y) ? 1 : 0;
    EXPECT_EQ(onHelp, 1);
}

// A host found is pressed as a click on it: it is joined, its address in the field.
TEST(MenuNavigation, HostsFoundAreButtonsUnderTheField) {
    lanDiscovery.found.clear();
    // The highest byte of the number comes first in the text, so 0x0A gives the leading 10; the
    // port follows the colon.
    lanDiscovery.found.push_back(FoundHost{0x0A000001, 7777, 0, 0});
    lanDiscovery.found.push_back(FoundHost{0x0A000002, 7000, 1, 0});
    // navTargets() is given only the number of hosts, so it has to match the list that the clicks
    // pick from.
    const std::vector<NavTarget> net = navTargets(SCREEN_NET_MENU, lanDiscovery.found.size());
    // The six are the field, the two hosts, and the Host, Join and Back buttons. It is an ASSERT
    // because the code below indexes into the list.
    ASSERT_EQ(net.size(), 6u);
    EXPECT_TRUE(net[0].field);
    const char* joined[] = {"10.0.0.1:7777", "10.0.0.2:7000"};
    for (size_t host = 0; host < 2; ++host) {
        menuScreen.menuPage = MENU_PAGE_NET;
        // Emptied for each host, so the text checked below can come only from this click.
        menuScreen.joinField.reset("");
        EXPECT_EQ(menuScreen.onMouse(net[1 + host].x, net[1 + host].y, true, nullptr),
                  SCREEN_GUEST_ROOM);
        EXPECT_EQ(menuScreen.joinField.value(), joined[host]);
    }
    lanDiscovery.found.clear();
    menuScreen.menuPage = MENU_PAGE_TITLE;
}

// An empty list of moves checks where the focus starts.
struct Walk {
    int32_t screen;
    std::vector<NavDirection> moves;
    int32_t x, y;  // where the focus ends
};

using D = NavDirection;

// The focus starts on the first button a player wants (Solo, the field, Start) and goes to
// the nearest button that way; a way with no button keeps it.
const Walk WALKS[] = {
    {SCREEN_TITLE, {}, 200, 476},
    {SCREEN_TITLE, {D::Right}, 500, 476},
    {SCREEN_TITLE, {D::Right, D::Right}, 825, 476},
    {SCREEN_TITLE, {D::Right, D::Right, D::Right}, 955, 45},
    {SCREEN_TITLE, {D::Left}, 200, 476},
    {SCREEN_TITLE, {D::Up}, 955, 45},
    {SCREEN_TITLE, {D::Up, D::Down}, 825, 476},
    {SCREEN_NET_MENU, {}, 534, 279},
    {SCREEN_NET_MENU, {D::Down}, 840, 325},
    {SCREEN_NET_MENU, {D::Right, D::Up}, 812, 153},
    {SCREEN_NET_MENU, {D::Right, D::Down}, 847, 490},
    {SCREEN_NET_MENU, {D::Right, D::Up, D::Left}, 534, 279},
    {SCREEN_SOLO_ROOM, {}, 816, 423},
    {SCREEN_SOLO_ROOM, {D::Down}, 816, 498},
    {SCREEN_SOLO_ROOM, {D::Down, D::Down}, 816, 498},
    {SCREEN_SOLO_ROOM, {D::Up}, 641, 346},
    {SCREEN_SOLO_ROOM, {D::Up, D::Up, D::Up}, 641, 114},
    {SCREEN_SOLO_ROOM, {D::Left}, 641, 346},
    {SCREEN_SOLO_ROOM, {D::Left, D::Left}, 296, 411},
    {SCREEN_SOLO_ROOM, {D::Left, D::Left, D::Left}, 184, 411},
    {SCREEN_SOLO_ROOM, {D::Left, D::Left, D::Left, D::Right}, 296, 411},
    {SCREEN_HOST_ROOM, {D::Up, D::Up}, 641, 230},
};

// A move back need not return to where it came from: on the title, Up from Solo at 200,476 reaches
// the help button at 955,45, and Down from there goes to Exit at 825,476.
TEST(MenuNavigation, ArrowsGoToTheNearestButtonThatWay) {
    for (const Walk& walk : WALKS) {
        MenuNavigation nav;
        NavTarget at;
        // Fills at with the starting point, which is what a walk without moves is compared
        // against.
        ASSERT_TRUE(nav.current(walk.screen, 0, at));
        for (NavDirection d : walk.moves) nav.move(walk.screen, 0, d, at);
        EXPECT_EQ(at.x, walk.x) << "screen " << walk.screen << " after " << walk.moves.size();
        EXPECT_EQ(at.y, walk.y) << "screen " << walk.screen << " after " << walk.moves.size();
    }
}

TEST(MenuNavigation, ANewScreenStartsAtItsFirstButton) {
    MenuNavigation nav;
    NavTarget at;
    // Moves the focus off Start, so finding 816,423 again after the visit to the title shows that
    // the old place was forgotten.
    nav.move(SCREEN_SOLO_ROOM, 0, NavDirection::Up, at);
    nav.current(SCREEN_TITLE, 0, at);
    nav.current(SCREEN_SOLO_ROOM, 0, at);
    EXPECT_EQ(at.x, 816);
    EXPECT_EQ(at.y, 423);
    // A host that goes away takes the focus on it back to a button that is still there.
    nav.current(SCREEN_NET_MENU, 3, at);
    // The focus starts on the field and the hosts come right after it, so three steps end on the
    // third host, at y 453.
    nav.next(SCREEN_NET_MENU, 3, at);
    nav.next(SCREEN_NET_MENU, 3, at);
    nav.next(SCREEN_NET_MENU, 3, at);
    EXPECT_EQ(at.y, 453);
    // The host count drops from three to one, so the focused host is gone; the focus must land on
    // a button, not on the field.
    ASSERT_TRUE(nav.current(SCREEN_NET_MENU, 1, at));
    EXPECT_FALSE(at.field);
    // The race screen has nothing to focus, which current() reports by returning false.
    EXPECT_FALSE(nav.current(SCREEN_RACE, 0, at));
}

}  // namespace
