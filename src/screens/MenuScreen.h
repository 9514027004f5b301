#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "protocol/GameTables.h"
#include "platform/Window.h"
#include "race/Colours.h"
#include "screens/JoinField.h"

constexpr int32_t MENU_PAGE_TITLE = 0;
constexpr int32_t MENU_PAGE_ROOM = 1;
constexpr int32_t MENU_PAGE_NET = 2;

constexpr int32_t ROOM_SOLO = 0;
constexpr int32_t ROOM_HOST = 1;
constexpr int32_t ROOM_GUEST = 2;

constexpr int32_t MENU_WIDTH = 1000;
constexpr int32_t MENU_HEIGHT = 600;
constexpr int32_t MAP_PREVIEW_SIZE_X = 79;
constexpr int32_t MAP_PREVIEW_SIZE_Y = 70;
// The hosts found that the network menu shows at once.
constexpr size_t FOUND_HOSTS_SHOWN = 4;
constexpr int32_t WHEEL_NOTCH = 120;

struct HighlightRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

namespace menu {
struct Bounds;
}

// Every screen that is not the intro, the race or the result: title, network menu and the
// three forms of the room.
class MenuScreen {
public:
    // The choices made anew and every picture read: startChoices, then each part's pictures.
    void load();
    void startChoices();
    void loadRoomPictures();
    void loadNetMenuPictures();
    void loadTitlePictures();
    void drawTitle(Surface& paintSurface);
    void drawNetMenu(Surface& paintSurface);
    void drawRoom(Surface& paintSurface);
    void drawNetRoom(Surface& paintSurface);
    // Hit-tests the page's buttons; returns the next screen value.
    int32_t onMouse(int32_t x, int32_t y, bool click, WindowHandle window);
    // A key or a typed character on the network menu, for the address field; returns the next
    // screen value (Enter joins as the Join button does).
    int32_t onNetMenuKey(uint32_t message, uintptr_t key);
    // The mouse wheel on the network menu scrolls the hosts found (delta as the wheel message
    // carries it, 120 a notch, positive away from the player).
    void onNetMenuWheel(int32_t delta);
    // The first of the hosts found that the list shows.
    size_t firstFoundShown();
    // Scrolls the hosts found by rows (negative: back to the front), as far as there are
    // hosts that way; false when the list did not move.
    bool scrollFound(int32_t rows);
    // The network menu opens with the address from the settings file.
    void openNetMenu(const std::string& settingsAddress);
    // A room of a two-player game opens with no news; the host's shows where it can be joined.
    void openMeeting(const std::vector<std::string>& hostingOn);
    // Called with every paint of a two-player game: a rival that comes, goes or gets ready is
    // a meeting event, which replaces the last note.
    void followMeeting(bool rivalConnected, bool rivalReady);
    int32_t chosenMap() const { return mapNumber; }
    void setChosenMap(int32_t map) { mapNumber = map; }
    int32_t chosenCraftValue() const { return chosenCraft; }
    // The guest's Ready button says what a press will do.
    const char* readyButtonLabel() const { return ownReady ? "NOT READY" : "READY"; }

    int32_t paintCount = 0;
    int32_t animFrame = 0;
    HighlightRect buttonHighlight;
    HighlightRect sideHighlight;
    HighlightRect mapHighlight;
    int32_t menuPage = 0;
    int32_t chosenCraft = 0;
    int32_t mapNumber = 0;
    std::array<Surface, 3> titleAnimation;
    Surface titleBackground;
    Surface titleHighlights;
    Surface roomBackground;
    Surface craftHighlights;
    Surface sideHighlights;
    Surface netMenuBackground;
    Surface netMenuHighlights;
    std::array<Surface, 12> craftPictures;
    // A rival whose craft has not come yet: the first craft's frames in one shadow colour.
    std::array<Surface, ROOM_CRAFT_FRAMES> waitingRival;
    Surface readyMark;
    Surface mapHighlights;
    Surface mapPreviews;
    // The rooms' Watch button, as it is, lit, and with nothing to watch, one under another.
    Surface watchPicture;
    // Set by the shell: whether the button has a race to play, and a word about the replays.
    bool raceToWatch = false;
    bool watchLit = false;
    std::string replayNote;
    static bool onWatchButton(int32_t x, int32_t y);
    bool hostStartSent = false;
    // The guest's presses of Ready; the state itself is ownReady.
    int32_t readyClicks = 0;
    int32_t roomKind = 0;
    bool ownReady = false;
    // The frame being composed. It trades places with the paint surface's pixels at the end of
    // each frame, so it comes back holding an earlier frame; where that frame is known, only
    // the places it drew over its background are restored, else the whole background (or black
    // without one). Either way the picture is the same.
    Surface backBuffer;
    // Anything but the menu drew on the paint surface after the menu's last frame (a page, a
    // notice, another screen): the frame it holds is no longer the menu's.
    void forgetShownFrame() { shown.known = false; }
    // Where the last frame differs from the one before it, when the paint surface held that one
    // and both lie on the same background; false when it is not known.
    bool frameDamage(std::vector<PixelRect>& places) const;
    // Set by the shell while the window cannot be seen or a page covers the menu: frames go by
    // (the animations move on) and nothing is drawn.
    bool unseen = false;

