/*
 * Checks the peer's flyer as runRivalFrame() moves and draws it between position messages. The
 * fixture holds the inputs, passes them on in frame() and works out where the sprite landed;
 * paintedFrame() wipes the back buffer first, so the pixels found belong to that frame. Unlike the
 * local flyer, this one does not stop at 500, does not run out of energy and stays in the race
 * with health below zero. Where single pixels would not be enough, the result is compared with a
 * second flyer or a plain drawing loop.
 */
#include <gtest/gtest.h>

#include <climits>

#include "FlyerFixture.h"

class RivalFlyerTest : public ::testing::Test {
protected:
    void SetUp() override {
        rival.beginRace(0);
        // Must follow beginRace(), which loads the real pictures and would overwrite these.
        giveTestPictures(rival);
        backBuffer.create(1000, 600, BACKGROUND);
        course.paintBackground(solid(2000, 600, BACKGROUND), COURSE_KEY);
    }

    void frame() {
        // frameNo is passed before it is raised, so the first frame is 0. crashed goes in by
        // reference: runRivalFrame() clears it when the spin ends.
        rival.runRivalFrame(window, course, backBuffer, cameraX, frameNo++, liftHeld, boostHeld,
                            crashed);
        // Computed in 64 bits because positionX may sit at either end of int. Places far off the
        // buffer collapse to -100000, so the small offsets that tests add still fit in an int.
        const int64_t left = int64_t{rival.positionX} - cameraX + rival.drawOffsetX;
        spriteLeft = left < -100000 || left > 100000 ? -100000 : static_cast<int>(left);
        spriteTop = rival.positionY;
    }
    void paintedFrame() {
        std::fill(backBuffer.pixels.begin(), backBuffer.pixels.end(), BACKGROUND);
        frame();
    }
    std::string shownSprite() const {
        return spriteName(pixelAt(backBuffer, spriteLeft + 1, spriteTop + 1));
    }
    // The course starts as background alone, so anything drawn onto it is a mark.
    bool courseMarked() const { return course.stampCount() > 0; }

    Flyer rival;
    Surface window;
    Surface backBuffer;
    CourseCanvas course;
    int32_t cameraX = 0;
    int32_t frameNo = 0;
    bool liftHeld = false;
    bool boostHeld = false;
    bool crashed = false;
    int spriteLeft = 0;
    int spriteTop = 0;
};

struct RivalStep {
    bool boost;
    int32_t speedBonus;
    int32_t step;
};

class RivalMotion : public RivalFlyerTest, public ::testing::WithParamInterface<RivalStep> {};

TEST_P(RivalMotion, MovesByItsStepBetweenPositionMessages) {
    const RivalStep c = GetParam();
    boostHeld = c.boost;
    rival.speedBonus = c.speedBonus;
    rival.setPositionX(1000);
    for (int f = 0; f < 10; ++f) frame();
    EXPECT_EQ(rival.positionXValue(), 1000 + 10 * c.step);
    rival.setPositionX(2000);
    frame();
    EXPECT_EQ(rival.positionXValue(), 2000 + c.step);
    rival.setPositionX(40000);
    frame();
    EXPECT_EQ(rival.positionXValue(), 40000 + c.step) << "a course position has no limit";
}

INSTANTIATE_TEST_SUITE_P(Steps, RivalMotion,
                         ::testing::Values(RivalStep{false, 0, 5}, RivalStep{true, 0, 10},
                                           RivalStep{false, -1, 4}, RivalStep{true, -1, 9},
                                           RivalStep{false, 3, 8}, RivalStep{true, 3, 13}));

TEST_F(RivalFlyerTest, HeightIsAlwaysTheComputedOne) {
    for (int f = 0; f < 200; ++f) {
        // A height set from outside must have no effect, because the frame computes it anew from
        // the frame number and lift.
        rival.setPositionY(333);
        const int32_t computed = 100 + 3 * frameNo - rival.lift;
        frame();
        if (computed > 500) {
            ASSERT_EQ(rival.positionY, 499) << "frame " << f;
            ASSERT_GT(rival.lift, 0) << "the bottom edge climbs by itself";
        } else {
            ASSERT_EQ(rival.positionY, computed) << "frame " << f;
        }
    }
    liftHeld = true;
    // The climb is 5 - 3 = 2 pixels a frame, so about 250 frames lead from the bottom to the top.
    for (int f = 0; f < 400; ++f) frame();
    EXPECT_GE(rival.positionY, 0);
    EXPECT_LE(rival.positionY, 3) << "held lift hovers at the top";
}

