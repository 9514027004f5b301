#include "screens/MenuScreen.h"

#include <algorithm>
#include <cstdio>

#include "net/Discovery.h"
#include "net/MessageKinds.h"
#include "platform/Text.h"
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

// The network talk is drawn in free areas of the pictures, as panels like the rooms' own.
constexpr Colour PANEL_FILL = rgb(24, 32, 58);
constexpr Colour PANEL_EDGE = rgb(110, 140, 200);
constexpr Colour FIELD_FILL = rgb(10, 14, 30);
constexpr Colour TEXT_LIGHT = rgb(232, 238, 255);
constexpr Colour TEXT_LABEL = rgb(150, 176, 230);
constexpr Colour TEXT_NEWS = rgb(255, 200, 96);
constexpr int32_t LINE_HEIGHT = 20;

// Left of the network menu's buttons and their highlights, under the flying craft.
constexpr Bounds JOIN_PANEL{452, 616, 238, 526};
constexpr Bounds JOIN_FIELD{459, 609, 266, 292};
constexpr int32_t FOUND_TOP = 330;
constexpr int32_t FOUND_HEIGHT = 46;
constexpr int32_t FOUND_GAP = 4;
// Between the room's left panels and its craft panel.
constexpr Bounds MEETING_PANEL{392, 572, 66, 398};
constexpr size_t MEETING_LINE_CHARS = 23;
// The face of the room's Start button, which the guest's room uses as Ready.
constexpr Bounds READY_FACE{766, 867, 408, 439};

Bounds foundHostBounds(size_t index) {
    const int32_t top = FOUND_TOP + static_cast<int32_t>(index) * (FOUND_HEIGHT + FOUND_GAP);
    return Bounds{JOIN_FIELD.left, JOIN_FIELD.right, top, top + FOUND_HEIGHT};
}

const char* craftTitle(int32_t craft) {
    switch (craft) {
        case 0:
            return "FALCON";
        case 1:
            return "COMET";
        default:
            return "WYVERN";
    }
}

