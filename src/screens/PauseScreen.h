#pragma once
#include <cstdint>

#include "platform/Surface.h"

constexpr const char* PAUSE_PICTURE = "./image/pause.bmp";
constexpr const char* PAUSE_LIT_PICTURE = "./image/pause2.bmp";
constexpr Colour PAUSE_KEY = 0x000001;  // RGB(1, 0, 0), the menus' key
// The panel on the window, and its two buttons in the panel's own coordinates.
constexpr int PAUSE_X = 300;
constexpr int PAUSE_Y = 175;
constexpr int PAUSE_W = 400;
constexpr int PAUSE_H = 250;
constexpr int PAUSE_BUTTON_LEFT = 60;
constexpr int PAUSE_BUTTON_RIGHT = 340;
constexpr int PAUSE_RESUME_TOP = 90;
constexpr int PAUSE_RESUME_BOTTOM = 148;
constexpr int PAUSE_LEAVE_TOP = 165;
constexpr int PAUSE_LEAVE_BOTTOM = 223;
constexpr uint8_t PAUSE_DIM_ALPHA = 120;  // how much black goes over the frozen frame

enum PauseChoice : int32_t { PAUSE_NOTHING = 0, PAUSE_RESUME = 1, PAUSE_LEAVE = 2 };

// A solo race held still: the last race frame, dimmed, under a panel with Resume and Leave to
// the room.
class PauseScreen {
public:
    void load();
    // Keeps the frame the race showed last; the pause draws it until it ends.
    void freeze(const Surface& lastFrame);
    void unfreeze();
    bool frozen() const { return !frame.empty(); }
    void draw(Surface& paintSurface) const;
    // Draws the pause, unless the paint surface still holds it as it was drawn last; true when
    // it drew.
    bool drawUnlessShown(Surface& paintSurface);
    // Something else drew on the paint surface, or it is to be drawn whole again.
    void forgetShown() { shownLit = NOT_SHOWN; }
    // The button under the point, lit; with a click it is also the player's choice.
    int32_t onMouse(int x, int y);

    Surface frame;
    Surface panel;
    Surface panelLit;
    int32_t lit = PAUSE_NOTHING;

private:
    static constexpr int32_t NOT_SHOWN = -1;
    // The lit button of the picture the paint surface holds, if it holds one.
    int32_t shownLit = NOT_SHOWN;
};
