#pragma once
#include "platform/Surface.h"

constexpr const char* HELP_PICTURE = "./image/help.bmp";
// The title's "?" button; a hit is strictly inside, as on every menu button.
constexpr int HELP_BUTTON_LEFT = 931;
constexpr int HELP_BUTTON_TOP = 22;
constexpr int HELP_BUTTON_RIGHT = 979;
constexpr int HELP_BUTTON_BOTTOM = 68;

// The page a first-time player needs: the controls, the gauges and what each item does. It
// covers the whole frame; without its picture the same lines are written in plain text.
class HelpScreen {
public:
    void load();
    // Draws the page, unless the paint surface still holds it as it was drawn last; true when
    // it drew.
    bool draw(Surface& paintSurface);
    // Something else drew on the paint surface, or it is to be drawn whole again.
    void forgetShown() { shown = false; }
    static bool onHelpButton(int x, int y);

    Surface page;

private:
    bool shown = false;
};
