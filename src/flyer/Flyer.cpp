/*
 * Sets a flyer up for a race and supplies the steps that both frame methods share. beginRace
 * restores the starting values and loads the pictures; each frame then takes a picture from
 * spinStep or flyingPicture, hands it to drawPicture and adds the gauge, the lives and any rising
 * item. spinStep and advanceRisingItem also move counters, so a second call in one frame would
 * shorten the spin or the showing.
 */
#include "flyer/Flyer.h"

#include <algorithm>
#include <cstdio>

#include "flyer/FlyerMath.h"
#include "platform/Window.h"
#include "race/Colours.h"
#include "race/RaceValues.h"

namespace {

// snprintf ignores a surplus argument, so a pattern with one number can share this helper; a path
// over 95 characters is cut short.
Surface loadNumbered(const RaceDoor& door, const char* pattern, int first, int second) {
    char path[96];
    std::snprintf(path, sizeof path, pattern, first, second);
    return loadRacePicture(door, path);
}

}  // namespace

// craftChoice only selects pictures; the craft field itself goes to 0. usedItemKind and
// pendingItemKind keep their old values, which stay unseen because showingUsedItem and itemPending
// are cleared.
void Flyer::beginRace(int32_t craftChoice, const RaceDoor& door) {
    shielded = false;
    pickupBlocked = false;
    shieldTicks = 0;
    pickupBlockTicks = 0;
    speedBonus = 0;
    drawOffsetX = FLYER_DRAW_OFFSET_X;
    baseY = FLYER_BASE_Y;
    energy = FULL_ENERGY;
    lift = 0;
    itemSlots = {ITEM_SHIELD, ITEM_SHIELD};
    animCounter = 0;
    liftStep = FLYER_LIFT_STEP;
    usedItemTicks = 0;
    positionY = 0;
    craft = 0;
    showingUsedItem = false;
    boosting = false;
    spinning = false;
    spinTicks = 0;
    ready = false;
    crashSoundPending = true;
    health = START_HEALTH;
    outOfRace = false;
    stalled = false;
    positionX = 0;
    itemPending = false;
    // Needs positionX already at 0, so that the drawn rival starts level with the replica.
    drawn.reset(positionX);

    // Pictures of an earlier start are let go first, so race after race does not pile them up.
    releasePictures();
    crashPicture = loadRacePicture(door, "./image/충돌.bmp");
    lifePicture = loadRacePicture(door, "./image/life.bmp");
    // Every craft number that reaches a race is a craft (the rooms, the messages and the files
    // hold it to the table); a flyer begun without one has no pictures.
    if (isCraft(craftChoice)) {
        for (int i = 0; i < CRAFT_FLYING_FRAMES; ++i)
            normalPictures[i] = loadNumbered(door, CRAFT_FLYING_PICTURE, craftChoice, i);
        for (int i = 0; i < CRAFT_BOOST_FRAMES; ++i)
            boostPictures[i] = loadNumbered(door, CRAFT_BOOST_PICTURE, craftChoice, i);
        for (int i = 0; i < CRAFT_SPIN_FRAMES; ++i)
            spinPictures[i] = loadNumbered(door, CRAFT_SPIN_PICTURE, craftChoice, i + 1);
    }
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind)
        usedItemPictures[kind] = loadNumbered(door, ITEM_USED_PICTURE, kind, 0);
    // The file number is one above the kind here, unlike the used pictures.
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind)
        heldItemPictures[kind] = loadNumbered(door, ITEM_HELD_PICTURE, kind + 1, 0);
}

void Flyer::releasePictures() {
    crashPicture.release();
    lifePicture.release();
    for (Surface& picture : normalPictures) picture.release();
    for (Surface& picture : boostPictures) picture.release();
    for (Surface& picture : spinPictures) picture.release();
    for (Surface& picture : usedItemPictures) picture.release();
    for (Surface& picture : heldItemPictures) picture.release();
}

int32_t Flyer::raceStatus() const { return outOfRace ? SCREEN_SOLO_ROOM : SCREEN_RACE; }

void Flyer::keyDown(uintptr_t virtualKey) {
    if (virtualKey == VKEY_SPACE) boosting = true;
}

