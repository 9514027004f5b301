#include <algorithm>
#include <array>

#include "race/Colours.h"
#include "race/Race.h"

// What the race draws over the course besides the flyers: item boxes, the explosion and the
// distance read-out.

namespace {

constexpr int32_t ITEM_BOX_BOB = 10;
constexpr int32_t STRIP_X = 650;
constexpr int32_t STRIP_Y = 250;
constexpr int32_t STRIP_WIDTH = 350;
constexpr int32_t STRIP_HEIGHT = 64;
constexpr int32_t UNIT_X = 240;
constexpr int32_t UNIT_Y = 10;
constexpr int32_t UNIT_WIDTH = 75;
constexpr int32_t UNIT_HEIGHT = 50;
constexpr int32_t DIGIT_SIZE = 64;
constexpr int32_t DISTANCE_MAX = 9999;
// Units, tens, hundreds, thousands.
constexpr std::array<int32_t, 4> DIGIT_X = {190, 135, 80, 25};

}  // namespace

void Race::drawItemBox(Surface&, int32_t x, int32_t y) {
    copyRect(backBuffer, x - cameraX + VIEW_WIDTH, y + slowTick % ITEM_BOX_BOB, ITEM_BOX_SIZE,
             ITEM_BOX_SIZE, itemBoxPicture, 0, 0);
}

void Race::drawExplosion() {
    if (explosionActive) {
        copyKeyed(backBuffer, explosionX - cameraX, explosionY, EXPLOSION_CELL, EXPLOSION_CELL,
                  explosionPicture, EXPLOSION_CELL * explosionFrame, 0, EXPLOSION_KEY);
        if (frameNo % 2 == 0) ++explosionFrame;
    }
    if (explosionFrame == EXPLOSION_FRAMES) {
        explosionActive = false;
        explosionFrame = 0;
    }
}

void Race::drawDistance(Surface&) {
    int32_t v = cameraX / 10;
    // A pan towards a rival near the start makes the camera negative; the digits stay 0-9.
    if (v < 0) v = 0;
    if (v > DISTANCE_MAX) v = DISTANCE_MAX;
    distanceDigits = {v % 10, v % 100 / 10, v % 1000 / 100, v / 1000};

    if (distanceStrip.width != STRIP_WIDTH || distanceStrip.height != STRIP_HEIGHT) {
        distanceStrip.create(STRIP_WIDTH, STRIP_HEIGHT);
    }
    copyRect(distanceStrip, 0, 0, STRIP_WIDTH, STRIP_HEIGHT, backBuffer, STRIP_X, STRIP_Y);
    copyKeyed(distanceStrip, UNIT_X, UNIT_Y, UNIT_WIDTH, UNIT_HEIGHT, unitPicture, 0, 0, TILE_KEY);
    // Blending after each digit fades the number from right to left. The strip holds the frame
    // except where the label and the digits drawn so far lie, and blending a pixel onto itself
    // leaves it as it is, so each blend covers only that part.
    for (size_t i = 0; i < DIGIT_X.size(); ++i) {
        copyKeyed(distanceStrip, DIGIT_X[i], 0, DIGIT_SIZE, DIGIT_SIZE, digitsPicture,
                  DIGIT_SIZE * distanceDigits[i], 0, TILE_KEY);
        const int32_t right = std::max(UNIT_X + UNIT_WIDTH, DIGIT_X[0] + DIGIT_SIZE);
        blendConstant(backBuffer, STRIP_X + DIGIT_X[i], STRIP_Y, right - DIGIT_X[i], STRIP_HEIGHT,
                      distanceStrip, DIGIT_X[i], 0, DISTANCE_ALPHA);
    }
}