// Words to lines of at most `width` characters; a longer word stands on a line of its own.
std::vector<std::string> wrapWords(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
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

void MenuScreen::drawTitle(Surface& paintSurface) {
    beginFrame(titleBackground);
    copyOnto(181, 90, 638, 300, titleAnimation[wrapIndex(animFrame, 3)], 0, 0);
    highlightOnto(buttonHighlight, titleHighlights, buttonHighlight.x, 0);
    presentFrame(paintSurface);
    advanceAnimation(TITLE_ANIMATION_PERIOD);
}

void MenuScreen::drawNetMenu(Surface& paintSurface) {
    beginFrame(netMenuBackground);
    highlightOnto(buttonHighlight, netMenuHighlights, 0, buttonHighlight.y);
    drawJoinPanel();
    presentFrame(paintSurface);
    caretCount = nextCount(caretCount);
}

// Without its picture a screen draws nothing, and so nothing is drawn over it.
void MenuScreen::drawJoinPanel() {
    if (netMenuBackground.empty()) {
        return;
    }
    boxOnto(JOIN_PANEL.left, JOIN_PANEL.top, JOIN_PANEL.right, JOIN_PANEL.bottom, PANEL_EDGE, 2,
            PANEL_FILL);
    textOnto(JOIN_FIELD.left, JOIN_PANEL.top + 6, "JOIN ADDRESS", TEXT_LABEL, false, 0);
    boxOnto(JOIN_FIELD.left, JOIN_FIELD.top, JOIN_FIELD.right, JOIN_FIELD.bottom, PANEL_EDGE, 2,
            FIELD_FILL);
    std::string shown = joinField.value();
    if (caretCount / 40 % 2 == 0) shown += "_";
    textOnto(JOIN_FIELD.left + 6, JOIN_FIELD.top + 5, shown.c_str(), TEXT_LIGHT, false, 0);
    textOnto(JOIN_FIELD.left, FOUND_TOP - 24, "HOSTS FOUND", TEXT_LABEL, false, 0);
    if (lanDiscovery.found.empty()) {
        textOnto(JOIN_FIELD.left + 6, FOUND_TOP + 4, "Searching...", TEXT_LABEL, false, 0);
    }
    for (size_t i = 0; i < lanDiscovery.found.size() && i < MAX_FOUND_HOSTS; ++i) {
        const FoundHost& host = lanDiscovery.found[i];
        const Bounds b = foundHostBounds(i);
        boxOnto(b.left, b.top, b.right, b.bottom, PANEL_EDGE, 2, FIELD_FILL);
        const std::string where = joinText(dottedAddress(host.address), host.port);
        textOnto(b.left + 6, b.top + 4, where.c_str(), TEXT_LIGHT, false, 0);
        const std::string craft = std::string("Host flies ") + craftTitle(host.craft);
        textOnto(b.left + 6, b.top + 24, craft.c_str(), TEXT_LABEL, false, 0);
    }
}

void MenuScreen::drawRoom(Surface& paintSurface) {
    composeRoom(false);
    for (const PixelRect& r : race.ghost.roomLinesPlaces()) mark(r.x, r.y, r.w, r.h);
    race.ghost.drawRoomLines(backBuffer, mapNumber);
    presentFrame(paintSurface);
    advanceAnimation(ROOM_ANIMATION_PERIOD);
}

void MenuScreen::drawNetRoom(Surface& paintSurface) {
    composeRoom(true);
    drawMeetingPanel();
    if (roomKind == ROOM_GUEST) {
        drawReadyLabel();
    }
    presentFrame(paintSurface);
    advanceAnimation(ROOM_ANIMATION_PERIOD);
}

void MenuScreen::composeRoom(bool withRival) {
    beginFrame(roomBackground);
    const int32_t frame = wrapIndex(animFrame, ROOM_CRAFT_FRAMES);
    if (chosenCraft >= 0 && chosenCraft < ROOM_CRAFTS) {
        const Surface& own = craftPictures[chosenCraft * ROOM_CRAFT_FRAMES + frame];
        keyedOnto(OWN_CRAFT_X, CRAFT_Y, own.width, own.height, own, 0, 0, FLYER_KEY);
    }
    if (withRival) {
        Flyer& rival = race.rivalFlyer();
        // The craft comes from the peer: one outside 0-2 has no picture. Until the peer's
        // first craft message it has none, and a silhouette holds its place.
        const int32_t rivalCraft = rival.announcedCraft;
        if (rival.isConnected() && !rival.craftKnown) {
            const Surface& waiting = waitingRival[frame];
            keyedOnto(RIVAL_CRAFT_X, CRAFT_Y, waiting.width, waiting.height, waiting, 0, 0,
                      FLYER_KEY);
        } else if (rival.isConnected() && rivalCraft >= 0 && rivalCraft < ROOM_CRAFTS) {
            const Surface& other = craftPictures[rivalCraft * ROOM_CRAFT_FRAMES + frame];
            keyedOnto(RIVAL_CRAFT_X, CRAFT_Y, other.width, other.height, other, 0, 0, FLYER_KEY);
        }
        if (rival.isConnected() && rival.isReady()) {
            copyOnto(RIVAL_READY_X, READY_Y, READY_WIDTH, READY_HEIGHT, readyMark, 0, 0);
        }
        if (ownReady) {
            copyOnto(OWN_READY_X, READY_Y, READY_WIDTH, READY_HEIGHT, readyMark, 0, 0);
        }
    }
    keyedOnto(buttonHighlight.x, buttonHighlight.y + 65, buttonHighlight.width,
              buttonHighlight.height, craftHighlights, 0, buttonHighlight.y, FLYER_KEY);
    copyOnto(sideHighlight.x + 10, sideHighlight.y + 401, sideHighlight.width, sideHighlight.height,
             sideHighlights, 10, sideHighlight.y + 10);
    highlightOnto(mapHighlight, mapHighlights, mapHighlight.x - 133, 0);
    // The map number may come from the host unchecked; only a tile of the strip is drawn.
    const int64_t previewX = (static_cast<int64_t>(mapNumber) - FIRST_MAP) * MAP_PREVIEW_SIZE_X;
    if (previewX >= 0 && previewX < mapPreviews.width) {
        copyOnto(MAP_PREVIEW_X, MAP_PREVIEW_Y, MAP_PREVIEW_SIZE_X, MAP_PREVIEW_SIZE_Y, mapPreviews,
                 static_cast<int32_t>(previewX), 0);
    }
}

void MenuScreen::drawMeetingPanel() {
    if (roomBackground.empty()) {
        return;
    }
    std::vector<std::string> lines;
    std::string news = meetingNote;
    Flyer& rival = race.rivalFlyer();
    if (roomKind == ROOM_HOST) {
        lines.push_back("Hosting on");
        for (const std::string& line : hostingLines) lines.push_back(line);
        lines.push_back("");
        lines.push_back(!rival.isConnected() ? "Waiting for a guest"
                        : rival.isReady()    ? "Guest is ready"
                                             : "Guest joined");
    } else {
        switch (netGuest.joinState) {
            case JoinState::Connecting:
                lines = wrapWords(netGuest.joinStatus, MEETING_LINE_CHARS);
                break;
            case JoinState::Failed:
                news = netGuest.joinStatus;
                break;
            case JoinState::Connected:
                lines.push_back("Joined");
                lines.push_back(netGuest.joinTarget);
                if (ownReady && rival.isConnected()) {
                    lines.push_back("");
                    for (const std::string& line :
                         wrapWords("Waiting for the host to start", MEETING_LINE_CHARS)) {
                        lines.push_back(line);
                    }
                }
                if (!netGuest.saveNotice.empty()) {
                    lines.push_back("");
                    for (const std::string& line :
                         wrapWords(netGuest.saveNotice, MEETING_LINE_CHARS)) {
                        lines.push_back(line);
                    }
                }
                break;
            case JoinState::Idle:
                break;
        }
    }
    boxOnto(MEETING_PANEL.left, MEETING_PANEL.top, MEETING_PANEL.right, MEETING_PANEL.bottom,
            PANEL_EDGE, 2, PANEL_FILL);
    int32_t y = MEETING_PANEL.top + 10;
    for (const std::string& line : lines) {
        textOnto(MEETING_PANEL.left + 10, y, line.c_str(), TEXT_LIGHT, false, 0);
        y += LINE_HEIGHT;
    }
    if (!news.empty()) {
        y += lines.empty() ? 0 : LINE_HEIGHT / 2;
        for (const std::string& line : wrapWords(news, MEETING_LINE_CHARS)) {
            textOnto(MEETING_PANEL.left + 10, y, line.c_str(), TEXT_NEWS, false, 0);
            y += LINE_HEIGHT;
        }
    }
    // The host's connection-ended notice stays until the next meeting event.
    if (roomKind == ROOM_HOST && !netHost.closedNotice.empty()) {
        textOnto(NOTICE_X, netHost.closedNoticeY, netHost.closedNotice.c_str(), NOTICE_TEXT, true,
                 NOTICE_BACKGROUND);
    }
}

// What a press will do.
void MenuScreen::drawReadyLabel() {
    const Colour face = pixelAt(roomBackground, READY_FACE.left + 2, READY_FACE.top + 2);
    if (face == 0xFFFFFFFFu) {
        return;  // no picture, no button to label
    }
    boxOnto(READY_FACE.left, READY_FACE.top, READY_FACE.right, READY_FACE.bottom, face, 1, face);
    const char* label = readyButtonLabel();
    const int32_t width = static_cast<int32_t>(std::char_traits<char>::length(label)) * 8;
    textOnto((READY_FACE.left + READY_FACE.right - width) / 2, READY_FACE.top + 8, label,
             TEXT_LIGHT, false, 0);
}

void MenuScreen::openNetMenu(const std::string& settingsAddress) {
    joinField.reset(settingsAddress);
}

void MenuScreen::openMeeting(const std::vector<std::string>& hostingOn) {
    hostingLines = hostingOn;
    meetingNote.clear();
    rivalSeen = race.rivalFlyer().isConnected();
    rivalReadySeen = false;
}

void MenuScreen::followMeeting(bool rivalConnected, bool rivalReady) {
    if (rivalConnected != rivalSeen) {
        meetingNote = rivalConnected          ? ""
                      : roomKind == ROOM_HOST ? "The guest left"
                                              : "The host left";
        if (rivalConnected) netHost.closedNotice.clear();
    } else if (rivalConnected && rivalReady != rivalReadySeen) {
        meetingNote.clear();
    }
    rivalSeen = rivalConnected;
    rivalReadySeen = rivalConnected && rivalReady;
}

int32_t MenuScreen::onNetMenuKey(uint32_t message, uintptr_t key) {
    if (message == WMSG_CHAR) {
        joinField.type(static_cast<uint32_t>(key));
        return SCREEN_NET_MENU;
    }
    switch (key) {
        case VKEY_BACK:
            joinField.erase();
            return SCREEN_NET_MENU;
        case VKEY_ESCAPE:
            joinField.undo();
            return SCREEN_NET_MENU;
        case VKEY_RETURN:
            menuPage = MENU_PAGE_ROOM;
            buttonHighlight = NO_HIGHLIGHT;
            return SCREEN_GUEST_ROOM;
        default:
            return SCREEN_NET_MENU;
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
        if (click && button.screen == SCREEN_TITLE) {
            menuPage = MENU_PAGE_TITLE;
        } else if (click) {
            // The room would draw this rectangle as a craft button's highlight.
            menuPage = MENU_PAGE_ROOM;
            buttonHighlight = NO_HIGHLIGHT;
        }
        return button.screen;
    }
    buttonHighlight = NO_HIGHLIGHT;
    for (size_t i = 0; i < lanDiscovery.found.size() && i < MAX_FOUND_HOSTS; ++i) {
        if (click && inside(foundHostBounds(i), x, y)) {
            // A found host is joined with its click; the field shows what is joined.
            const FoundHost& host = lanDiscovery.found[i];
            joinField.fill(joinText(dottedAddress(host.address), host.port));
            menuPage = MENU_PAGE_ROOM;
            return SCREEN_GUEST_ROOM;
        }
    }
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
            } else {
                meetingNote = race.rivalFlyer().isConnected() ? "The guest is not ready"
                                                              : "No guest has joined yet";
            }
            return SCREEN_HOST_ROOM;
        case ROOM_GUEST:
            // A press does what the button says: the state is turned over from what it is now,
            // so a reset (Back, the end of a race) never leaves a press that undoes itself.
            ownReady = !ownReady;
            readyClicks = nextCount(readyClicks);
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
