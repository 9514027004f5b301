/*
 * Draws the title page and hit-tests its three buttons from one table. onTitleMouse leaves the
 * rectangle to light in buttonHighlight, which the next drawTitle paints over the animation. Only
 * a click changes menuPage.
 */
#include "screens/MenuScreen.h"

#include "screens/MenuLayout.h"
#include "shell/ScreenState.h"

using namespace menu;

namespace {

constexpr std::array<MenuButton, 3> TITLE_BUTTONS{{
    {{100, 300, 440, 513}, {0, 425, 300, 116}, SCREEN_SOLO_ROOM},
    {{400, 600, 440, 513}, {400, 425, 200, 116}, SCREEN_NET_MENU},
    {{750, 900, 440, 513}, {750, 425, 160, 116}, SCREEN_EXIT},
}};

constexpr int32_t TITLE_ANIMATION_PERIOD = 7;

}  // namespace

void MenuScreen::drawTitle(Surface& paintSurface) {
    beginFrame(titleBackground);
    copyOnto(181, 90, 638, 300, titleAnimation[wrapIndex(animFrame, 3)], 0, 0);
    // The button's window x is also its picture column: the middle one comes from column 400.
    highlightOnto(buttonHighlight, titleHighlights, buttonHighlight.x, 0);
    presentFrame(paintSurface);
    advanceAnimation(TITLE_ANIMATION_PERIOD);
}

int32_t MenuScreen::onTitleMouse(int32_t x, int32_t y, bool click) {
    for (const MenuButton& button : TITLE_BUTTONS) {
        if (!inside(button.bounds, x, y)) {
            continue;
        }
        buttonHighlight = button.highlight;
        if (click && button.screen == SCREEN_SOLO_ROOM) {
            menuPage = MENU_PAGE_ROOM;
        } else if (click && button.screen == SCREEN_NET_MENU) {
            menuPage = MENU_PAGE_NET;
            // buttonHighlight outlives the page change, so the title's rectangle would still be
            // set there.
            buttonHighlight = NO_HIGHLIGHT;
        }
        return button.screen;
    }
    buttonHighlight = NO_HIGHLIGHT;
    return SCREEN_TITLE;
}
