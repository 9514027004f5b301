#include "screens/MenuScreen.h"

#include <algorithm>
#include <cstdio>

#include "net/MessageKinds.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace {

// A hit needs the point strictly inside: a point on a bound is a miss.
struct Bounds {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
};

bool inside(const Bounds& b, int32_t x, int32_t y) {
    return x > b.left && x < b.right && y > b.top && y < b.bottom;
}

struct MenuButton {
    Bounds bounds;
    HighlightRect highlight;
    int32_t screen;
};

constexpr HighlightRect NO_HIGHLIGHT{};

constexpr std::array<MenuButton, 3> TITLE_BUTTONS{{
    {{100, 300, 440, 513}, {0, 425, 300, 116}, SCREEN_SOLO_ROOM},
    {{400, 600, 440, 513}, {400, 425, 200, 116}, SCREEN_NET_MENU},
    {{750, 900, 440, 513}, {750, 425, 160, 116}, SCREEN_EXIT},
}};

constexpr std::array<MenuButton, 3> NET_MENU_BUTTONS{{
    {{690, 935, 100, 206}, {622, 90, 330, 150}, SCREEN_HOST_ROOM},
    {{750, 930, 290, 360}, {622, 280, 310, 100}, SCREEN_GUEST_ROOM},
    {{760, 935, 453, 528}, {622, 440, 310, 100}, SCREEN_TITLE},
}};

struct CraftButton {
    Bounds bounds;
    HighlightRect highlight;
    int32_t craft;
};

// The middle button chooses craft 2 and the lowest craft 1: kept as the game always had it.
constexpr std::array<CraftButton, 3> CRAFT_BUTTONS{{
    {{598, 685, 78, 150}, {566, 0, 140, 90}, 0},
    {{598, 685, 194, 266}, {565, 116, 140, 90}, 2},
    {{598, 685, 310, 382}, {566, 237, 140, 90}, 1},
}};

constexpr Bounds START_BUTTON{763, 869, 405, 441};
constexpr HighlightRect START_HIGHLIGHT{748, 0, 130, 60};
constexpr Bounds BACK_BUTTON{763, 869, 480, 516};
constexpr HighlightRect BACK_HIGHLIGHT{748, 70, 130, 60};

struct MapButton {
    Bounds bounds;
    HighlightRect highlight;
    int32_t map;
};

// The left button chooses map 3 and the right map 2: kept as the game always had it.
constexpr std::array<MapButton, 2> MAP_BUTTONS{{
    {{142, 226, 369, 454}, {133, 359, 110, 100}, 3},
    {{254, 338, 369, 454}, {242, 359, 110, 100}, 2},
}};

constexpr int32_t OWN_CRAFT_X = 145;
constexpr int32_t RIVAL_CRAFT_X = 270;
constexpr int32_t CRAFT_Y = 147;
constexpr int32_t OWN_READY_X = 155;
constexpr int32_t RIVAL_READY_X = 280;
constexpr int32_t READY_Y = 83;
constexpr int32_t READY_WIDTH = 59;
constexpr int32_t READY_HEIGHT = 20;
constexpr int32_t MAP_PREVIEW_X = 599;
constexpr int32_t MAP_PREVIEW_Y = 430;
constexpr int32_t TITLE_ANIMATION_PERIOD = 7;
constexpr int32_t ROOM_ANIMATION_PERIOD = 5;

// The counters only ever grow; wrapping instead of overflowing keeps them defined, and the
// index taken from them stays inside the picture arrays.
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

int32_t wrapIndex(int32_t value, int32_t count) {
    const int32_t rest = value % count;
    return rest < 0 ? rest + count : rest;
}

int32_t nextCount(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u); }

void drawCopy(Surface& dst, const HighlightRect& at, const Surface& src, int32_t sx, int32_t sy) {
    copyRect(dst, at.x, at.y, at.width, at.height, src, sx, sy);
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
}

void MenuScreen::beginFrame(const Surface& background) {
    if (backBuffer.width != MENU_WIDTH || backBuffer.height != MENU_HEIGHT) {
        backBuffer.create(MENU_WIDTH, MENU_HEIGHT);
    } else if (background.width < MENU_WIDTH || background.height < MENU_HEIGHT) {
        // A fresh buffer is black: without a full background the last frame must not show.
        std::fill(backBuffer.pixels.begin(), backBuffer.pixels.end(), Colour{0});
    }
    copyRect(backBuffer, 0, 0, MENU_WIDTH, MENU_HEIGHT, background, 0, 0);
}

