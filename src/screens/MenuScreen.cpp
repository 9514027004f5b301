/*
 * Loads the menu pictures and turns a menu frame into a list of drawing steps, painted with as
 * little work as possible. A frame starts with beginFrame, gathers steps through the Onto methods
 * and is painted by presentFrame, after which frameDamage tells what changed. Two records,
 * composing for the back buffer and shown for the paint surface, say which background, load and
 * drawn places those pixels hold. A record has to stay with its pixels, or remains of an old frame
 * show through.
 */
#include "screens/MenuScreen.h"

#include <algorithm>
#include <cstdio>

#include "platform/Text.h"
#include "screens/MenuLayout.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

using namespace menu;

namespace {

// The shadow of the waiting rival: the dark blue of the room's panels.
constexpr Colour WAITING_RIVAL_SHADOW = rgb(58, 66, 96);

// The picture's shape, every pixel but the key in one colour.
Surface silhouetteOf(const Surface& picture, Colour colour) {
    // Key pixels stay as they are, so the shape can be drawn with keyedOnto like the craft itself.
    Surface shape = picture;
    for (Colour& pixel : shape.pixels) {
        if (pixel != FLYER_KEY) pixel = colour;
    }
    return shape;
}

// A place named twice would be drawn, compared and sent twice: a step that changed has mostly
// the place it had, and meets itself.
bool addPlace(std::vector<PixelRect>& places, const PixelRect& r) {
    for (const PixelRect& p : places) {
        if (p.x == r.x && p.y == r.y && p.w == r.w && p.h == r.h) return false;
    }
    places.push_back(r);
    return true;
}

}  // namespace

void MenuScreen::load() {
    startChoices();
    loadRoomPictures();
    loadNetMenuPictures();
    loadTitlePictures();
}

void MenuScreen::startChoices() {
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
}

// Pictures read again are new backgrounds, even at the same address: each part counts a load.
void MenuScreen::loadRoomPictures() {
    char path[96];
    mapHighlights = loadPicture("./image/SELECT2.bmp");
    mapPreviews = loadPicture("./image/SELECT3.bmp");
    watchPicture = loadPicture("./image/watch.bmp");
    for (int craft = 0; craft < CRAFT_COUNT; ++craft) {
        for (int frame = 0; frame < ROOM_CRAFT_FRAMES; ++frame) {
            std::snprintf(path, sizeof path, CRAFT_FLYING_PICTURE, craft, frame);
            craftPictures[craft * ROOM_CRAFT_FRAMES + frame] = loadPicture(path);
        }
    }
    for (int frame = 0; frame < ROOM_CRAFT_FRAMES; ++frame) {
        // The index is the frame alone, which means craft 0: its shape stands in whatever the
        // rival will fly. The craft loop above has to run first.
        waitingRival[frame] = silhouetteOf(craftPictures[frame], WAITING_RIVAL_SHADOW);
    }
    roomBackground = loadPicture("./image/SELECT.bmp");
    craftHighlights = loadPicture("./image/mouseup.bmp");
    sideHighlights = loadPicture("./image/mouseclik.bmp");
    readyMark = loadPicture("./image/RoodReady.bmp");
    // Steps compare their sources by address, which a reload keeps, so this count also stops
    // presentFrame from taking new pictures for the frame already shown.
    ++loads;
}

void MenuScreen::loadNetMenuPictures() {
    char path[96];
    std::snprintf(path, sizeof path, "./image/멀티대기실%d.bmp", 1);
    netMenuBackground = loadPicture(path);
    std::snprintf(path, sizeof path, "./image/멀티대기실%d.bmp", 2);
    netMenuHighlights = loadPicture(path);
    ++loads;
}

void MenuScreen::loadTitlePictures() {
    char path[96];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(path, sizeof path, "./image/w%d.bmp", i + 1);
        titleAnimation[i] = loadPicture(path);
    }
    titleBackground = loadPicture("./image/menu.bmp");
    titleHighlights = loadPicture("./image/menu2.bmp");
    ++loads;
}

void MenuScreen::beginFrame(const Surface& background) {
    // Only the address is kept, so the background must live until presentFrame. The steps are not
    // cleared: stepsUsed returns to 0 and nextStep refills the old entries.
    frameBackground = &background;
    marks.clear();
    stepsUsed = 0;
}

