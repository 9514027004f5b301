#pragma once
// The menus without a pointer: the arrow keys and a pad's d-pad move the highlight from button
// to button, as the mouse's hover moves it, and Enter or A presses the highlighted button as a
// click on it would. Each screen's buttons are given by a point inside each.
#include <cstddef>
#include <cstdint>
#include <vector>

enum class NavDirection : uint8_t { Up, Down, Left, Right };

struct NavTarget {
    int32_t x = 0;
    int32_t y = 0;
    // The network menu's address field, which takes the keys while it has the focus.
    bool field = false;
};

// A point on no button of any menu, which clears the highlights the mouse left.
constexpr int32_t NAV_NOWHERE_X = 20;
constexpr int32_t NAV_NOWHERE_Y = 20;

// The buttons of a screen, in reading order; `foundHosts` is the count of the network menu's
// hosts found, each a button.
std::vector<NavTarget> navTargets(int32_t screen, size_t foundHosts);

class MenuNavigation {
public:
    // The focus on the screen, the first button when the screen has just been reached; false on
    // a screen without buttons.
    bool current(int32_t screen, size_t foundHosts, NavTarget& at);
    // Moves the focus to the nearest button that way; false when there is none and the focus
    // stays.
    bool move(int32_t screen, size_t foundHosts, NavDirection direction, NavTarget& at);
    // The next button in reading order (Tab), from the last back to the first.
    bool next(int32_t screen, size_t foundHosts, NavTarget& at);
    bool inField(int32_t screen, size_t foundHosts);
    // The row of the hosts found shown that has the focus; -1 when the focus is elsewhere.
    int32_t foundRow(int32_t screen, size_t foundHosts);
    // The keys have not been used here since the screen was reached: the first arrow only shows
    // where the focus is.
    bool shown(int32_t screen) const { return screen == screenShown; }
    void show(int32_t screen) { screenShown = screen; }
    // A new screen starts at its first button.
    void forget() {
        screenSeen = -1;
        screenShown = -1;
    }

private:
    void follow(int32_t screen, size_t count);
    int32_t screenSeen = -1;
    int32_t screenShown = -1;
    size_t index = 0;
};
