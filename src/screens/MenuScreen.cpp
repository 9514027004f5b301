#include "screens/MenuScreen.h"

#include <algorithm>
#include <cstdio>

#include "platform/Text.h"
#include "screens/MenuLayout.h"
#include "shell/ScreenState.h"

using namespace menu;

namespace {

// The shadow of the waiting rival: the dark blue of the room's panels.
constexpr Colour WAITING_RIVAL_SHADOW = rgb(58, 66, 96);

// The picture's shape, every pixel but the key in one colour.
Surface silhouetteOf(const Surface& picture, Colour colour) {
    Surface shape = picture;
    for (Colour& pixel : shape.pixels) {
        if (pixel != FLYER_KEY) pixel = colour;
    }
    return shape;
}

}  // namespace

void MenuScreen::load(InstanceHandle) {
    roomKind = ROOM_SOLO;
    hostStartSent = false;
    readyClicks = 0;
    mapNumber = FIRST_MAP;
    ownReady = false;
    chosenCraft = 0;
    buttonHighlight = NO_HIGHLIGHT;
    mapHighlight = NO_HIGHLIGHT;
    menuPage = MENU_PAGE_TITLE;
    paintCount = 0;
    animFrame = 0;

    char path[96];
    mapHighlights = loadPicture("./image/SELECT2.bmp");
    mapPreviews = loadPicture("./image/SELECT3.bmp");
    watchPicture = loadPicture("./image/watch.bmp");
    for (int craft = 0; craft < ROOM_CRAFTS; ++craft) {
        for (int frame = 0; frame < ROOM_CRAFT_FRAMES; ++frame) {
            std::snprintf(path, sizeof path, "./image/g_4121_img3_frame_0%d%d.bmp", craft, frame);
            craftPictures[craft * ROOM_CRAFT_FRAMES + frame] = loadPicture(path);
        }
    }
    for (int frame = 0; frame < ROOM_CRAFT_FRAMES; ++frame) {
        waitingRival[frame] = silhouetteOf(craftPictures[frame], WAITING_RIVAL_SHADOW);
    }
    std::snprintf(path, sizeof path, "./image/멀티대기실%d.bmp", 1);
    netMenuBackground = loadPicture(path);
    std::snprintf(path, sizeof path, "./image/멀티대기실%d.bmp", 2);
    netMenuHighlights = loadPicture(path);
    for (int i = 0; i < 3; ++i) {
        std::snprintf(path, sizeof path, "./image/w%d.bmp", i + 1);
        titleAnimation[i] = loadPicture(path);
    }
    titleBackground = loadPicture("./image/menu.bmp");
    roomBackground = loadPicture("./image/SELECT.bmp");
    craftHighlights = loadPicture("./image/mouseup.bmp");
    sideHighlights = loadPicture("./image/mouseclik.bmp");
    titleHighlights = loadPicture("./image/menu2.bmp");
    readyMark = loadPicture("./image/RoodReady.bmp");
    // Pictures read again are new backgrounds, even at the same address.
    ++loads;
}

void MenuScreen::beginFrame(const Surface& background) {
    const bool sized = backBuffer.width == MENU_WIDTH && backBuffer.height == MENU_HEIGHT &&
                       backBuffer.pixels.size() == static_cast<size_t>(MENU_WIDTH) * MENU_HEIGHT;
    const bool whole = background.width >= MENU_WIDTH && background.height >= MENU_HEIGHT &&
                       background.pixels.size() >= static_cast<size_t>(background.width) *
                                                       static_cast<size_t>(background.height);
    if (!sized) backBuffer.create(MENU_WIDTH, MENU_HEIGHT);
    if (sized && whole && composing.known && composing.background == &background &&
        composing.backgroundLoad == loads) {
        for (const PixelRect& r : composing.drawn) {
            copyRect(backBuffer, r.x, r.y, r.w, r.h, background, r.x, r.y);
        }
    } else {
        // A fresh buffer is black: without a full background an earlier frame must not show.
        if (sized && !whole) {
            std::fill(backBuffer.pixels.begin(), backBuffer.pixels.end(), Colour{0});
        }
        copyRect(backBuffer, 0, 0, MENU_WIDTH, MENU_HEIGHT, background, 0, 0);
    }
    composing.known = whole;
    composing.background = &background;
    composing.backgroundLoad = loads;
    composing.drawn.clear();
}

void MenuScreen::presentFrame(Surface& paintSurface) {
    if (paintSurface.width == backBuffer.width && paintSurface.height == backBuffer.height &&
        paintSurface.pixels.size() == backBuffer.pixels.size()) {
        // What comes back is the menu's earlier frame only if the paint surface still held the
        // pixels handed to it then, and nothing drew on them since.
        const bool held = paintSurface.pixels.data() == shownPixels;
        damageKnown = held && shown.known && composing.known &&
                      shown.background == composing.background &&
                      shown.backgroundLoad == composing.backgroundLoad;
        damage.clear();
        if (damageKnown) {
            damage = shown.drawn;
            damage.insert(damage.end(), composing.drawn.begin(), composing.drawn.end());
        }
        std::swap(paintSurface.pixels, backBuffer.pixels);
        std::swap(composing, shown);
        composing.known = composing.known && held;
        shownPixels = paintSurface.pixels.data();
    } else {
        copyRect(paintSurface, 0, 0, MENU_WIDTH, MENU_HEIGHT, backBuffer, 0, 0);
        shown.known = false;
        shownPixels = nullptr;
        damageKnown = false;
    }
}

bool MenuScreen::frameDamage(std::vector<PixelRect>& places) const {
    if (damageKnown) places = damage;
    return damageKnown;
}

// Every drawing over a menu frame's background notes where it drew.
void MenuScreen::copyOnto(int x, int y, int w, int h, const Surface& src, int sx, int sy) {
    mark(x, y, w, h);
    copyRect(backBuffer, x, y, w, h, src, sx, sy);
}

void MenuScreen::keyedOnto(int x, int y, int w, int h, const Surface& src, int sx, int sy,
                           Colour key) {
    mark(x, y, w, h);
    copyKeyed(backBuffer, x, y, w, h, src, sx, sy, key);
}

void MenuScreen::highlightOnto(const HighlightRect& at, const Surface& src, int sx, int sy) {
    copyOnto(at.x, at.y, at.width, at.height, src, sx, sy);
}

void MenuScreen::textOnto(int x, int y, const char* text, Colour colour, bool opaque,
                          Colour background) {
    const PixelRect r = textPlace(x, y, MENU_WIDTH);
    mark(r.x, r.y, r.w, r.h);
    drawText(backBuffer, x, y, text, colour, opaque, background);
}

void MenuScreen::boxOnto(int left, int top, int right, int bottom, Colour pen, int penWidth,
                         Colour brush) {
    mark(left, top, right - left, bottom - top);
    drawRectangle(backBuffer, left, top, right, bottom, pen, penWidth, brush);
}

void MenuScreen::advanceAnimation(int32_t period) {
    const int32_t n = paintCount;
    paintCount = nextCount(n);
    if (n % period == 0) {
        animFrame = nextCount(animFrame);
    }
}

int32_t MenuScreen::onMouse(int32_t x, int32_t y, bool click, WindowHandle) {
    switch (menuPage) {
        case MENU_PAGE_TITLE:
            return onTitleMouse(x, y, click);
        case MENU_PAGE_NET:
            return onNetMenuMouse(x, y, click);
        case MENU_PAGE_ROOM:
            return onRoomMouse(x, y, click);
        default:
            return SCREEN_TITLE;
    }
}
