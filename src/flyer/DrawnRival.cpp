#include "flyer/DrawnRival.h"

#include <algorithm>
#include <limits>

void DrawnRival::reset(int32_t replica) {
    x = replica;
    replicaX = replica;
    offset = 0;
    framesLeft = 0;
}

void DrawnRival::advance(int32_t replicaAtStart, int32_t replicaAfterStep) {
    if (replicaAtStart != replicaX) {
        // The drawing stays where it was; the replica's jump becomes a difference to take in.
        offset -= static_cast<int64_t>(replicaAtStart) - replicaX;
        framesLeft = DRAWN_SPREAD_FRAMES;
    }
    if (offset > DRAWN_SNAP || offset < -DRAWN_SNAP) offset = 0;
    const int64_t step = static_cast<int64_t>(replicaAfterStep) - replicaAtStart;
    if (offset != 0) {
        const int64_t frames = std::max(framesLeft, 1);
        int64_t left = offset * (frames - 1) / frames;
        left = std::clamp<int64_t>(left, -DRAWN_NEAR, DRAWN_NEAR);
        // The correction of this frame, within what the eye takes as flying on.
        const int64_t correction =
            std::clamp<int64_t>(left - offset, -std::max<int64_t>(step, 0), DRAWN_CATCH_UP_MAX);
        offset += correction;
    }
    if (framesLeft > 0) --framesLeft;
    replicaX = replicaAfterStep;
    const int64_t drawn = static_cast<int64_t>(replicaAfterStep) + offset;
    x = static_cast<int32_t>(std::clamp<int64_t>(drawn, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}
