/*
 * Holds a dimmed copy of a frame and paints it under a two-button panel. freeze makes the copy,
 * onMouse sets which button is lit, and drawUnlessShown repaints only when that differs from what
 * it last painted. shownLit is the only record of what the surface holds, so loading, freezing and
 * unfreezing reset it to NOT_SHOWN.
 */
#include "screens/PauseScreen.h"

#include "platform/Text.h"

namespace {

struct ButtonRect {
    int32_t choice;
    int top, bottom;
};

constexpr ButtonRect PAUSE_BUTTONS[] = {
    {PAUSE_RESUME, PAUSE_RESUME_TOP, PAUSE_RESUME_BOTTOM},
    {PAUSE_LEAVE, PAUSE_LEAVE_TOP, PAUSE_LEAVE_BOTTOM},
};

}  // namespace

void PauseScreen::load() {
    panel = loadPicture(PAUSE_PICTURE);
    panelLit = loadPicture(PAUSE_LIT_PICTURE);
    shownLit = NOT_SHOWN;
}

// The dimming is done once, in the stored copy, so repeated draws do not darken it further.
void PauseScreen::freeze(const Surface& lastFrame) {
    frame = lastFrame;
    Surface black;
    black.create(frame.width, frame.height);
    blendConstant(frame, 0, 0, frame.width, frame.height, black, 0, 0, PAUSE_DIM_ALPHA);
    lit = PAUSE_NOTHING;
    shownLit = NOT_SHOWN;
}

void PauseScreen::unfreeze() {
    frame.release();
    lit = PAUSE_NOTHING;
    shownLit = NOT_SHOWN;
}

bool PauseScreen::drawUnlessShown(Surface& paintSurface) {
    // NOT_SHOWN is -1 and matches no choice, so after a reset the next call draws even with
    // nothing lit.
    if (shownLit == lit) return false;
    shownLit = lit;
    draw(paintSurface);
    return true;
}

void PauseScreen::draw(Surface& paintSurface) const {
    copyRect(paintSurface, 0, 0, frame.width, frame.height, frame, 0, 0);
    if (panel.empty()) {
        // Without its pictures the pause still says what it is and where to click.
        drawRectangle(paintSurface, PAUSE_X, PAUSE_Y, PAUSE_X + PAUSE_W, PAUSE_Y + PAUSE_H,
                      rgb(255, 255, 255), 2, rgb(30, 34, 56));
        drawText(paintSurface, PAUSE_X + 170, PAUSE_Y + 40, "Paused", rgb(255, 220, 120), false, 0);
        drawText(paintSurface, PAUSE_X + 165, PAUSE_Y + 110, "Resume", rgb(255, 255, 255), false,
                 0);
        drawText(paintSurface, PAUSE_X + 140, PAUSE_Y + 185, "Leave to the room",
                 rgb(255, 255, 255), false, 0);
        return;
    }
    copyKeyed(paintSurface, PAUSE_X, PAUSE_Y, panel.width, panel.height, panel, 0, 0, PAUSE_KEY);
    for (const ButtonRect& b : PAUSE_BUTTONS) {
        if (b.choice == lit && !panelLit.empty()) {
            // The lit button with the margin of its glow.
            const int margin = 8;
            // Source and target share the same offset in the panel: Resume takes 296 by 74 pixels
            // from (52, 82) and lands at (352, 257).
            copyKeyed(paintSurface, PAUSE_X + PAUSE_BUTTON_LEFT - margin, PAUSE_Y + b.top - margin,
                      PAUSE_BUTTON_RIGHT - PAUSE_BUTTON_LEFT + 2 * margin,
                      b.bottom - b.top + 2 * margin, panelLit, PAUSE_BUTTON_LEFT - margin,
                      b.top - margin, PAUSE_KEY);
        }
    }
}

// The edges are outside: Resume answers to x 361 to 639 and y 266 to 322.
int32_t PauseScreen::onMouse(int x, int y) {
    lit = PAUSE_NOTHING;
    const int px = x - PAUSE_X, py = y - PAUSE_Y;
    for (const ButtonRect& b : PAUSE_BUTTONS) {
        if (px > PAUSE_BUTTON_LEFT && px < PAUSE_BUTTON_RIGHT && py > b.top && py < b.bottom) {
            lit = b.choice;
        }
    }
    return lit;
}
