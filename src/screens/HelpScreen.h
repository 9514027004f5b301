#pragma once
#include <array>
#include <string>

#include "platform/Surface.h"

constexpr const char* HELP_PICTURE = "./image/help.bmp";
// The page's own lettering for the keys: characters 32 to 95, each in a cell of its own.
constexpr const char* HELP_LETTERS_PICTURE = "./image/helpkeys.bmp";
constexpr int HELP_LETTER_W = 13;
constexpr int HELP_LETTER_H = 18;
constexpr int HELP_LETTER_ADVANCE = 12;
constexpr Colour HELP_LETTER_KEY = 0x000001;  // RGB(1, 0, 0), the menus' key
// The title's "?" button; a hit is strictly inside, as on every menu button.
constexpr int HELP_BUTTON_LEFT = 931;
constexpr int HELP_BUTTON_TOP = 22;
constexpr int HELP_BUTTON_RIGHT = 979;
constexpr int HELP_BUTTON_BOTTOM = 68;
// The picture leaves the key names of the climb, the boost and the item to the game, which
// writes the keys in force there: the first three rows of the controls.
constexpr int HELP_KEYS_X = 56;
constexpr int HELP_KEY_ROW_Y = 134;
constexpr int HELP_KEY_ROW_STEP = 45;
constexpr Colour HELP_KEY_COLOUR = 0x006ED6FF;  // RGB(255, 214, 110), the page's gold

// The page a first-time player needs: the controls, the gauges and what each item does. It
// covers the whole frame; without its picture the same lines are written in plain text.
class HelpScreen {
public:
    void load();
    // The keys that climb, boost and use an item, as the page names them ("UP OR W").
    void setKeys(const std::string& climb, const std::string& boost, const std::string& item);
    void draw(Surface& paintSurface) const;
    // Draws the page, unless the paint surface still holds it as it was drawn last; true when
    // it drew.
    bool drawUnlessShown(Surface& paintSurface);
    // Something else drew on the paint surface, or it is to be drawn whole again.
    void forgetShown() { shown = false; }
    static bool onHelpButton(int x, int y);

    Surface page;
    Surface letters;
    std::array<std::string, 3> keys{"UP OR W", "SPACE", "RIGHT CTRL OR X"};

private:
    bool shown = false;
};