// The steps of an earlier frame are written over: a frame allocates nothing for its texts.
MenuScreen::DrawStep& MenuScreen::nextStep(DrawStep::Kind kind) {
    // Growing the vector can move its entries, so a returned reference is good only until the next
    // call.
    if (stepsUsed == steps.size()) steps.emplace_back();
    DrawStep& step = steps[stepsUsed++];
    // The string is taken out before the reset and put back emptied, so its buffer can be used
    // again.
    std::string text = std::move(step.text);
    text.clear();
    step = DrawStep{};
    step.text = std::move(text);
    step.kind = kind;
    return step;
}

// The place is left out; for pictures, texts and boxes it follows from fields compared here.
bool MenuScreen::DrawStep::operator==(const DrawStep& o) const {
    return kind == o.kind && x == o.x && y == o.y && w == o.w && h == o.h && source == o.source &&
           sx == o.sx && sy == o.sy && colour == o.colour && other == o.other &&
           penWidth == o.penWidth && opaque == o.opaque && text == o.text;
}

// The back buffer as its frame's background, from the places that frame drew over when known.
void MenuScreen::restoreBackBuffer(const Surface& background) {
    const bool sized = backBuffer.width == MENU_WIDTH && backBuffer.height == MENU_HEIGHT &&
                       backBuffer.pixels.size() == static_cast<size_t>(MENU_WIDTH) * MENU_HEIGHT;
    const bool whole = background.width >= MENU_WIDTH && background.height >= MENU_HEIGHT &&
                       background.pixels.size() >= static_cast<size_t>(background.width) *
                                                       static_cast<size_t>(background.height);
    if (!sized) backBuffer.create(MENU_WIDTH, MENU_HEIGHT);
    // When the buffer's record names this background and load, restoring just the places drawn
    // last time brings back the bare background. This holds only while steps draw inside the
    // places marked for them.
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
    // From here the record describes the frame about to be drawn, so the steps have to follow. A
    // background that is not whole stays unknown, which forces the full copy next time.
    composing.known = whole;
    composing.background = &background;
    composing.backgroundLoad = loads;
    composing.drawn = marks;
}

void MenuScreen::drawStep(Surface& target, const DrawStep& step) {
    switch (step.kind) {
        case DrawStep::Kind::Copy:
            copyRect(target, step.x, step.y, step.w, step.h, *step.source, step.sx, step.sy);
            break;
        case DrawStep::Kind::Keyed:
            copyKeyed(target, step.x, step.y, step.w, step.h, *step.source, step.sx, step.sy,
                      step.colour);
            break;
        case DrawStep::Kind::Text:
            drawText(target, step.x, step.y, step.text.c_str(), step.colour, step.opaque,
                     step.other);
            break;
        case DrawStep::Kind::Box:
            // For a box w and h hold the right and bottom edges, not a size, as boxOnto stored
            // them.
            drawRectangle(target, step.x, step.y, step.w, step.h, step.colour, step.penWidth,
                          step.other);
            break;
        case DrawStep::Kind::RoomLines:
            // Here sx carries the map number. The lines are read from race.ghost at this moment,
            // not from the step's text.
            race.ghost.drawRoomLines(target, step.sx, craftPictures.data());
            break;
    }
}

