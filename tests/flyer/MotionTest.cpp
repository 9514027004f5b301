/*
 * Checks the locally steered flyer frame by frame: height, forward steps, the spin after a crash,
 * shield, energy and health. The fixture supplies the flyer, the back buffer and the inputs; a
 * test sets fields or calls crash(), runs frame() and compares the fields. paintedFrame() is used
 * where the drawn picture matters. Most expected values are exact frame counts, so an added or
 * dropped frame call shifts what follows it.
 */
#include <gtest/gtest.h>

#include "FlyerFixture.h"

using LocalMotion = LocalFlyerTest;

// Frame f puts the flyer at 100 + 3 * f while lift is 0, so frame 133 gives 499. Frame 134 gives
// 502, past 500: the height becomes 499 and lift grows by 5. With that lift, frame 135 computes
// 505 - 5 = 500, which is allowed, hence the two heights accepted afterwards.
TEST_F(LocalMotion, FallsThreePixelsAFrameUntilTheBottomPushesBack) {
    for (int f = 0; f <= 133; ++f) {
        frame();
        ASSERT_EQ(flyer.positionY, 100 + 3 * f) << "frame " << f;
        ASSERT_EQ(flyer.lift, 0) << "frame " << f;
    }
    frame();  // frame 134: 502 computed
    EXPECT_EQ(flyer.positionY, 499);
    EXPECT_EQ(flyer.lift, 5) << "the bottom edge climbs by itself";
    for (int f = 135; f < 1000; ++f) {
        frame();
        ASSERT_TRUE(flyer.positionY == 499 || flyer.positionY == 500) << "frame " << f;
    }
}

// Held lift gains 5 a frame against a fall of 3, and the gain counts from the next frame on, so
// frame 0 still shows 100. Frame 51 computes 253 - 255 = -2; the height is set to 1 and no lift is
// added.
TEST_F(LocalMotion, ClimbsTwoPixelsAFrameAndHoversAtTheTop) {
    liftHeld = true;
    for (int f = 0; f <= 50; ++f) {
        frame();
        ASSERT_EQ(flyer.positionY, 100 - 2 * f) << "frame " << f;
    }
    const int32_t liftBefore = flyer.lift;
    frame();  // frame 51: computed -2
    EXPECT_EQ(flyer.positionY, 1);
    EXPECT_EQ(flyer.lift, liftBefore) << "a frame above the top does not climb";
    for (int f = 52; f < 300; ++f) {
        frame();
        ASSERT_GE(flyer.positionY, 0) << "frame " << f;
        ASSERT_LE(flyer.positionY, 3) << "frame " << f;
    }
}

// The step is 5, plus speedBonus, plus another 5 when boosting. Steps are taken while the position
// is below 500 and the last one is not cut short, so a step of 13 goes from 494 to 507 and a step
// of 9 from 495 to 504.
struct StepCase {
    bool boosting;
    int32_t speedBonus;
    int32_t step;
    int32_t stopsAt;
};

class ForwardStep : public LocalFlyerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ForwardStep, MovesByItsStepAndStopsPastFiveHundred) {
    const StepCase c = GetParam();
    flyer.boosting = c.boosting;
    flyer.speedBonus = c.speedBonus;
    liftHeld = true;  // keeps the flyer off the bottom, which is irrelevant here
    frame();
    EXPECT_EQ(flyer.positionX, c.step);
    for (int f = 1; f < 200; ++f) frame();
    EXPECT_EQ(flyer.positionX, c.stopsAt);
}

INSTANTIATE_TEST_SUITE_P(Steps, ForwardStep,
                         ::testing::Values(StepCase{false, 0, 5, 500}, StepCase{true, 0, 10, 500},
                                           StepCase{false, -1, 4, 500}, StepCase{true, -1, 9, 504},
                                           StepCase{false, 3, 8, 504}, StepCase{true, 3, 13, 507}));

using SpinShieldHealth = LocalFlyerTest;

TEST_F(SpinShieldHealth, SpinLastsFortySixFramesAndCostsFortySixHealth) {
    for (int f = 0; f < 20; ++f) frame();
    crash();
    const int32_t x = flyer.positionX;
    paintedFrame();
    // x was read before the first spin frame and y after it: forward motion must stop at once,
    // while the height is compared only from here on.
    const int32_t y = flyer.positionY;
    int spinFrames = 1;
    EXPECT_EQ(shownSprite().rfind("spin", 0), 0u);
    while (flyer.spinning) {
        // Set below full so that a refill shows: back to 2000, less the frame's own cost of 1,
        // gives the 1999 checked below.
        flyer.energy = 700;
        paintedFrame();
        if (!flyer.spinning) break;
        ++spinFrames;
        const std::string shown = shownSprite();
        ASSERT_TRUE(shown == "spin0" || shown == "spin1" || shown == "spin2" || shown == "spin3")
            << shown;
        ASSERT_EQ(flyer.positionX, x);
        ASSERT_EQ(flyer.positionY, y);
        ASSERT_EQ(flyer.energy, 1999) << "refilled on every spin frame";
    }
    EXPECT_EQ(spinFrames, 46);
    EXPECT_EQ(flyer.health, 151 - 46);
    EXPECT_FALSE(flyer.stalled);
    EXPECT_GT(flyer.positionX, x) << "flies on once the spin is over";
}