void Flyer::keyUp(uintptr_t virtualKey) {
    if (virtualKey == VKEY_SPACE) boosting = false;
}

void Flyer::drawPicture(Surface& target, const Surface& picture, int x, int y, Colour key) {
    pictureWidth = picture.width;
    pictureHeight = picture.height;
    copyKeyed(target, x, y, pictureWidth, pictureHeight, picture, 0, 0, key);
}

void Flyer::drawPicture(CourseCanvas& target, const Surface& picture, int x, int y, Colour key) {
    pictureWidth = picture.width;
    pictureHeight = picture.height;
    copyKeyed(target, x, y, pictureWidth, pictureHeight, picture, 0, 0, key);
}

// animCounter picks one of four pictures, while spinTicks counts every call. The frame methods end
// the spin once that count reaches SPIN_FRAMES, so a full local spin of 46 calls costs 46 health.
const Surface& Flyer::spinStep() {
    const Surface& picture = spinPictures[animCounter % 4];
    spinTicks += 1;
    stalled = true;
    health = addSaturated(health, -1);
    energy = FULL_ENERGY;
    return picture;
}

// Unshielded, boost runs through pictures 0 to 5 and normal flight through 0 to 3. With shorten 2
// and firstFrame 3 they run through 3 to 6 and 3 to 4, so the arrays must reach those indices.
const Surface& Flyer::flyingPicture(bool boost, int shorten, int firstFrame) const {
    return boost ? boostPictures[animCounter % (6 - shorten) + firstFrame]
                 : normalPictures[animCounter % (4 - shorten) + firstFrame];
}

// The picture starts 35 above positionY and climbs one pixel a frame, to 64 above on the
// thirtieth, when the count reaches 30 and true is returned.
bool Flyer::advanceRisingItem(Surface& backBuffer, int32_t kind, int x) {
    if (showingUsedItem) {
        // "None" has no picture.
        if (isItemKind(kind)) {
            drawPicture(backBuffer, usedItemPictures[kind], x, positionY - usedItemTicks - 35,
                        TILE_KEY);
        }
        usedItemTicks += 1;
    }
    if (usedItemTicks != USED_ITEM_FRAMES) {
        return false;
    }
    showingUsedItem = false;
    usedItemTicks = 0;
    return true;
}

void Flyer::drawGaugeAndLives(Surface& backBuffer, int x) const {
    const Colour white = rgb(255, 255, 255);
    const Colour red = rgb(255, 0, 0);
    drawRectangle(backBuffer, x + 10, positionY + 75, x + 65, positionY + 84, FLYER_KEY, 2, white);
    // Full energy of 2000 gives a bar 50 wide, from x + 12 to x + 62, inside the frame.
    drawRectangle(backBuffer, x + 12, positionY + 77, x + 12 + energy / 40, positionY + 81, red, 0,
                  red);

    // health has no upper bound (and on the rival it is the peer's number), so only the icons
    // that can land on the buffer are drawn; the pixels are the same as drawing all of them.
    const int64_t lives = health / HEALTH_PER_LIFE;
    const int w = lifePicture.width;
    if (lifePicture.empty() || lives <= 0) return;
    const int y = positionY + 70;
    const int64_t step = static_cast<int64_t>(w) - 4;  // icons run leftwards, overlapping by 4
    int64_t first = 0;
    int64_t end = lives;
    // With w 24 the step is 20: at x 1000 on a buffer 800 wide, first is 10, the icon at 800 just
    // off the right, and end is at most 52, whose last icon at -20 still shows 4 pixels.
    if (step > 0) {
        if (x >= backBuffer.width) first = (x - backBuffer.width) / step;
        end = std::min<int64_t>(lives, (static_cast<int64_t>(x) + w) / step + 1);
    } else if (step < 0) {
        if (x + w <= 0) first = (-static_cast<int64_t>(x) - w) / -step;
        end = std::min<int64_t>(lives, (backBuffer.width - static_cast<int64_t>(x)) / -step + 1);
    } else {
        end = 1;  // every icon on the same spot
    }
    for (int64_t i = first; i < end; ++i) {
        copyKeyed(backBuffer, clampToDrawRange(x - i * step), y, w, lifePicture.height, lifePicture,
                  0, 0, LIFE_KEY);
    }
}
