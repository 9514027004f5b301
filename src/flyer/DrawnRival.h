#pragma once
// Where the rival's replica is drawn. A position message puts the replica back to the reported
// place at once (the result and the pan read that place); the drawing takes the difference in
// over the frames until the next message instead, so that over a network with delay the drawn
// rival neither steps back nor leaps: each frame it moves at least 0 and at most
// DRAWN_CATCH_UP_MAX beyond the replica's own step, and after a message's first frame it is
// never more than DRAWN_NEAR from the replica while the limits allow.
#include <cstdint>

constexpr int32_t DRAWN_CATCH_UP_MAX = 15;
constexpr int32_t DRAWN_NEAR = 2;
constexpr int32_t DRAWN_SPREAD_FRAMES = 10;
// A difference this large is no delay but a jump of the peer's (a new race, a hostile number):
// it is taken at once.
constexpr int32_t DRAWN_SNAP = 400;

struct DrawnRival {
    int32_t x = 0;           // the drawn course x
    int32_t replicaX = 0;    // the replica's x at the end of the last frame
    int64_t offset = 0;      // drawn minus replica
    int32_t framesLeft = 0;  // of the spread of the last difference

    void reset(int32_t replica);
    // One frame of the replica: its x when the frame began (a message may have moved it since
    // the last frame) and after its own step.
    void advance(int32_t replicaAtStart, int32_t replicaAfterStep);
};
