#include "flyer/Flyer.h"
#include "flyer/FlyerMath.h"
#include "protocol/NetTrace.h"
#include "platform/Text.h"
#include "race/Colours.h"

void Flyer::runRivalFrame(Surface& /*paintSurface*/, CourseCanvas& courseSurface,
                          Surface& backBuffer, int32_t cameraX, int32_t frameNo, bool liftHeld,
                          bool boostHeld, bool& rivalCrashed) {
    const int32_t frameStartX = positionX;
    // The rival has no shield counter: its shield look ends with the spin count, too.
    if (spinTicks >= SPIN_FRAMES) {
        rivalCrashed = false;
        spinTicks = 0;
        stalled = false;
        crashSoundPending = true;
        shielded = false;
    }

    const int32_t y = baseY + FALL_PER_FRAME * frameNo - lift;
    if (y < 0) {
        positionY = TOP_CLAMP_Y;
        liftHeld = false;
    } else if (y > BOTTOM_LIMIT_Y) {
        positionY = BOTTOM_CLAMP_Y;
        liftHeld = true;
    } else {
        positionY = y;
    }

    if (frameNo % 5 == 0) animCounter += 1;

    int shorten = 0;
    int firstFrame = 0;
    if (shielded) {
        spinTicks += 1;
        shorten = 2;
        firstFrame = 3;
    }

    if (stalled) {
        lift += STALL_LIFT;
    } else if (liftHeld) {
        lift += liftStep;
    }

    // positionX is the peer's course position and has no upper limit.
    if (!stalled)
        positionX = addSaturated(positionX, speedBonus + (boostHeld ? BOOST_STEP : WALK_STEP));
    drawn.advance(frameStartX, positionX);
    traceRivalDrawn(drawn.x, frameStartX, positionX);

    const Surface* picture;
    if (rivalCrashed) {
        if (crashSoundPending) {
            crashSoundPending = false;
            const int markX = clampToDrawRange(static_cast<int64_t>(positionX) + drawOffsetX - 20);
            drawPicture(courseSurface, crashPicture, markX, FALL_PER_FRAME * frameNo + 90 - lift,
                        TILE_KEY);
        }
        picture = &spinStep();
    } else {
        picture = &flyingPicture(boostHeld, shorten, firstFrame);
    }

    // Drawn where the smoothing has it; the crash mark above stays at the replica's place.
    const int rx = clampToDrawRange(static_cast<int64_t>(drawn.x) - cameraX + drawOffsetX);
    drawPicture(backBuffer, *picture, rx, positionY, FLYER_KEY);
    // The local frame leaves the buffer's text white and transparent; the rival's label is
    // drawn the same way from the first frame on.
    drawText(backBuffer, rx - 5, positionY + 10, replicaLabel, rgb(255, 255, 255), false, 0);
    drawGaugeAndLives(backBuffer, rx);

    if (itemPending) {
        itemPending = false;
        showingUsedItem = true;
        effects.apply(pendingItemKind, health, speedBonus, energy, shielded);
    }
    // The kind is the peer's number: only a known kind has a picture.
    if (advanceRisingItem(backBuffer, pendingItemKind, rx)) {
        pendingItemKind = ITEM_NONE;
    }
}
