#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

#include "flyer/DrawnRival.h"

namespace {

// A replica flying `step` a frame, put back by `jump` every tenth frame as a position message
// does; what the drawing did frame by frame.
struct Flight {
    std::vector<int64_t> drawnSteps;
    std::vector<int64_t> gaps;  // drawn minus replica after each frame
};

Flight fly(int32_t step, const std::vector<int32_t>& jumps) {
    DrawnRival drawn;
    drawn.reset(1000);
    int32_t replica = 1000;
    Flight flight;
    for (size_t frame = 0; frame < jumps.size() * 10 + 10; ++frame) {
        if (frame % 10 == 0 && frame / 10 < jumps.size()) replica += jumps[frame / 10];
        const int32_t before = drawn.x;
        const int32_t start = replica;
        replica += step;
        drawn.advance(start, replica);
        flight.drawnSteps.push_back(static_cast<int64_t>(drawn.x) - before);
        flight.gaps.push_back(static_cast<int64_t>(drawn.x) - replica);
    }
    return flight;
}

TEST(DrawnRival, TakesCorrectionsInWithoutSteppingBackOrLeaping) {
    struct Case {
        const char* name;
        int32_t step;
        std::vector<int32_t> jumps;
    };
    const Case cases[] = {
        {"no difference", 5, {0, 0, 0}},
        {"put back a little", 5, {-3, 0, -4}},
        {"put back by a delay at boost", 10, {-40, 0, -40}},
        {"put back further than a frame's step", 5, {-60}},
        {"moved on", 10, {45, 0, 30, -20}},
        {"jittering", 10, {20, -20, 15, -25, 30, -10}},
        {"stalled in a spin", 0, {-12, 8}},
    };
    for (const Case& c : cases) {
        const Flight flight = fly(c.step, c.jumps);
        for (size_t f = 0; f < flight.drawnSteps.size(); ++f) {
            EXPECT_GE(flight.drawnSteps[f], 0) << c.name << ", frame " << f;
            EXPECT_LE(flight.drawnSteps[f], c.step + DRAWN_CATCH_UP_MAX) << c.name << ", " << f;
        }
        // Caught up by the end; a stalled replica is not walked back to.
        EXPECT_EQ(flight.gaps.back(), c.step > 0 ? 0 : 4) << c.name;
    }
}

// Without delay the corrections are a few pixels, a frame's step or two: the drawing keeps to
// the replica (a step back larger than the replica's own step plus DRAWN_NEAR would take more
// than a frame without stepping back).
TEST(DrawnRival, SmallDifferencesStayNearTheReplica) {
    for (int32_t jump : {-7, -5, -2, 1, 3, 5, 10, 17}) {
        const Flight flight = fly(5, {jump, 0, jump});
        for (size_t f = 0; f < flight.gaps.size(); ++f) {
            EXPECT_LE(std::llabs(flight.gaps[f]), DRAWN_NEAR) << "jump " << jump << ", " << f;
        }
    }
}

// A jump no delay explains is drawn at once; numbers at the ends of the range do not overflow.
TEST(DrawnRival, FarJumpsAreTakenAtOnce) {
    struct Case {
        int32_t from;
        int32_t to;
    };
    const Case cases[] = {{1000, 20000},
                          {20000, 0},
                          {0, std::numeric_limits<int32_t>::max()},
                          {0, std::numeric_limits<int32_t>::min()}};
    for (const Case& c : cases) {
        DrawnRival drawn;
        drawn.reset(c.from);
        drawn.advance(c.to, c.to);
        EXPECT_EQ(drawn.x, c.to) << c.from << " to " << c.to;
    }
}

}  // namespace
