/*
 * Runs one frame of the local flyer: counters first, then height and drawing, then the changes
 * that the next frame will show. Height is worked out anew from frameNo and the accumulated lift,
 * so climbing means raising lift faster than the fall of 3 a frame. spinStep stalls the flyer
 * while its picture is chosen, which stops the course step further down in the same frame.
 */
#include "flyer/Flyer.h"
#include "flyer/FlyerMath.h"
#include "platform/Text.h"
#include "protocol/MessageKinds.h"
#include "race/Colours.h"

void Flyer::runLocalFrame(Surface& /*paintSurface*/, Surface& backBuffer, int32_t frameNo,
                          bool liftHeld, bool rivalConnected, const RaceDoor& door) {
    if (spinTicks == SPIN_FRAMES) {
        spinning = false;
        spinTicks = 0;
        stalled = false;
    }

    if (pickupBlocked) pickupBlockTicks += 1;
    // Using another shield while one is up sets the flag again but not the count, so it adds no
    // time.
    if (shielded) shieldTicks += 1;
    if (pickupBlockTicks == PICKUP_BLOCK_FRAMES) {
        pickupBlocked = false;
        pickupBlockTicks = 0;
    }
    if (shieldTicks == SHIELD_FRAMES) {
        shielded = false;
        shieldTicks = 0;
    }

    // The shield look runs the shorter cycles from the later frames.
    const int shorten = shielded ? 2 : 0;
    const int firstFrame = shielded ? 3 : 0;

    const int32_t y = baseY + FALL_PER_FRAME * frameNo - lift;
    if (y < 0) {
        positionY = TOP_CLAMP_Y;
        liftHeld = false;
    } else if (y > BOTTOM_LIMIT_Y) {
        positionY = BOTTOM_CLAMP_Y;
        liftHeld = true;  // the bottom edge pushes the flyer up by itself
    } else {
        positionY = y;
    }

    if (frameNo % 5 == 0) animCounter += 1;

    const Surface* picture = spinning ? &spinStep() : &flyingPicture(boosting, shorten, firstFrame);

    const int sx = positionX + drawOffsetX;
    drawPicture(backBuffer, *picture, sx, positionY, FLYER_KEY);
    drawText(backBuffer, sx - 5, positionY + 10, "Me", rgb(255, 255, 255), false, 0);
    drawGaugeAndLives(backBuffer, sx);

    advanceRisingItem(backBuffer, usedItemKind, sx);

    for (int i = 0; i < 2; ++i) {
        const int32_t kind = itemSlots[i];
        if (isItemKind(kind)) {
            drawPicture(backBuffer, heldItemPictures[kind], 100 * i + 50, HELD_ITEM_Y, TILE_KEY);
        }
    }

    if (stalled) {
        lift += STALL_LIFT;  // cancels the fall
    } else if (liftHeld) {
        lift += liftStep;
    }

    // Tested before the energy step below, so a life lost there to empty energy counts from the
    // next frame.
    if (health <= 0) {
        if (rivalConnected) {
            door.send(door.context, MSG_HEALTH);
            door.send(door.context, MSG_OUT);
            stalled = true;
        } else {
            releasePictures();
        }
        outOfRace = true;
    }

    // A step is 4 to 13 with the bonus between -1 and 3, so a flyer at 499 can end at 512.
    if (!stalled && positionX < LOCAL_STOP_X) {
        positionX += speedBonus + (boosting ? BOOST_STEP : WALK_STEP);
    }

    if (energy == 0) {
        health = addSaturated(health, -HEALTH_PER_LIFE);
        energy = FULL_ENERGY;
    } else {
        energy -= 1;
    }
}
