#include "screens/HelpScreen.h"

#include "platform/Text.h"

namespace {

const char* const PLAIN_LINES[] = {
    "How to fly",
    "",
    "Hold the left button: climb. Let go and you fall.",
    "Space: boost, fly faster.",
    "Right click: use the item you hold.",
    "Esc or P: pause a solo race.   M: sound off and on.   - and +: softer, louder.",
    "F11: full screen.   F1: this page.",
    "",
    "Energy runs down as you fly; empty, it costs a heart.",
    "Hearts are your lives: a crash on rock or a hazard takes one.",
    "",
    "Items, from the boxes on the course:",
    "  health: one more heart      speed up: fly faster      slow down: fly slower",
    "  energy: refills the bar     shield: no harm for a while",
    "",
    "Click or press F1 to go back.",
};

}  // namespace

void HelpScreen::load() {
    page = loadPicture(HELP_PICTURE);
    shown = false;
}

bool HelpScreen::draw(Surface& paintSurface) {
    if (shown) return false;
    shown = true;
    if (!page.empty()) {
        copyRect(paintSurface, 0, 0, page.width, page.height, page, 0, 0);
        return true;
    }
    drawRectangle(paintSurface, 0, 0, paintSurface.width, paintSurface.height, rgb(24, 28, 46), 1,
                  rgb(24, 28, 46));
    int y = 60;
    for (const char* line : PLAIN_LINES) {
        drawText(paintSurface, 60, y, line, rgb(232, 238, 255), false, 0);
        y += 26;
    }
    return true;
}

bool HelpScreen::onHelpButton(int x, int y) {
    return x > HELP_BUTTON_LEFT && x < HELP_BUTTON_RIGHT && y > HELP_BUTTON_TOP &&
           y < HELP_BUTTON_BOTTOM;
}
