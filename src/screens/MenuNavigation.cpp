/*
 * Keeps a keyboard or pad focus on the menu screens as an index into a list of points, one inside
 * each button. Each query builds that list afresh with navTargets, lets follow bring the index in
 * line with it, and then reads or moves the index. So even asking where the focus is can change
 * the state, and the host count passed has to be the current one.
 */
#include "screens/MenuNavigation.h"

#include <algorithm>
#include <cstdlib>

#include "shell/ScreenState.h"

namespace {

// Points inside the buttons of MenuScreen's tables, the field and the hosts found below it.
constexpr NavTarget TITLE_TARGETS[] = {{200, 476}, {500, 476}, {825, 476}, {955, 45}};
constexpr NavTarget NET_FIELD{534, 279, true};
constexpr int32_t FOUND_X = 534;
// The middle of the first host row in MenuNetwork.cpp: FOUND_TOP 330 plus half of FOUND_HEIGHT 46
// is 353, and the step is 46 plus FOUND_GAP 4. They have to change together.
constexpr int32_t FOUND_FIRST_Y = 353;
constexpr int32_t FOUND_STEP = 50;
constexpr NavTarget NET_BUTTONS[] = {{812, 153}, {840, 325}, {847, 490}};
// Crafts, Start, Back and the maps.
constexpr NavTarget ROOM_TARGETS[] = {{641, 114}, {641, 230}, {641, 346}, {816, 423},
                                      {816, 498}, {184, 411}, {296, 411}};
// Index of (816, 423), Start, where the focus lands in a room instead of on the first craft.
constexpr size_t ROOM_START = 3;
constexpr size_t MAX_HOSTS_SHOWN = 4;

bool isRoom(int32_t screen) {
    return screen == SCREEN_SOLO_ROOM || screen == SCREEN_HOST_ROOM || screen == SCREEN_GUEST_ROOM;
}

size_t firstTarget(int32_t screen) { return isRoom(screen) ? ROOM_START : 0; }

}  // namespace

std::vector<NavTarget> navTargets(int32_t screen, size_t foundHosts) {
    std::vector<NavTarget> targets;
    if (screen == SCREEN_TITLE) {
        targets.assign(std::begin(TITLE_TARGETS), std::end(TITLE_TARGETS));
    } else if (screen == SCREEN_NET_MENU) {
        targets.push_back(NET_FIELD);
        for (size_t i = 0; i < foundHosts && i < MAX_HOSTS_SHOWN; ++i) {
            targets.push_back(
                {FOUND_X, FOUND_FIRST_Y + static_cast<int32_t>(i) * FOUND_STEP, false});
        }
        targets.insert(targets.end(), std::begin(NET_BUTTONS), std::end(NET_BUTTONS));
    } else if (isRoom(screen)) {
        targets.assign(std::begin(ROOM_TARGETS), std::end(ROOM_TARGETS));
    }
    return targets;
}

// The index is a position, not a button, so it is clamped when the list has shrunk: index 5 of six
// targets becomes 4 when one host goes. An empty list gives 0, which callers must not read.
void MenuNavigation::follow(int32_t screen, size_t count) {
    if (screen != screenSeen) {
        screenSeen = screen;
        screenShown = -1;
        index = firstTarget(screen);
    }
    // A host found may have gone since.
    if (index >= count) index = count == 0 ? 0 : count - 1;
}

bool MenuNavigation::current(int32_t screen, size_t foundHosts, NavTarget& at) {
    const std::vector<NavTarget> targets = navTargets(screen, foundHosts);
    follow(screen, targets.size());
    if (targets.empty()) return false;
    at = targets[index];
    return true;
}

// The nearest button that way, a button straight along the way counting nearer than one off
// to the side.
bool MenuNavigation::move(int32_t screen, size_t foundHosts, NavDirection direction,
                          NavTarget& at) {
    const std::vector<NavTarget> targets = navTargets(screen, foundHosts);
    follow(screen, targets.size());
    if (targets.empty()) return false;
    const NavTarget from = targets[index];
    size_t best = index;
    long bestScore = -1;
    for (size_t i = 0; i < targets.size(); ++i) {
        const long dx = targets[i].x - from.x;
        const long dy = targets[i].y - from.y;
        long along = 0;
        long aside = 0;
        switch (direction) {
            case NavDirection::Up:
                along = -dy;
                aside = std::labs(dx);
                break;
            case NavDirection::Down:
                along = dy;
                aside = std::labs(dx);
                break;
            case NavDirection::Left:
                along = -dx;
                aside = std::labs(dy);
                break;
            case NavDirection::Right:
                along = dx;
                aside = std::labs(dy);
                break;
        }
        // Drops the focused target itself, whose distance is 0, and whatever lies level or behind.
        if (along <= 0) continue;
        // Going left from Start at (816, 423), the craft at (641, 346) scores 175 + 2 * 77 = 329
        // and the map at (296, 411) scores 520 + 2 * 12 = 544, so the craft wins. On equal scores
        // the earlier target stays.
        const long score = along + 2 * aside;
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    index = best;
    at = targets[index];
    return bestScore >= 0;
}

bool MenuNavigation::next(int32_t screen, size_t foundHosts, NavTarget& at) {
    const std::vector<NavTarget> targets = navTargets(screen, foundHosts);
    follow(screen, targets.size());
    if (targets.empty()) return false;
    index = (index + 1) % targets.size();
    at = targets[index];
    return true;
}

bool MenuNavigation::inField(int32_t screen, size_t foundHosts) {
    const std::vector<NavTarget> targets = navTargets(screen, foundHosts);
    follow(screen, targets.size());
    return !targets.empty() && targets[index].field;
}

int32_t MenuNavigation::foundRow(int32_t screen, size_t foundHosts) {
    const std::vector<NavTarget> targets = navTargets(screen, foundHosts);
    follow(screen, targets.size());
    const size_t rows = std::min(foundHosts, MAX_HOSTS_SHOWN);
    // Index 0 is the address field, so with two hosts the indexes 1 and 2 give rows 0 and 1, and 3
    // is already a button.
    if (screen != SCREEN_NET_MENU || index < 1 || index > rows) return -1;
    return static_cast<int32_t>(index - 1);
}
