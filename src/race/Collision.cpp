/*
 * Scans a box of the composed frame in backBuffer for the colours that mean a wall, a hazard or an
 * item at the local flyer, so the frame must be drawn before the scan. A hit marks the course,
 * spins and shields the flyer and reports the crash; an item pixel makes it pick one up.
 */
#include <algorithm>
#include <array>

#include "protocol/MessageKinds.h"
#include "race/Colours.h"
#include "race/Race.h"
#include "race/RaceValues.h"

namespace {

constexpr int32_t PROBE_LEFT = 30;
constexpr int32_t PROBE_WIDTH = 30;
constexpr int32_t PROBE_TOP = 10;
constexpr int32_t PROBE_HEIGHT = 50;
// The crash mark's height: 10 pixels above the flyer's computed top when baseY is 100.
constexpr int32_t CRASH_MARK_Y = 90;

}  // namespace

void Race::checkCollision(Surface&) {
    Flyer& local = localFlyer();
    probeX = local.spriteX();
    probeBaseY = local.baseYValue();
    probeLift = local.liftValue();
    const int32_t top = probeBaseY + FALL_PER_FRAME * frameNo - probeLift;

    // With probeX 200 and top 140 the box covers x 230 to 259 and y 150 to 199.
    for (int32_t x = probeX + PROBE_LEFT; x < probeX + PROBE_LEFT + PROBE_WIDTH; ++x) {
        for (int32_t y = top + PROBE_TOP; y < top + PROBE_TOP + PROBE_HEIGHT; ++y) {
            Colour c = pixelAt(backBuffer, x, y);
            if (!local.isShielded() && (c == wallColour || c == HAZARD_COLOUR)) {
                hitRecently = true;
                // soundArmed gates the message as well as the sound: a hit while it is false still
                // draws the mark but is neither sent nor recorded.
                if (soundArmed) {
                    door.play(door.context, SOUND_CRASH);
                    soundArmed = false;
                    if (rivalFlyer().isConnected()) {
                        door.send(door.context, MSG_CRASH);
                    } else {
                        ghost.record(MSG_CRASH, frameNo, sendValues());
                    }
                }
                // Adding cameraX turns the view's x into the course's, where the mark is drawn.
                const int32_t markX = probeX + cameraX;
                const int32_t markY = FALL_PER_FRAME * frameNo + CRASH_MARK_Y - probeLift;
                copyKeyed(courseSurface, markX, markY, crashPicture.width, crashPicture.height,
                          crashPicture, 0, 0, TILE_KEY);
                explosionX = markX;
                explosionY = markY;
                explosionActive = true;
                local.setSpinning(true);
                c = SCAN_CONSUMED;
                // The shield keeps the remaining pixels of the box from counting as further hits.
                local.setShielded(true);
            }
            if (!local.isPickupBlocked() && c == ITEM_COLOUR) {
                c = SCAN_CONSUMED;
                local.pickUpItem(itemDraws);
                local.setPickupBlocked(true);
            }
        }
    }
}