// The frame of the crash still takes its step, 500 to 505, and stamps the mark; the stall begins
// with the next one. The mark lies in course coordinates, so cameraX = 300 does not shift it, and
// it covers 490 to 499 by 90 to 99.
TEST_F(RivalFlyerTest, CrashSpinsFortySixFramesWithOneMarkPerCrash) {
    cameraX = 300;
    rival.setPositionX(500);
    crashed = true;
    paintedFrame();  // frame 0: moves to 505, then the mark at 505 + 5 - 20, 90 on the course
    EXPECT_EQ(shownSprite(), "spin1");
    EXPECT_FALSE(rival.crashSoundPending);
    EXPECT_EQ(pixelAt(course, 490, 90), BACKGROUND) << "the mark's key colour";
    EXPECT_EQ(pixelAt(course, 491, 90), MARK);
    EXPECT_EQ(pixelAt(course, 499, 99), MARK);
    EXPECT_EQ(pixelAt(course, 500, 99), BACKGROUND);
    EXPECT_EQ(pixelAt(course, 499, 100), BACKGROUND);
    // Wipes the first mark, so that courseMarked() would report a second one stamped during the
    // same spin.
    course.paintBackground(solid(2000, 600, BACKGROUND), COURSE_KEY);

    int spinFrames = 1;
    for (;;) {
        const int32_t x = rival.positionX;
        paintedFrame();
        if (!crashed) break;
        ++spinFrames;
        ASSERT_EQ(shownSprite().rfind("spin", 0), 0u) << shownSprite();
        ASSERT_EQ(rival.positionX, x) << "stalled while spinning";
        ASSERT_FALSE(courseMarked()) << "the mark comes once per crash";
        ASSERT_LT(spinFrames, 100);
    }
    EXPECT_EQ(spinFrames, 46);
    EXPECT_EQ(rival.health, 151 - 46);
    EXPECT_TRUE(rival.crashSoundPending);
    EXPECT_FALSE(rival.stalled);
    EXPECT_EQ(rival.energy, 2000);

    crashed = true;
    frame();
    EXPECT_TRUE(courseMarked()) << "the next crash stamps its own mark";
}

struct ShieldSpinCase {
    int framesBeforeShield;
    int spinFrames;
};

class RivalShieldedSpin : public RivalFlyerTest,
                          public ::testing::WithParamInterface<ShieldSpinCase> {};

// With the shield on, the spin count rises by 2 a frame instead of 1. A shield from frame 3 makes
// it go 3, 5 and so on to 47, passing 46 without meeting it, so the end must be a test for at
// least 46: 3 + 22 = 25 spin frames. A shield due at frame 1000 never comes, which leaves the
// plain 46.
TEST_P(RivalShieldedSpin, CountsTwiceAndEndsAtFortySixOrMore) {
    crashed = true;
    int spinFrames = 0;
    for (int f = 0; f < 200 && crashed; ++f) {
        if (f == GetParam().framesBeforeShield) rival.shielded = true;
        frame();
        if (crashed) ++spinFrames;
    }
    EXPECT_EQ(spinFrames, GetParam().spinFrames);
    EXPECT_FALSE(rival.shielded) << "the shield look ends with the spin";
    EXPECT_EQ(rival.spinTicks, 0);
}

INSTANTIATE_TEST_SUITE_P(EvenAndOdd, RivalShieldedSpin,
                         ::testing::Values(ShieldSpinCase{0, 23}, ShieldSpinCase{1, 24},
                                           ShieldSpinCase{2, 24}, ShieldSpinCase{3, 25},
                                           ShieldSpinCase{1000, 46}));

TEST_F(RivalFlyerTest, ShieldLookLastsFortySixFramesNotOneHundred) {
    rival.shielded = true;
    int shieldFrames = 0;
    for (int f = 0; f < 200 && rival.shielded; ++f) {
        paintedFrame();
        if (!rival.shielded) break;
        ++shieldFrames;
        const std::string shown = shownSprite();
        ASSERT_TRUE(shown == "normal3" || shown == "normal4") << shown;
    }
    EXPECT_EQ(shieldFrames, 46);
    EXPECT_FALSE(rival.stalled);
    EXPECT_EQ(rival.health, 151);
}