// Tries three ways, cheapest first: leave the paint surface alone when it already shows these
// steps, redraw only the changed places on it, or compose the frame in the back buffer and hand
// that over.
void MenuScreen::presentFrame(Surface& paintSurface) {
    // Cuts off entries left from a longer earlier frame, which would otherwise be compared and
    // drawn.
    steps.resize(stepsUsed);
    if (unseen || frameBackground == nullptr) {
        damageKnown = false;
        return;
    }
    const Surface& background = *frameBackground;
    const bool sameSize =
        paintSurface.width == MENU_WIDTH && paintSurface.height == MENU_HEIGHT &&
        paintSurface.pixels.size() == static_cast<size_t>(MENU_WIDTH) * MENU_HEIGHT;
    // What comes back is the menu's earlier frame only if the paint surface still held the
    // pixels handed to it then, and nothing drew on them since.
    const bool held = sameSize && paintSurface.pixels.data() == shownPixels;
    if (held && shown.known && shown.background == &background && shown.backgroundLoad == loads &&
        steps == shownSteps) {
        // The frame shown already: nothing to draw, nothing changed.
        damageKnown = true;
        damage.clear();
        return;
    }
    // A few steps changed (a craft's next picture): only their places are drawn again, on the
    // paint surface itself. The back buffer still holds the frame before, as its record says.
    const bool wholeBackground =
        background.width >= MENU_WIDTH && background.height >= MENU_HEIGHT &&
        background.pixels.size() >=
            static_cast<size_t>(background.width) * static_cast<size_t>(background.height);
    std::vector<PixelRect> places;
    // The call to changedPlaces comes last because it fills places. Equal lists have returned
    // above, so here it fails only when the number of steps differs.
    if (held && wholeBackground && shown.known && shown.background == &background &&
        shown.backgroundLoad == loads && changedPlaces(places)) {
        redrawPlaces(paintSurface, background, places);
        damageKnown = true;
        damage = places;
        shown.drawn = marks;
        shownSteps.swap(steps);
        return;
    }
    restoreBackBuffer(background);
    for (const DrawStep& step : steps) drawStep(backBuffer, step);
    if (sameSize && paintSurface.pixels.size() == backBuffer.pixels.size()) {
        // Only on the same background and load are the pixels outside the drawn places equal. Then
        // the old places, where something may have vanished, and the new ones together cover the
        // change.
        damageKnown = held && shown.known && composing.known &&
                      shown.background == composing.background &&
                      shown.backgroundLoad == composing.backgroundLoad;
        damage.clear();
        if (damageKnown) {
            damage.clear();
            for (const PixelRect& r : shown.drawn) addPlace(damage, r);
            for (const PixelRect& r : composing.drawn) addPlace(damage, r);
        }
        // Exchanging the vectors saves copying the frame. The old paint pixels become the back
        // buffer, so their record changes sides with them.
        std::swap(paintSurface.pixels, backBuffer.pixels);
        std::swap(composing, shown);
        // Pixels that are not the ones handed over last time may hold something else, so the next
        // restoreBackBuffer copies the whole background.
        composing.known = composing.known && held;
        shownPixels = paintSurface.pixels.data();
        shownSteps.swap(steps);
    } else {
        // A paint surface of another size gets a copy and is not followed: the next frame goes
        // through the back buffer again, whose pixels and record stay valid.
        copyRect(paintSurface, 0, 0, MENU_WIDTH, MENU_HEIGHT, backBuffer, 0, 0);
        shown.known = false;
        shownPixels = nullptr;
        damageKnown = false;
    }
}

namespace {

bool meets(const PixelRect& a, const PixelRect& b) {
    // Edges are half open: x 0 with width 10 and x 10 only touch and do not meet. An empty or
    // negative size meets nothing.
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
           a.y < b.y + b.h && b.y < a.y + a.h;
}

bool meetsAny(const PixelRect& r, const std::vector<PixelRect>& places) {
    for (const PixelRect& p : places) {
        if (meets(r, p)) return true;
    }
    return false;
}

}  // namespace

// The places of the steps that changed, then of every step drawn over them, and over those, so
// that drawing again the steps met, in order, on their background gives the whole frame there.
bool MenuScreen::changedPlaces(std::vector<PixelRect>& places) const {
    places.clear();
    if (steps.size() != shownSteps.size()) return false;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == shownSteps[i]) continue;
        addPlace(places, steps[i].place);
        addPlace(places, shownSteps[i].place);
    }
    std::vector<bool> met(steps.size(), false);
    // Repeats until a pass adds no place, since a step met late can reach one passed over earlier.
    // With a change at x 0 to 10, a step at 18 to 30 listed before one at 8 to 20 is met only in
    // the second pass. A step is met once at most, so the loop ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (met[i] || !meetsAny(steps[i].place, places)) continue;
            met[i] = true;
            grew = addPlace(places, steps[i].place) || grew;
        }
    }
    return !places.empty();
}

void MenuScreen::redrawPlaces(Surface& paintSurface, const Surface& background,
                              const std::vector<PixelRect>& places) {
    // All the background goes down before the first step; a place restored later could otherwise
    // wipe a step already drawn where two places overlap.
    for (const PixelRect& r : places) {
        copyRect(paintSurface, r.x, r.y, r.w, r.h, background, r.x, r.y);
    }
    for (const DrawStep& step : steps) {
        if (meetsAny(step.place, places)) drawStep(paintSurface, step);
    }
}

