#pragma once
// What the menu's pages share: hit bounds, the buttons' table form and the panels' colours.
#include <array>
#include <cstdint>

#include "platform/Surface.h"
#include "screens/MenuScreen.h"

namespace menu {

// A hit needs the point strictly inside: a point on a bound is a miss.
struct Bounds {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
};

inline bool inside(const Bounds& b, int32_t x, int32_t y) {
    return x > b.left && x < b.right && y > b.top && y < b.bottom;
}

struct MenuButton {
    Bounds bounds;
    HighlightRect highlight;
    int32_t screen;
};

constexpr HighlightRect NO_HIGHLIGHT{};

// The counters only ever grow; wrapping instead of overflowing keeps them defined, and the
// index taken from them stays inside the picture arrays.
inline int32_t wrapIndex(int32_t value, int32_t count) {
    const int32_t rest = value % count;
    return rest < 0 ? rest + count : rest;
}

inline int32_t nextCount(int32_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
}

// The network talk is drawn in free areas of the pictures, as panels like the rooms' own.
constexpr Colour PANEL_FILL = rgb(24, 32, 58);
constexpr Colour PANEL_EDGE = rgb(110, 140, 200);
constexpr Colour FIELD_FILL = rgb(10, 14, 30);
constexpr Colour TEXT_LIGHT = rgb(232, 238, 255);
constexpr Colour TEXT_LABEL = rgb(150, 176, 230);
constexpr Colour TEXT_NEWS = rgb(255, 200, 96);
constexpr int32_t LINE_HEIGHT = 20;

}  // namespace menu