// The shield runs from the crash: 46 spin frames and 53 more make 99, and the hundredth frame ends
// it. Sprite normal4 belongs to the shield look, so it may not appear once the shield is gone.
TEST_F(SpinShieldHealth, ShieldLookFollowsForFiftyThreeFrames) {
    crash();
    for (int f = 0; f < 46; ++f) frame();
    int shieldLookFrames = 0;
    for (;;) {
        paintedFrame();
        if (!flyer.shielded) break;
        ++shieldLookFrames;
        const std::string shown = shownSprite();
        ASSERT_TRUE(shown == "normal3" || shown == "normal4") << shown;
    }
    EXPECT_EQ(shieldLookFrames, 53);
    EXPECT_EQ(flyer.shieldTicks, 0);
    const std::string shown = shownSprite();
    EXPECT_TRUE(shown == "normal0" || shown == "normal1" || shown == "normal2" ||
                shown == "normal3")
        << shown;
}

TEST_F(SpinShieldHealth, ShieldLookShortensTheBoostCycle) {
    flyer.boosting = true;
    flyer.shielded = true;
    for (int f = 0; f < 60; ++f) {
        paintedFrame();
        const std::string shown = shownSprite();
        ASSERT_TRUE(shown == "boost3" || shown == "boost4" || shown == "boost5" ||
                    shown == "boost6")
            << shown;
    }
    flyer.shielded = false;
    flyer.shieldTicks = 0;
    bool sawFirstFrames = false;
    for (int f = 0; f < 40; ++f) {
        paintedFrame();
        const std::string shown = shownSprite();
        ASSERT_NE(shown, "boost6");
        sawFirstFrames = sawFirstFrames || shown == "boost0";
    }
    EXPECT_TRUE(sawFirstFrames);
}

TEST_F(SpinShieldHealth, ShieldEndsWhenItsCountReachesOneHundred) {
    flyer.shielded = true;
    flyer.shieldTicks = 98;
    frame();
    EXPECT_TRUE(flyer.shielded);
    EXPECT_EQ(flyer.shieldTicks, 99);
    frame();
    EXPECT_FALSE(flyer.shielded);
    EXPECT_EQ(flyer.shieldTicks, 0);
}

TEST_F(SpinShieldHealth, PickupBlockEndsAfterEightyFrames) {
    flyer.setPickupBlocked(true);
    for (int f = 0; f < 79; ++f) {
        frame();
        ASSERT_TRUE(flyer.isPickupBlocked()) << "frame " << f;
    }
    frame();
    EXPECT_FALSE(flyer.isPickupBlocked());
    EXPECT_EQ(flyer.pickupBlockTicks, 0);
}

// A survived spin costs 46, which gives 105, 59 and 13. The icons show health / 50 rounded down,
// so 2, 1 and 0 of them.
TEST_F(SpinShieldHealth, FourCrashesFromOneHundredFiftyOne) {
    const int32_t expectedAfter[] = {105, 59, 13};
    for (int32_t health : expectedAfter) {
        crash();
        while (flyer.spinning || flyer.shielded) frame();
        EXPECT_EQ(flyer.health, health);
        paintedFrame();
        EXPECT_EQ(lifeIconPixels(backBuffer, spriteTop + 71), iconSpan(health / 50));
        EXPECT_FALSE(flyer.outOfRace);
    }
    crash();
    // With 13 health left, twelve spin frames leave 1 and the thirteenth ends the race.
    for (int f = 1; f < 13; ++f) {
        frame();
        ASSERT_FALSE(flyer.outOfRace) << "spin frame " << f;
    }
    frame();
    EXPECT_EQ(flyer.health, 0);
    EXPECT_TRUE(flyer.outOfRace);
    EXPECT_EQ(flyer.raceStatus(), 6);
    EXPECT_TRUE(allPicturesEmpty(flyer)) << "alone, a death lets go of the pictures";
}

TEST_F(SpinShieldHealth, DeathWithARivalStallsAndKeepsThePictures) {
    race.rivalFlyer().setConnected(true);
    mainWindow.netRole = ROLE_NONE;
    flyer.health = 1;
    crash();
    frame();
    race.rivalFlyer().setConnected(false);
    EXPECT_TRUE(flyer.outOfRace);
    EXPECT_TRUE(flyer.stalled);
    EXPECT_FALSE(allPicturesEmpty(flyer));
}

using Energy = LocalFlyerTest;

// One energy is spent per frame, so 2000 frames empty it. The next frame only refills it and takes
// 50 health, which makes the full cycle 2001 frames.
TEST_F(Energy, CostsFiftyHealthEveryTwoThousandFrames) {
    liftHeld = true;
    for (int f = 0; f < 2000; ++f) frame();
    EXPECT_EQ(flyer.energy, 0);
    EXPECT_EQ(flyer.health, 151);
    frame();
    EXPECT_EQ(flyer.energy, 2000);
    EXPECT_EQ(flyer.health, 101);
    for (int f = 0; f < 2000; ++f) frame();
    EXPECT_EQ(flyer.health, 101);
    frame();
    EXPECT_EQ(flyer.health, 51);
}

struct BarCase {
    int32_t energy;
    int length;
};

class EnergyBar : public LocalFlyerTest, public ::testing::WithParamInterface<BarCase> {};

// The bar shows the energy as set here, before the frame spends or refills it: 2000 gives 50
// pixels, not 1999 / 40 = 49, and 0 gives none although the same frame fills it up.
TEST_P(EnergyBar, IsEnergyOverFortyPixelsLong) {
    flyer.energy = GetParam().energy;
    paintedFrame();
    int red = 0;
    for (int x = 0; x < 1000; ++x) red += pixelAt(backBuffer, x, spriteTop + 79) == RED;
    EXPECT_EQ(red, GetParam().length);
    if (GetParam().length > 0) {
        EXPECT_EQ(pixelAt(backBuffer, spriteLeft + 12, spriteTop + 79), RED);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, EnergyBar,
                         ::testing::Values(BarCase{2000, 50}, BarCase{1999, 49}, BarCase{80, 2},
                                           BarCase{40, 1}, BarCase{39, 0}, BarCase{0, 0}));