    JoinField joinField;
    // "192.168.1.20, port 7777" for each address the host can be joined on.
    std::vector<std::string> hostingLines;
    // The last meeting event worth telling ("The guest left"); empty when there is none.
    std::string meetingNote;
    bool rivalSeen = false;
    bool rivalReadySeen = false;
    // The field's caret blinks with its own count; the animations keep theirs.
    int32_t caretCount = 0;
    // The field's text whose shown end was measured, and where that end starts.
    std::string fieldTailOf;
    size_t fieldTailFrom = 0;
    // How far the list of hosts found is scrolled, and the discovery's arrivals it has seen.
    size_t foundScroll = 0;
    uint32_t foundArrivalsSeen = 0;
    // Where the keys' focus is on the network menu: the field, which shows its caret only
    // then, or a host found (its index), framed as a lit button; -1 for none.
    bool fieldFocused = true;
    int32_t hostFocused = -1;

private:
    // A frame as a buffer holds it: the background it was composed on and what was drawn over.
    struct FrameRecord {
        bool known = false;
        const Surface* background = nullptr;
        uint32_t backgroundLoad = 0;
        std::vector<PixelRect> drawn;
    };
    // One drawing over a frame's background, kept until the frame is drawn: a frame whose
    // steps are those of the frame shown is not drawn at all.
    struct DrawStep {
        enum class Kind : uint8_t { Copy, Keyed, Text, Box, RoomLines };
        Kind kind = Kind::Copy;
        int x = 0, y = 0, w = 0, h = 0;  // a box's left, top, right and bottom
        const Surface* source = nullptr;
        int sx = 0, sy = 0;  // the room lines' course in sx
        Colour colour = 0;   // the key, the text's colour or the pen
        Colour other = 0;    // the text's background or the brush
        int penWidth = 0;
        bool opaque = false;
        std::string text;  // the room lines: all they depend on
        PixelRect place;   // all it may draw over, whatever it is
        bool operator==(const DrawStep& o) const;
    };
    FrameRecord composing;         // the back buffer's
    FrameRecord shown;             // the paint surface's, if it still holds the pixels handed to it
    std::vector<PixelRect> marks;  // where the frame being described draws
    std::vector<DrawStep> steps;   // and what: the first stepsUsed, until the frame is drawn
    size_t stepsUsed = 0;
    std::vector<DrawStep> shownSteps;  // what the paint surface's frame was drawn with
    const Surface* frameBackground = nullptr;
    const Colour* shownPixels = nullptr;
    uint32_t loads = 0;
    bool damageKnown = false;
    std::vector<PixelRect> damage;
    void mark(int x, int y, int w, int h) { marks.push_back(PixelRect{x, y, w, h}); }
    DrawStep& nextStep(DrawStep::Kind kind);
    void restoreBackBuffer(const Surface& background);
    void drawStep(Surface& target, const DrawStep& step);
    // Where the frame described differs from the one the paint surface holds, step for step:
    // false when the steps do not pair up.
    bool changedPlaces(std::vector<PixelRect>& places) const;
    void redrawPlaces(Surface& paintSurface, const Surface& background,
                      const std::vector<PixelRect>& places);
    void copyOnto(int x, int y, int w, int h, const Surface& src, int sx, int sy);
    void keyedOnto(int x, int y, int w, int h, const Surface& src, int sx, int sy, Colour key);
    void highlightOnto(const HighlightRect& at, const Surface& src, int sx, int sy);
    void textOnto(int x, int y, const char* text, Colour colour, bool opaque, Colour background);
    void boxOnto(int left, int top, int right, int bottom, Colour pen, int penWidth, Colour brush);
    // The solo room's lines about the course's best and the last race.
    void roomLinesOnto(int32_t map);

    void beginFrame(const Surface& background);
    void presentFrame(Surface& paintSurface);
    void composeRoom(bool withRival);
    void advanceAnimation(int32_t period);
    int32_t roomScreen() const;
    int32_t onTitleMouse(int32_t x, int32_t y, bool click);
    int32_t onNetMenuMouse(int32_t x, int32_t y, bool click);
    int32_t onRoomMouse(int32_t x, int32_t y, bool click);
    int32_t pressStart();
    int32_t pressBack();
    void pressMap(int32_t map);
    void drawJoinPanel();
    void scrollButtonOnto(const menu::Bounds& at, bool up, bool enabled);
    void drawMeetingPanel();
    void drawReadyLabel();
    void drawWatchButton();
};