bool MenuScreen::frameDamage(std::vector<PixelRect>& places) const {
    // On false the caller's list is untouched and the whole frame may have changed; true with an
    // empty list means nothing did.
    if (damageKnown) places = damage;
    return damageKnown;
}

// Every drawing over a menu frame's background notes where it draws, and is drawn with the frame.
void MenuScreen::copyOnto(int x, int y, int w, int h, const Surface& src, int sx, int sy) {
    mark(x, y, w, h);
    DrawStep& step = nextStep(DrawStep::Kind::Copy);
    step.x = x, step.y = y, step.w = w, step.h = h;
    step.source = &src, step.sx = sx, step.sy = sy;
    step.place = PixelRect{x, y, w, h};
}

void MenuScreen::keyedOnto(int x, int y, int w, int h, const Surface& src, int sx, int sy,
                           Colour key) {
    mark(x, y, w, h);
    DrawStep& step = nextStep(DrawStep::Kind::Keyed);
    step.x = x, step.y = y, step.w = w, step.h = h;
    step.source = &src, step.sx = sx, step.sy = sy;
    step.colour = key;
    step.place = PixelRect{x, y, w, h};
}

void MenuScreen::highlightOnto(const HighlightRect& at, const Surface& src, int sx, int sy) {
    copyOnto(at.x, at.y, at.width, at.height, src, sx, sy);
}

void MenuScreen::textOnto(int x, int y, const char* text, Colour colour, bool opaque,
                          Colour background) {
    // The place is worked out without the text, so a shorter text at the same spot also wipes the
    // longer one before it.
    const PixelRect r = textPlace(x, y, MENU_WIDTH);
    mark(r.x, r.y, r.w, r.h);
    DrawStep& step = nextStep(DrawStep::Kind::Text);
    step.x = x, step.y = y;
    step.colour = colour, step.other = background, step.opaque = opaque;
    // Copied, because callers pass the c_str() of strings that are gone before presentFrame draws.
    step.text = text != nullptr ? text : "";
    step.place = r;
}

void MenuScreen::boxOnto(int left, int top, int right, int bottom, Colour pen, int penWidth,
                         Colour brush) {
    mark(left, top, right - left, bottom - top);
    DrawStep& step = nextStep(DrawStep::Kind::Box);
    step.x = left, step.y = top, step.w = right, step.h = bottom;
    step.colour = pen, step.other = brush, step.penWidth = penWidth;
    step.place = PixelRect{left, top, right - left, bottom - top};
}

void MenuScreen::roomLinesOnto(int32_t map) {
    DrawStep& step = nextStep(DrawStep::Kind::RoomLines);
    int right = 0, bottom = 0;
    bool first = true;
    for (const PixelRect& r : race.ghost.roomLinesPlaces(craftPictures.data())) {
        mark(r.x, r.y, r.w, r.h);
        // The place is the lines' bounding box.
        if (first) {
            step.place = r;
            right = r.x + r.w;
            bottom = r.y + r.h;
            first = false;
        } else {
            step.place.x = std::min(step.place.x, r.x);
            step.place.y = std::min(step.place.y, r.y);
            right = std::max(right, r.x + r.w);
            bottom = std::max(bottom, r.y + r.h);
        }
    }
    // For example (10, 10, 20, 5) and (5, 12, 10, 10) reach right 30 and bottom 22 from (5, 10),
    // so 25 by 12.
    step.place.w = right - step.place.x;
    step.place.h = bottom - step.place.y;
    step.sx = map;
    // What the lines are drawn from: the course's best and the last race.
    if (const BestRun* best = race.ghost.bestOf(map)) {
        // Not drawn: the text makes the step unequal once these facts change. A best of 5400
        // frames with craft 2 gives "5400 2".
        step.text = std::to_string(best->frames) + " " + std::to_string(best->craft);
    }
    const SoloResult& last = race.ghost.lastResult();
    if (last.valid && last.map == map) step.text += "|" + lastRaceLine(last);
}

void MenuScreen::advanceAnimation(int32_t period) {
    const int32_t n = paintCount;
    paintCount = nextCount(n);
    // Tests the count before its increase: with period 5 the picture moves on at 0, 5 and 10. The
    // period must not be 0.
    if (n % period == 0) {
        animFrame = nextCount(animFrame);
    }
}

// The answer can name a button's screen on a mere hover: over Back in a room it is SCREEN_TITLE
// without a click, so the caller has to look at click itself.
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