void MenuScreen::presentFrame(Surface& paintSurface) {
    copyRect(paintSurface, 0, 0, MENU_WIDTH, MENU_HEIGHT, backBuffer, 0, 0);
}

void MenuScreen::advanceAnimation(int32_t period) {
    const int32_t n = paintCount;
    paintCount = nextCount(n);
    if (n % period == 0) {
        animFrame = nextCount(animFrame);
    }
}

void MenuScreen::drawTitle(Surface& paintSurface) {
    beginFrame(titleBackground);
    copyRect(backBuffer, 181, 90, 638, 300, titleAnimation[wrapIndex(animFrame, 3)], 0, 0);
    drawCopy(backBuffer, buttonHighlight, titleHighlights, buttonHighlight.x, 0);
    presentFrame(paintSurface);
    advanceAnimation(TITLE_ANIMATION_PERIOD);
}

void MenuScreen::drawNetMenu(Surface& paintSurface) {
    beginFrame(netMenuBackground);
    drawCopy(backBuffer, buttonHighlight, netMenuHighlights, 0, buttonHighlight.y);
    presentFrame(paintSurface);
}

void MenuScreen::drawRoom(Surface& paintSurface) {
    composeRoom(false);
    race.ghost.drawRoomLines(backBuffer, mapNumber);
    presentFrame(paintSurface);
    advanceAnimation(ROOM_ANIMATION_PERIOD);
}

void MenuScreen::drawNetRoom(Surface& paintSurface) {
    composeRoom(true);
    presentFrame(paintSurface);
    advanceAnimation(ROOM_ANIMATION_PERIOD);
}

void MenuScreen::composeRoom(bool withRival) {
    beginFrame(roomBackground);
    const int32_t frame = wrapIndex(animFrame, ROOM_CRAFT_FRAMES);
    if (chosenCraft >= 0 && chosenCraft < ROOM_CRAFTS) {
        const Surface& own = craftPictures[chosenCraft * ROOM_CRAFT_FRAMES + frame];
        copyKeyed(backBuffer, OWN_CRAFT_X, CRAFT_Y, own.width, own.height, own, 0, 0, FLYER_KEY);
    }
    if (withRival) {
        Flyer& rival = race.rivalFlyer();
        // The craft comes from the peer: one outside 0-2 has no picture. Until the peer's
        // first craft message it has none, and a silhouette holds its place.
        const int32_t rivalCraft = rival.craftValue();
        if (rival.isConnected() && !rival.craftKnown) {
            const Surface& waiting = waitingRival[frame];
            copyKeyed(backBuffer, RIVAL_CRAFT_X, CRAFT_Y, waiting.width, waiting.height, waiting, 0,
                      0, FLYER_KEY);
        } else if (rival.isConnected() && rivalCraft >= 0 && rivalCraft < ROOM_CRAFTS) {
            const Surface& other = craftPictures[rivalCraft * ROOM_CRAFT_FRAMES + frame];
            copyKeyed(backBuffer, RIVAL_CRAFT_X, CRAFT_Y, other.width, other.height, other, 0, 0,
                      FLYER_KEY);
        }
        if (rival.isConnected() && rival.isReady()) {
            copyRect(backBuffer, RIVAL_READY_X, READY_Y, READY_WIDTH, READY_HEIGHT, readyMark, 0,
                     0);
        }
        if (ownReady) {
            copyRect(backBuffer, OWN_READY_X, READY_Y, READY_WIDTH, READY_HEIGHT, readyMark, 0, 0);
        }
    }
    copyKeyed(backBuffer, buttonHighlight.x, buttonHighlight.y + 65, buttonHighlight.width,
              buttonHighlight.height, craftHighlights, 0, buttonHighlight.y, FLYER_KEY);
    copyRect(backBuffer, sideHighlight.x + 10, sideHighlight.y + 401, sideHighlight.width,
             sideHighlight.height, sideHighlights, 10, sideHighlight.y + 10);
    drawCopy(backBuffer, mapHighlight, mapHighlights, mapHighlight.x - 133, 0);
    // The map number may come from the host unchecked; only a tile of the strip is drawn.
    const int64_t previewX = (static_cast<int64_t>(mapNumber) - FIRST_MAP) * MAP_PREVIEW_SIZE_X;
    if (previewX >= 0 && previewX < mapPreviews.width) {
        copyRect(backBuffer, MAP_PREVIEW_X, MAP_PREVIEW_Y, MAP_PREVIEW_SIZE_X, MAP_PREVIEW_SIZE_Y,
                 mapPreviews, static_cast<int32_t>(previewX), 0);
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
            buttonHighlight = NO_HIGHLIGHT;
        }
        return button.screen;
    }
    buttonHighlight = NO_HIGHLIGHT;
    return SCREEN_TITLE;
}