// The step takes 1495 to 1500, and 1500 - 1000 + 5 puts the sprite at 505. Life icons go left from
// there 6 pixels apart, so the third starts at 505 - 12 = 493. The label starts at 500, without
// the offset of 5.
TEST_F(RivalFlyerTest, DrawnThroughTheCamera) {
    cameraX = 1000;
    rival.setPositionX(1495);
    paintedFrame();
    ASSERT_EQ(rival.positionX, 1500);
    const int y = rival.positionY;
    EXPECT_EQ(pixelAt(backBuffer, 505, y), normalColour(1));
    EXPECT_EQ(pixelAt(backBuffer, 504, y), BACKGROUND);
    EXPECT_EQ(pixelAt(backBuffer, 515, y + 75), FLYER_KEY) << "gauge frame";
    EXPECT_EQ(pixelAt(backBuffer, 517, y + 77), RED) << "energy bar";
    EXPECT_EQ(pixelAt(backBuffer, 493, y + 71), LIFE_EDGE) << "third life icon";
    int white = 0;
    for (int yy = y - 20; yy < y + 60; ++yy) {
        for (int x = 460; x < 560; ++x) {
            if (!isLabelPixel(pixelAt(backBuffer, x, yy))) continue;
            ++white;
            EXPECT_GE(x, 500);
            EXPECT_GE(yy, y + 10);
        }
    }
    EXPECT_GT(white, 0) << "\"You\" at 500";
}

TEST_F(RivalFlyerTest, EnergyDoesNotRunDownAndHealthDoesNotEndTheRace) {
    liftHeld = true;
    for (int f = 0; f < 2500; ++f) frame();
    EXPECT_EQ(rival.energy, 2000);
    EXPECT_EQ(rival.health, 151);
    rival.setPositionX(300);
    paintedFrame();
    int red = 0;
    for (int x = 0; x < 1000; ++x) red += pixelAt(backBuffer, x, spriteTop + 79) == RED;
    EXPECT_EQ(red, 50);

    rival.health = 1;
    crashed = true;
    for (int f = 0; f < 10; ++f) frame();
    EXPECT_EQ(rival.health, -9);
    EXPECT_FALSE(rival.outOfRace);
    EXPECT_FALSE(allPicturesEmpty(rival));
}

struct PeerItemCase {
    int32_t kind;
    int32_t health, speedBonus;
    bool shielded;
};

class RivalItem : public RivalFlyerTest, public ::testing::WithParamInterface<PeerItemCase> {};

// The picture starts 35 pixels above the sprite and rises one pixel a frame, to 64 above at t =
// 29. Repeating the health and speed checks on every frame shows that the item is applied once:
// kind 0 gives 151 + 50 = 201 and it stays there.
TEST_P(RivalItem, AppliedOnceAndShownForThirtyFrames) {
    const PeerItemCase c = GetParam();
    rival.pendingItemKind = c.kind;
    rival.itemPending = true;
    for (int t = 0; t < 30; ++t) {
        paintedFrame();
        ASSERT_EQ(rival.health, c.health);
        ASSERT_EQ(rival.speedBonus, c.speedBonus);
        ASSERT_EQ(pixelAt(backBuffer, spriteLeft, spriteTop - t - 35), usedColour(c.kind)) << t;
        ASSERT_EQ(pixelAt(backBuffer, spriteLeft, spriteTop - t - 36), BACKGROUND) << t;
    }
    // The shield of kind 4 lasts 46 frames, so it is still on after 30.
    EXPECT_EQ(rival.shielded, c.shielded);
    EXPECT_FALSE(rival.showingUsedItem);
    EXPECT_EQ(rival.pendingItemKind, ITEM_NONE);
    paintedFrame();
    for (Colour p : backBuffer.pixels) ASSERT_NE(p, usedColour(c.kind));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RivalItem,
                         ::testing::Values(PeerItemCase{0, 201, 0, false},
                                           PeerItemCase{1, 151, 1, false},
                                           PeerItemCase{2, 151, -1, false},
                                           PeerItemCase{3, 151, 0, false},
                                           PeerItemCase{4, 151, 0, true}));

