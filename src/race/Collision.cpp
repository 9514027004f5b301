#include <algorithm>
#include <array>

#include "net/MessageKinds.h"
#include "race/Colours.h"
#include "race/Race.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"
#include "sound/EffectSound.h"

namespace {

constexpr int32_t ITEM_BOX_BOB = 10;
constexpr int32_t PROBE_LEFT = 30;
constexpr int32_t PROBE_WIDTH = 30;
constexpr int32_t PROBE_TOP = 10;
constexpr int32_t PROBE_HEIGHT = 50;
// The crash mark's height: 10 pixels above the flyer's computed top when baseY is 100.
constexpr int32_t CRASH_MARK_Y = 90;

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

void Race::checkCollision(Surface&) {
    Flyer& local = localFlyer();
    probeX = local.spriteX();
    probeBaseY = local.baseYValue();
    probeLift = local.liftValue();
    const int32_t top = probeBaseY + FALL_PER_FRAME * frameNo - probeLift;

    for (int32_t x = probeX + PROBE_LEFT; x < probeX + PROBE_LEFT + PROBE_WIDTH; ++x) {
        for (int32_t y = top + PROBE_TOP; y < top + PROBE_TOP + PROBE_HEIGHT; ++y) {
            Colour c = pixelAt(backBuffer, x, y);
            if (!local.isShielded() && (c == wallColour || c == HAZARD_COLOUR)) {
                hitRecently = true;
                if (soundArmed) {
                    effectSound.play(SOUND_CRASH);
                    soundArmed = false;
                    if (rivalFlyer().isConnected()) {
                        if (guestMode == NET_MODE_GUEST) netGuest.send(MSG_CRASH);
                        if (hostMode == NET_MODE_HOST) netHost.send(MSG_CRASH);
                    }
                }
                const int32_t markX = probeX + cameraX;
                const int32_t markY = FALL_PER_FRAME * frameNo + CRASH_MARK_Y - probeLift;
                copyKeyed(courseSurface, markX, markY, crashPicture.width, crashPicture.height,
                          crashPicture, 0, 0, TILE_KEY);
                courseChanged(markX, markY, crashPicture.width, crashPicture.height);
                explosionX = markX;
                explosionY = markY;
                explosionActive = true;
                local.setSpinning(true);
                c = SCAN_CONSUMED;
                local.setShielded(true);
            }
            if (!local.isPickupBlocked() && c == ITEM_COLOUR) {
                c = SCAN_CONSUMED;
                local.pickUpItem();
                local.setPickupBlocked(true);
            }
        }
    }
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
