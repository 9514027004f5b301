/*
 * Paints the help page on the caller's surface, either from a picture with the current key names
 * written into its gaps or, when that picture is empty, as plain text lines. Loading the pictures
 * or setting the keys clears a flag, so the next drawUnlessShown paints once and later calls do
 * nothing. Code that paints over the page must call forgetShown, or the page stays covered.
 */
#include "screens/HelpScreen.h"

#include "platform/Text.h"

namespace {

// Without the picture: the same things said in plain lines, the keys in force first.
const char* const PLAIN_LINES[] = {
    "Hold the left button (or pad A, RT) to climb; let go and you fall.",
    "Hold to boost (or pad B, RB). Right click (or pad X): use the item you hold.",
    "Esc, P or pad Start: pause a solo race.   G: hide or show the ghost of your best run.",
    "M: sound off and on.   - and +: softer, louder.   F11 or Alt+Enter: full screen.",
    "Menus: arrows, Enter, Esc; on a pad the d-pad, A and B.   F1: this page.",
    "",
    "Energy runs down as you fly; empty, it costs a heart.",
    "Hearts are your health: a crash takes about one; with none left the next crash",
    "ends the race.",
    "",
    "Items, from the boxes on the course:",
    "  health: one more heart      speed up: fly faster      slow down: fly slower",
    "  energy: refills the bar     shield: no harm for a while",
    "",
    "Click, F1, Esc or pad B to go back.",
};

}  // namespace

void HelpScreen::load() {
    page = loadPicture(HELP_PICTURE);
    letters = loadPicture(HELP_LETTERS_PICTURE);
    shown = false;
}

void HelpScreen::setKeys(const std::string& climb, const std::string& boost,
                         const std::string& item) {
    keys = {climb, boost, item};
    shown = false;
}

// The flag doesn't record which surface was painted, so a different one also needs forgetShown
// first. Calling draw directly leaves the flag as it was.
bool HelpScreen::drawUnlessShown(Surface& paintSurface) {
    if (shown) return false;
    shown = true;
    draw(paintSurface);
    return true;
}

void HelpScreen::draw(Surface& paintSurface) const {
    if (!page.empty()) {
        copyRect(paintSurface, 0, 0, page.width, page.height, page, 0, 0);
        for (size_t row = 0; row < keys.size(); ++row) {
            const int y = HELP_KEY_ROW_Y + static_cast<int>(row) * HELP_KEY_ROW_STEP;
            if (letters.empty()) {
                drawText(paintSurface, HELP_KEYS_X, y, keys[row].c_str(), HELP_KEY_COLOUR, false,
                         0);
                continue;
            }
            int x = HELP_KEYS_X;
            for (char c : keys[row]) {
                // Lower case is written as upper case, as the page writes everything.
                const int code =
                    c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c);
                // The sheet holds codes 32 to 95 in one row: 'W' is 87, so its cell starts at 55 *
                // 13 = 715. Other codes draw nothing but still advance x, leaving a gap.
                if (code >= 32 && code < 96) {
                    copyKeyed(paintSurface, x - 1, y - 2, HELP_LETTER_W, HELP_LETTER_H, letters,
                              (code - 32) * HELP_LETTER_W, 0, HELP_LETTER_KEY);
                }
                x += HELP_LETTER_ADVANCE;
            }
        }
        return;
    }
    drawRectangle(paintSurface, 0, 0, paintSurface.width, paintSurface.height, rgb(24, 28, 46), 1,
                  rgb(24, 28, 46));
    int y = 40;
    // Must have an entry for each element of keys, in the same order, as both are indexed by row.
    const char* names[] = {"Climb: ", "Boost: ", "Use an item: "};
    for (size_t row = 0; row < keys.size(); ++row) {
        const std::string line = names[row] + keys[row];
        drawText(paintSurface, 60, y, line.c_str(), HELP_KEY_COLOUR, false, 0);
        y += 26;
    }
    // Continues below the three key rows: y starts at 118 and the fifteenth line lands at 482.
    for (const char* line : PLAIN_LINES) {
        drawText(paintSurface, 60, y, line, rgb(232, 238, 255), false, 0);
        y += 26;
    }
}

// With strict bounds, x hits from 932 to 978 and y from 23 to 67.
bool HelpScreen::onHelpButton(int x, int y) {
    return x > HELP_BUTTON_LEFT && x < HELP_BUTTON_RIGHT && y > HELP_BUTTON_TOP &&
           y < HELP_BUTTON_BOTTOM;
}