// The second item does not restart the count. Its picture appears at t = 10, 10 + 35 = 45 pixels
// up, and is gone after t = 29, so it is seen for only 20 frames.
TEST_F(RivalFlyerTest, SecondItemReplacesThePictureWhichRisesOn) {
    rival.pendingItemKind = ITEM_HEALTH;
    rival.itemPending = true;
    for (int t = 0; t < 10; ++t) paintedFrame();
    rival.pendingItemKind = ITEM_SPEED_UP;
    rival.itemPending = true;
    paintedFrame();
    EXPECT_EQ(rival.speedBonus, 1);
    EXPECT_EQ(rival.health, 201);
    EXPECT_EQ(pixelAt(backBuffer, spriteLeft, spriteTop - 45), usedColour(ITEM_SPEED_UP));
    for (int t = 11; t < 30; ++t) paintedFrame();
    EXPECT_FALSE(rival.showingUsedItem);
    EXPECT_EQ(rival.pendingItemKind, ITEM_NONE);
}

class HostileRivalItem : public RivalFlyerTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(HostileRivalItem, AppliesAndDrawsNothing) {
    // The twin gets the same inputs but no item, and has its own buffer, course and crash flag,
    // since the frame call writes to those. frame() must come second in the loop: it raises
    // frameNo, which the twin needs at the old value.
    Flyer twin = rival;
    Surface twinBuffer = backBuffer;
    CourseCanvas twinCourse = course;
    bool twinCrashed = false;
    rival.pendingItemKind = GetParam();
    rival.itemPending = true;
    for (int f = 0; f < 31; ++f) {
        twin.runRivalFrame(window, twinCourse, twinBuffer, cameraX, frameNo, liftHeld, boostHeld,
                           twinCrashed);
        frame();
        ASSERT_TRUE(backBuffer.pixels == twinBuffer.pixels) << "frame " << f;
    }
    EXPECT_EQ(rival.health, twin.health);
    EXPECT_EQ(rival.speedBonus, twin.speedBonus);
    EXPECT_EQ(rival.energy, twin.energy);
    EXPECT_EQ(rival.shielded, twin.shielded);
    EXPECT_EQ(rival.pendingItemKind, ITEM_NONE);
}

INSTANTIATE_TEST_SUITE_P(OutsideZeroToFour, HostileRivalItem,
                         ::testing::Values(-1, 5, 6, 100, -100, INT_MAX, INT_MIN));

class HostileRivalCraft : public ::testing::TestWithParam<int32_t> {};

