#include "screens/MenuScreen.h"

#include <string>

#include "protocol/MessageKinds.h"
#include "platform/Text.h"
#include "screens/MenuLayout.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

using namespace menu;

namespace {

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
// Below Back, clear of its highlight and of the floor's stripes.
constexpr Bounds WATCH_BUTTON{763, 869, 538, 570};
constexpr int32_t WATCH_STRIP_X = 748;
constexpr int32_t WATCH_STRIP_Y = 532;
constexpr int32_t WATCH_STRIP_W = 140;
constexpr int32_t WATCH_STRIP_H = 48;
enum WatchLook : int32_t { WATCH_PLAIN = 0, WATCH_LIT = 1, WATCH_IDLE = 2 };
// The word about the replays, left of the button, right of the solo room's hint.
constexpr int32_t REPLAY_NOTE_X = 452;
constexpr int32_t REPLAY_NOTE_Y = 546;
constexpr Colour REPLAY_NOTE_TEXT = rgb(255, 200, 96);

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
constexpr int32_t ROOM_ANIMATION_PERIOD = 5;

// The face of the room's Start button, which the guest's room uses as Ready.
constexpr Bounds READY_FACE{766, 867, 408, 439};

}  // namespace

void MenuScreen::drawRoom(Surface& paintSurface) {
    composeRoom(false);
    roomLinesOnto(mapNumber);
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
    if (chosenCraft >= 0 && chosenCraft < CRAFT_COUNT) {
        const Surface& own = craftPictures[chosenCraft * ROOM_CRAFT_FRAMES + frame];
        keyedOnto(OWN_CRAFT_X, CRAFT_Y, own.width, own.height, own, 0, 0, FLYER_KEY);
    }
    if (withRival) {
        Flyer& rival = race.rivalFlyer();
        // The craft comes from the peer, a craft of the table (its message is refused
        // otherwise). Until the peer's first craft message a silhouette holds its place.
        const int32_t rivalCraft = rival.announcedCraft;
        if (rival.isConnected() && !rival.craftKnown) {
            const Surface& waiting = waitingRival[frame];
            keyedOnto(RIVAL_CRAFT_X, CRAFT_Y, waiting.width, waiting.height, waiting, 0, 0,
                      FLYER_KEY);
        } else if (rival.isConnected()) {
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
    drawWatchButton();
    // The map number may come from the host unchecked; only a tile of the strip is drawn.
    const int64_t previewX = (static_cast<int64_t>(mapNumber) - FIRST_MAP) * MAP_PREVIEW_SIZE_X;
    if (previewX >= 0 && previewX < mapPreviews.width) {
        copyOnto(MAP_PREVIEW_X, MAP_PREVIEW_Y, MAP_PREVIEW_SIZE_X, MAP_PREVIEW_SIZE_Y, mapPreviews,
                 static_cast<int32_t>(previewX), 0);
    }
}

bool MenuScreen::onWatchButton(int32_t x, int32_t y) { return inside(WATCH_BUTTON, x, y); }

void MenuScreen::drawWatchButton() {
    const int32_t look = !raceToWatch ? WATCH_IDLE : (watchLit ? WATCH_LIT : WATCH_PLAIN);
    if (watchPicture.height >= 3 * WATCH_STRIP_H) {
        copyOnto(WATCH_STRIP_X, WATCH_STRIP_Y, WATCH_STRIP_W, WATCH_STRIP_H, watchPicture, 0,
                 look * WATCH_STRIP_H);
    }
    if (!replayNote.empty()) {
        textOnto(REPLAY_NOTE_X, REPLAY_NOTE_Y, replayNote.c_str(), REPLAY_NOTE_TEXT, false, 0);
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
    // The shell takes the Watch button's clicks; the room only lights it.
    watchLit = inside(WATCH_BUTTON, x, y);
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