int32_t MenuScreen::onNetMenuMouse(int32_t x, int32_t y, bool click) {
    for (const MenuButton& button : NET_MENU_BUTTONS) {
        if (!inside(button.bounds, x, y)) {
            continue;
        }
        buttonHighlight = button.highlight;
        if (click) {
            menuPage = button.screen == SCREEN_TITLE ? MENU_PAGE_TITLE : MENU_PAGE_ROOM;
        }
        return button.screen;
    }
    buttonHighlight = NO_HIGHLIGHT;
    return SCREEN_NET_MENU;
}

int32_t MenuScreen::roomScreen() const {
    switch (roomKind) {
        case ROOM_HOST:
            return SCREEN_HOST_ROOM;
        case ROOM_GUEST:
            return SCREEN_GUEST_ROOM;
        default:
            return SCREEN_SOLO_ROOM;
    }
}

int32_t MenuScreen::onRoomMouse(int32_t x, int32_t y, bool click) {
    for (const CraftButton& button : CRAFT_BUTTONS) {
        if (inside(button.bounds, x, y)) {
            buttonHighlight = button.highlight;
            if (click) {
                chosenCraft = button.craft;
            }
            return roomScreen();
        }
    }
    if (inside(START_BUTTON, x, y)) {
        sideHighlight = START_HIGHLIGHT;
        if (click) {
            return pressStart();
        }
        return roomKind == ROOM_HOST || roomKind == ROOM_GUEST ? roomScreen() : SCREEN_RACE;
    }
    if (inside(BACK_BUTTON, x, y)) {
        sideHighlight = BACK_HIGHLIGHT;
        if (click) {
            return pressBack();
        }
        return SCREEN_TITLE;
    }
    for (const MapButton& button : MAP_BUTTONS) {
        if (inside(button.bounds, x, y)) {
            mapHighlight = button.highlight;
            if (click) {
                pressMap(button.map);
            }
            return roomScreen();
        }
    }
    buttonHighlight = NO_HIGHLIGHT;
    sideHighlight = NO_HIGHLIGHT;
    mapHighlight = NO_HIGHLIGHT;
    return roomScreen();
}

// Start; the guest's room uses the same button as Ready.
int32_t MenuScreen::pressStart() {
    switch (roomKind) {
        case ROOM_HOST:
            if (race.rivalFlyer().isReady()) {
                netHost.send(MSG_READY);
                hostStartSent = true;
            }
            return SCREEN_HOST_ROOM;
        case ROOM_GUEST:
            // The press count decides, not the mark: after a reset at an odd count the next
            // press sends false again.
            ownReady = readyClicks % 2 == 0;
            readyClicks += 1;
            netGuest.send(MSG_READY);
            return SCREEN_GUEST_ROOM;
        default:
            return SCREEN_RACE;
    }
}

// The leave message goes out before the socket is closed, and the rival is cleared before the
// shell's after-click check, so no craft message follows it.
int32_t MenuScreen::pressBack() {
    menuPage = MENU_PAGE_TITLE;
    if (roomKind != ROOM_HOST && roomKind != ROOM_GUEST) {
        return SCREEN_TITLE;
    }
    Flyer& rival = race.rivalFlyer();
    ownReady = false;
    rival.setReady(false);
    if (roomKind == ROOM_HOST) {
        netHost.send(MSG_LEAVE);
        netHost.closeListener();
    } else {
        netGuest.send(MSG_LEAVE);
        netGuest.close();
    }
    rival.setConnected(false);
    return SCREEN_TITLE;
}

// The guest's map is always the host's: its map buttons only highlight.
void MenuScreen::pressMap(int32_t map) {
    if (roomKind == ROOM_GUEST) {
        return;
    }
    mapNumber = map;
    if (roomKind == ROOM_HOST && race.rivalFlyer().isConnected()) {
        netHost.send(MSG_MAP);
    }
}