// Frame 0 asks for a normal picture, frame 1 for a boost picture and frame 2 for a spin picture.
// The check covers ten rows because the label begins ten rows below the sprite's top and the life
// icons seventy.
TEST_P(HostileRivalCraft, DrawsNoSprite) {
    Flyer rival;
    rival.beginRace(GetParam());
    Surface window, buffer;
    CourseCanvas course;
    course.paintBackground(solid(2000, 600, BACKGROUND), COURSE_KEY);
    buffer.create(1000, 600, BACKGROUND);
    bool crashed = false;
    rival.setPositionX(300);
    for (int f = 0; f < 3; ++f) {
        if (f == 2) crashed = true;  // and the spin picture, too
        rival.runRivalFrame(window, course, buffer, 0, f, false, f == 1, crashed);
        const int rx = rival.positionX + 5;
        for (int y = rival.positionY; y < rival.positionY + 10; ++y)
            for (int x = rx; x < rx + 60; ++x)
                ASSERT_EQ(pixelAt(buffer, x, y), BACKGROUND) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(OutsideZeroToTwo, HostileRivalCraft,
                         ::testing::Values(3, -1, 42, INT_MAX, INT_MIN));

// The step is 5 + 3 + 5 = 13, so INT_MAX - 5 plus a step would overflow; the position stops at
// INT_MAX instead. At the low end the same step fits. The spin takes one health a frame, which
// must not wrap round at INT_MIN.
TEST_F(RivalFlyerTest, PositionAtTheEndOfTheIntRangeSaturates) {
    boostHeld = true;
    rival.speedBonus = 3;
    rival.setPositionX(INT_MAX - 5);
    paintedFrame();
    EXPECT_EQ(rival.positionX, INT_MAX);
    paintedFrame();
    EXPECT_EQ(rival.positionX, INT_MAX);
    rival.setPositionX(INT_MIN);
    crashed = true;
    paintedFrame();
    EXPECT_EQ(rival.positionX, INT_MIN + 13);
    rival.health = INT_MIN;
    paintedFrame();
    EXPECT_EQ(rival.health, INT_MIN);
}

// The life icons are drawn only where they can land; the picture must be the one drawing all
// of them gives.
struct LivesCase {
    int lifeWidth;
    int32_t health;
    int32_t positionX;
    bool visible;
};

class RivalLives : public RivalFlyerTest, public ::testing::WithParamInterface<LivesCase> {};

// The expected picture is a twin drawn without icons, onto which a plain loop puts every icon.
// Icons lie lifeWidth - 4 apart to the left, so width 10 overlaps, width 4 stacks them all in one
// place, and smaller widths make the row run to the right.
TEST_P(RivalLives, SameAsDrawingEveryIcon) {
    const LivesCase c = GetParam();
    Surface life = solid(c.lifeWidth, LIFE_HEIGHT, LIFE_BODY);
    for (int y = 0; y < LIFE_HEIGHT; ++y) life.pixels[y * c.lifeWidth] = LIFE_EDGE;
    rival.health = c.health;
    rival.setPositionX(c.positionX - 5);  // at c.positionX when drawn
    rival.drawn.reset(rival.positionX);   // already there, not flown to
    Flyer withoutIcons = rival;
    withoutIcons.lifePicture = Surface();
    rival.lifePicture = life;

    Surface expected = backBuffer;
    bool crashedCopy = false;
    withoutIcons.runRivalFrame(window, course, expected, cameraX, frameNo, liftHeld, boostHeld,
                               crashedCopy);
    const int rx = withoutIcons.positionX + 5;
    // Division truncates: 49 gives no icon, and -500 gives -10, so the loop does not start.
    for (int64_t i = 0; i < c.health / 50; ++i) {
        copyKeyed(expected, static_cast<int>(rx - i * (c.lifeWidth - 4)),
                  withoutIcons.positionY + 70, life.width, life.height, life, 0, 0, LIFE_KEY);
    }
    frame();
    EXPECT_TRUE(backBuffer.pixels == expected.pixels);
    EXPECT_EQ(lifeIconPixels(backBuffer, spriteTop + 71) > 0, c.visible);
}

// At -300, width 3 goes right by 1 pixel per icon, and 2000 icons reach the buffer; at -30, width
// 10 goes left and never enters it.
INSTANTIATE_TEST_SUITE_P(
    WidthsAndPlaces, RivalLives,
    ::testing::Values(LivesCase{10, 151, 500, true}, LivesCase{10, 5000, 500, true},
                      LivesCase{10, 100000, 500, true}, LivesCase{10, 100000, 1500, true},
                      LivesCase{10, 100000, 7000, true}, LivesCase{10, 5000, -30, false},
                      LivesCase{4, 5000, 500, true}, LivesCase{3, 500, 500, true},
                      LivesCase{3, 100000, -300, true}, LivesCase{2, 5000, 990, true},
                      LivesCase{1, 100000, -2000, true}, LivesCase{10, 49, 500, false},
                      LivesCase{10, -500, 500, false}));

// INT_MAX / 50 is nearly 43 million icons, far more than can land on the buffer. At 100000 the
// first sixteen thousand or so lie beyond the right edge, and the row must still cover both ends
// of the buffer.
TEST_F(RivalFlyerTest, HugeHealthFillsTheRowLeftOfTheRival) {
    rival.health = INT_MAX;
    rival.setPositionX(495);
    paintedFrame();
    for (int x = 0; x < 510; ++x)
        ASSERT_NE(pixelAt(backBuffer, x, spriteTop + 71), BACKGROUND) << x;
    rival.setPositionX(100000);
    paintedFrame();
    EXPECT_EQ(pixelAt(backBuffer, 999, spriteTop + 71), LIFE_BODY);
    EXPECT_EQ(pixelAt(backBuffer, 0, spriteTop + 71), LIFE_BODY);
}
