/*
 * Runs the race frame by frame with its state set by hand, then reads back what a frame leaves
 * behind: window pixels, camera and counters, and the codes in the network send buffers. Tests
 * share the global race and the fixture's window, so each sets the fields it depends on, and those
 * that restart a race call startRace before buildBuffers. A race must pass its start gate before
 * frames count. A frame draws with the camera it began with and moves it afterwards, so the
 * effects of a crash or the goal show one frame later. The later tests follow the end of a race
 * through checkEnd, decideResult, showResult and endTwoPlayerRace, and check that its memory is
 * given back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <vector>

#include "RaceFixtures.h"
#include "protocol/MessageKinds.h"
#include "shell/ScreenState.h"

using racetest::RaceTest;
using racetest::stripe;

namespace {

// The code is the first two bytes, low byte first. A buffer filled with zeros reads as 0, so a
// test that clears the buffer before a frame can tell a new message from an old one.
uint16_t codeOf(const uint8_t* buffer) { return static_cast<uint16_t>(buffer[0] | buffer[1] << 8); }

// Reads four bytes, low byte first. The bytes are widened to unsigned before the shifts, so a top
// byte of 0x80 or more gives a negative number without shifting into the sign of an int.
int32_t intAt(const uint8_t* buffer, int offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(buffer[offset]) |
                                static_cast<uint32_t>(buffer[offset + 1]) << 8 |
                                static_cast<uint32_t>(buffer[offset + 2]) << 16 |
                                static_cast<uint32_t>(buffer[offset + 3]) << 24);
}

// Holds while every pixel still has the fill colour, so one drawn pixel of another colour is
// enough to fail it. A window without pixels also counts as untouched.
bool windowUntouched(const Surface& window) {
    for (Colour c : window.pixels) {
        if (c != RaceTest::SENTINEL) return false;
    }
    return true;
}

// The top row of the window shows only the course: compare it with the stripes at a camera.
bool topRowShowsCamera(const Surface& window, int cameraX) {
    // Row 5 stands for the top of the window. The whole width is compared, so a camera that is
    // right at the left edge but drawn with a gap further on is still caught.
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        if (pixelAt(window, x, 5) != stripe(cameraX + x)) return false;
    }
    return true;
}

using Frame = RaceTest;

// With no peer the gate costs one frame that neither draws nor counts: both flags fall, while
// frameNo, slowTick and the flyer stay at 0. The second frame is the first of the race and moves
// the flyer 5 on.
TEST_F(Frame, AloneTheFirstFrameOnlyOpensTheGate) {
    useStripedCourse();
    ASSERT_TRUE(race.startPending);
    ASSERT_TRUE(race.waitingForPeer);
    race.runFrame(window);
    EXPECT_TRUE(windowUntouched(window));
    EXPECT_EQ(race.frameNo, 0);
    EXPECT_EQ(race.slowTick, 0);
    EXPECT_EQ(race.localFlyer().positionX, 0);
    EXPECT_FALSE(race.startPending);
    EXPECT_FALSE(race.waitingForPeer);

    race.runFrame(window);
    EXPECT_FALSE(windowUntouched(window));
    EXPECT_EQ(race.frameNo, 1);
    EXPECT_EQ(race.slowTick, 1);
    EXPECT_EQ(race.cameraX, 0);
    EXPECT_EQ(race.localFlyer().positionX, 5);
}

// The start message goes out again in each frame while waitingForPeer holds, although startPending
// already falls in the first. A start message sent before the peer was listening is thus repeated,
// and nothing is drawn or counted until the peer answers.
TEST_F(Frame, TwoPlayerGateSendsStartUntilThePeerAnswers) {
    struct Case {
        int32_t mode;
        const uint8_t* buffer;
        uint16_t code;
    };
    const Case cases[] = {{NET_MODE_HOST, netHost.sendBuffer.data(), 6},
                          {NET_MODE_GUEST, netGuest.sendBuffer.data(), 21}};
    for (const Case& c : cases) {
        race.startRace(0);
        race.buildBuffers(window);
        // The case before has drawn into the window, so it is filled with the sentinel again;
        // otherwise windowUntouched would fail at once.
        window.create(VIEW_WIDTH, VIEW_HEIGHT, SENTINEL);
        racetest::playAs(c.mode);
        race.rivalFlyer().setConnected(true);
        for (int paint = 0; paint < 3; ++paint) {
            // Cleared before each paint, so the code read afterwards was written by this very
            // frame and not left from the one before.
            netHost.sendBuffer.fill(0);
            netGuest.sendBuffer.fill(0);
            race.runFrame(window);
            EXPECT_EQ(codeOf(c.buffer), c.code) << "mode " << c.mode << " paint " << paint;
            EXPECT_TRUE(windowUntouched(window));
            EXPECT_EQ(race.frameNo, 0);
            EXPECT_TRUE(race.waitingForPeer);
            EXPECT_FALSE(race.startPending);
        }
        race.waitingForPeer = false;  // as the peer's start message does
        race.runFrame(window);
        EXPECT_FALSE(windowUntouched(window));
        EXPECT_EQ(race.frameNo, 1);
    }
}

// Frames 0 to 30 are run, so a message is due at 0, 10, 20 and 30. Each carries the place the
// flyer had before the frame moved it, which is why courseX is read ahead of runFrame.
TEST_F(Frame, PositionEveryTenFrames) {
    useStripedCourse();
    racetest::playAs(NET_MODE_HOST);
    race.rivalFlyer().setConnected(true);
    race.waitingForPeer = false;
    race.startPending = false;
    std::vector<int> sentAt;
    for (int frame = 0; frame < 31; ++frame) {
        netHost.sendBuffer.fill(0);
        const int32_t courseX = race.localCourseX();
        race.runFrame(window);
        if (codeOf(netHost.sendBuffer.data()) == 13) {
            sentAt.push_back(frame);
            EXPECT_EQ(intAt(netHost.sendBuffer.data(), 4), courseX);
        }
    }
    EXPECT_EQ(sentAt, (std::vector<int>{0, 10, 20, 30}));

    race.localFlyer().outOfRace = true;
    // Frame 40 is a multiple of ten, so a position would be due here; that the flyer is out is
    // then the one reason for none to go.
    race.frameNo = 40;
    netHost.sendBuffer.fill(0);
    race.runFrame(window);
    EXPECT_NE(codeOf(netHost.sendBuffer.data()), 13) << "not once the local flyer is out";
}

// The frame shows the background where the course holds COURSE_KEY, the course elsewhere,
// including where crash marks stamped during the race bring the key in.
TEST_F(Frame, CourseViewIsBackgroundUnderTheKey) {
    race.backgroundPicture.create(900, 550);  // 40 copies fall short of the course's end
    racetest::paintStripes(race.backgroundPicture);
    // The course is painted on a plain surface first and copied in whole. Its colours repeat every
    // 7 columns and 5 rows, so a camera wrong by 5 or 10 pixels shifts the pattern by 5 or 3
    // columns and shows up in the comparison.
    Surface course;
    course.create(COURSE_LENGTH, COURSE_HEIGHT);
    for (int y = 0; y < COURSE_HEIGHT; ++y) {
        for (int x = 0; x < COURSE_LENGTH; ++x) {
            course.pixels[static_cast<size_t>(y) * COURSE_LENGTH + x] =
                rgb(x % 7 * 30, 60, y % 5 * 40 + 20);
        }
    }
    copyRect(race.courseSurface, 0, 0, COURSE_LENGTH, COURSE_HEIGHT, course, 0, 0);
    course.release();
    racetest::fill(race.courseSurface, 2100, 10, 50, 11, COURSE_KEY);
    racetest::fill(race.courseSurface, 2047, 0, 3, 40, COURSE_KEY);    // across two blocks
    racetest::fill(race.courseSurface, 3000, 50, 1, 50, WALL_COLOUR);  // the local flyer hits it
    // The mark has three zones: two top rows of TILE_KEY, which leave the course as it was, a
    // block of COURSE_KEY at x 3 to 16 and y 2 to 7, which opens the course to the background, and
    // plain colour elsewhere.
    Surface mark = racetest::solid(20, 20, rgb(200, 100, 50));
    racetest::fill(mark, 0, 0, 20, 2, TILE_KEY);
    racetest::fill(mark, 3, 2, 14, 6, COURSE_KEY);
    race.crashPicture = mark;
    // Without its picture the explosion cannot draw over the compared rows, which must show
    // nothing but course, background and marks.
    race.explosionPicture.release();
    Flyer& rival = race.rivalFlyer();
    rival.crashPicture = mark;
    rival.setConnected(true);
    rival.positionX = 3400;
    race.rivalCrashed = true;

    passStartGate();
    Flyer& local = race.localFlyer();
    local.positionX = 500;
    race.cameraX = 2000;
    int crashes = 0;
    int markX = -1;
    for (int frame = 0; frame < 300; ++frame) {
        // Both flyers fly with their tops at y 40, so the crash marks go to y 30 and the rows
        // above 40 show only the course.
        local.lift = 3 * race.frameNo + 60;
        // The lift grows by 3 with the frame number and so cancels the steady fall. Set once
        // before the loop, it would let the flyers sink away from y 40 and past the wall at y 50
        // to 99.
        rival.lift = 3 * race.frameNo + 60;
        const bool wasSpinning = local.spinning;
        const int camera = race.cameraX;
        // The expected rows are taken before the frame runs, with the camera from before it. The
        // frame draws first and stamps its marks and moves the camera later, so a mark made in
        // this frame belongs to the next frame's expectation.
        std::vector<Colour> expected;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < VIEW_WIDTH; ++x) {
                const Colour c = pixelAt(race.courseSurface, camera + x, y);
                expected.push_back(c == COURSE_KEY ? race.backgroundAt(camera + x, y) : c);
            }
        }
        race.runFrame(window);
        // A crash is counted where spinning turns on, not for each frame it lasts. The explosion's
        // place is kept from that frame because it is where the mark was stamped.
        if (local.spinning && !wasSpinning) {
            ++crashes;
            markX = race.explosionX;
        }
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < VIEW_WIDTH; ++x) {
                ASSERT_EQ(pixelAt(window, x, y), expected[static_cast<size_t>(y) * VIEW_WIDTH + x])
                    << "frame " << frame << " at " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(crashes, 1);
    // The mark lies at y 30, so row 34 is its row 4 and column 5 is inside the block at x 3 to 16:
    // the key must have reached the course there. This also proves that the loop above compared
    // frames with keyed marks in them.
    EXPECT_EQ(pixelAt(race.courseSurface, markX + 5, 34), COURSE_KEY) << "the local mark";
    // The rival's first frame moves it 5 on and stamps 20 pixels left of its sprite.
    EXPECT_EQ(pixelAt(race.courseSurface, 3405 + 5 - 20 + 5, 34), COURSE_KEY) << "the rival's mark";
}

// The flyer moves first and the camera is decided from its new place, with 480 itself still too
// low. So 480 leaves the camera at 0 and 485 gives the first step of 5. The course position is the
// sum of the flyer's place and the camera, here 510.
TEST_F(Frame, CameraStartsAfter480) {
    useStripedCourse();
    passStartGate();
    race.localFlyer().positionX = 470;
    std::vector<int> cameras;
    for (int i = 0; i < 5; ++i) {
        race.runFrame(window);
        cameras.push_back(race.cameraX);
    }
    // The flyer reaches 475, 480 (not above), 485, 490, 495.
    EXPECT_EQ(cameras, (std::vector<int>{0, 0, 5, 10, 15}));
    EXPECT_EQ(race.localCourseX(), 495 + 15);
}

// The step is 5, plus 5 when boosting, plus the speed bonus, which may be negative: boosting with
// -1 gives 5 + 5 - 1 = 9. Stalling overrides it all and gives 0, even with boost and bonus set.
// The cases share one running race, so the difference over one frame is compared and not the
// camera itself.
TEST_F(Frame, CameraStep) {
    struct Case {
        bool boost;
        int32_t speedBonus;
        bool stalled;
        int step;
    };
    const Case cases[] = {{false, 0, false, 5}, {true, 0, false, 10}, {false, -1, false, 4},
                          {true, -1, false, 9}, {false, 3, false, 8}, {true, 3, false, 13},
                          {false, 0, true, 0},  {true, 2, true, 0}};
    useStripedCourse();
    passStartGate();
    for (const Case& c : cases) {
        Flyer& local = race.localFlyer();
        local.positionX = 500;
        local.boosting = c.boost;
        local.speedBonus = c.speedBonus;
        local.stalled = c.stalled;
        local.lift = race.frameNo * 3;  // keep it in the middle of the window
        const int before = race.cameraX;
        race.runFrame(window);
        EXPECT_EQ(race.cameraX - before, c.step)
            << "boost " << c.boost << " bonus " << c.speedBonus << " stalled " << c.stalled;
    }
}

// The camera goes from 28995 to 29000, which does not count, and then to 29005, which does.
// Crossing sets the health to -1, and without a peer it takes one more frame for the flyer to be
// out and checkEnd to leave the race.
TEST_F(Frame, GoalIsPast29000AndShownOneFrameLate) {
    useStripedCourse();
    passStartGate();
    Flyer& local = race.localFlyer();
    local.positionX = 500;
    race.cameraX = GOAL_CAMERA_X - 5;

    race.runFrame(window);
    EXPECT_EQ(race.cameraX, GOAL_CAMERA_X);
    EXPECT_EQ(local.health, START_HEALTH) << "29000 itself is not the goal";
    EXPECT_EQ(race.checkEnd(window), SCREEN_RACE);

    race.runFrame(window);
    EXPECT_EQ(race.cameraX, GOAL_CAMERA_X + 5);
    EXPECT_EQ(local.health, -1);
    EXPECT_TRUE(topRowShowsCamera(window, GOAL_CAMERA_X)) << "the crossing frame shows 29000";
    // The digits are stored lowest first and count tens of pixels: camera 29000 reads 2900, held
    // as 0, 0, 9, 2. Like the picture, they come from the camera before this frame's step.
    EXPECT_EQ(race.distanceDigits, (std::array<int32_t, 4>{0, 0, 9, 2}));
    EXPECT_FALSE(local.outOfRace) << "alone the flyer leaves by its own health rule";
    EXPECT_EQ(race.checkEnd(window), SCREEN_RACE);

    race.runFrame(window);
    EXPECT_TRUE(local.outOfRace);
    EXPECT_EQ(race.checkEnd(window), SCREEN_SOLO_ROOM);
    EXPECT_TRUE(race.courseSurface.empty());
}

// Several messages go out in the crossing frame and each is written at the start of the same
// buffer, so the code found there is that of the last one. The third case shows that a host
// without a connected rival still sends and marks both flyers out.
TEST_F(Frame, GoalSendsOutHealthYouOut) {
    struct Case {
        int32_t mode;
        bool connected;
        const uint8_t* buffer;
        uint16_t lastCode;
    };
    const Case cases[] = {{NET_MODE_HOST, true, netHost.sendBuffer.data(), 9},
                          {NET_MODE_GUEST, true, netGuest.sendBuffer.data(), 24},
                          {NET_MODE_HOST, false, netHost.sendBuffer.data(), 9}};
    for (const Case& c : cases) {
        race.startRace(0);
        race.buildBuffers(window);
        useStripedCourse();
        racetest::playAs(c.mode);
        race.rivalFlyer().setConnected(c.connected);
        race.waitingForPeer = false;
        race.startPending = false;
        race.frameNo = 1;  // no position message in this frame
        race.localFlyer().positionX = 500;
        race.cameraX = GOAL_CAMERA_X;
        netHost.sendBuffer.fill(0);
        netGuest.sendBuffer.fill(0);
        race.runFrame(window);
        EXPECT_EQ(codeOf(c.buffer), c.lastCode) << "mode " << c.mode;
        EXPECT_TRUE(race.localFlyer().outOfRace);
        EXPECT_TRUE(race.rivalFlyer().outOfRace);
        EXPECT_EQ(race.localFlyer().health, -1);
        // Without a connected rival checkEnd would lead to the solo room and not to the result, so
        // the screen is checked just for the connected cases.
        if (c.connected) {
            EXPECT_EQ(race.checkEnd(window), SCREEN_RESULT);
        }
    }
}

// Once the local flyer is out, the camera pans 40 a frame to the rival's place less 500 and stops
// exactly there: for a rival at 2000 the target is 1500, and the last step from 1480 is 20. It
// pans back as well as forward, and neither the course's start nor its end holds it: the targets
// -200 and 29500 are reached.
TEST_F(Frame, PanTowardsTheRival) {
    struct Case {
        int cameraX;
        int rivalX;
        std::vector<int> cameras;
    };
    const std::vector<Case> cases = {
        {1000,
         2000,
         {1040, 1080, 1120, 1160, 1200, 1240, 1280, 1320, 1360, 1400, 1440, 1480, 1500, 1500}},
        {1600, 2000, {1560, 1520, 1500, 1500}},
        {0, 300, {-40, -80, -120, -160, -200, -200}},
        {29000,
         30000,
         {29040, 29080, 29120, 29160, 29200, 29240, 29280, 29320, 29360, 29400, 29440, 29480,
          29500}},
    };
    useStripedCourse();
    passStartGate();
    for (const Case& c : cases) {
        Flyer& local = race.localFlyer();
        local.outOfRace = true;
        // A stalled flyer gives the camera no step of its own, so the pan alone accounts for the
        // movement.
        local.stalled = true;  // as after a death with a peer
        race.rivalFlyer().positionX = c.rivalX;
        race.cameraX = c.cameraX;
        std::vector<int> cameras;
        for (size_t i = 0; i < c.cameras.size(); ++i) {
            race.runFrame(window);
            cameras.push_back(race.cameraX);
        }
        EXPECT_EQ(cameras, c.cameras) << "from " << c.cameraX << " to rival " << c.rivalX;
    }
    // A negative camera reads 0000, and the window's part before the course is not stale.
    race.cameraX = -200;
    race.rivalFlyer().positionX = 300;
    race.runFrame(window);
    EXPECT_EQ(race.distanceDigits, (std::array<int32_t, 4>{0, 0, 0, 0}));
    // With the camera at -200, window columns 0 to 199 lie before the course and column 200 shows
    // course column 0. Two spots in that strip must agree, where stripes left over from an earlier
    // frame could differ.
    EXPECT_EQ(pixelAt(window, 100, 5), pixelAt(window, 150, 5));
    EXPECT_EQ(pixelAt(window, 200, 5), stripe(0));
}

// The rival's position is the peer's number: near the integer limits the pan target and the
// crash stamp saturate rather than wrap round to the far end of the course.
TEST_F(Frame, RivalPositionAtTheIntegerLimitsSaturates) {
    // Taking 500 from the lowest integer would wrap to 2147483148 and send the camera to the
    // right; saturated, the target stays far to the left and the camera goes from -1000 to -1040.
    // The value 11 above the limit is closer to it than the 20 pixels by which the crash mark is
    // set left of the sprite.
    struct Case {
        int32_t rivalX;
        std::vector<int32_t> cameras;
    };
    const Case cases[] = {
        {std::numeric_limits<int32_t>::min() + 11, {-1040, -1080, -1120}},
        {std::numeric_limits<int32_t>::min(), {-1040, -1080, -1120}},
        {std::numeric_limits<int32_t>::max(), {-960, -920, -880}},
    };
    useStripedCourse();
    passStartGate();
    Flyer& rival = race.rivalFlyer();
    rival.setConnected(true);
    for (const Case& c : cases) {
        race.localFlyer().outOfRace = true;
        race.localFlyer().stalled = true;
        race.cameraX = -1000;
        std::vector<int32_t> cameras;
        for (size_t i = 0; i < c.cameras.size(); ++i) {
            // Reported again before each frame, as position messages do, and crashing, so the
            // frame stamps the rival's crash mark there.
            rival.positionX = c.rivalX;
            rival.stalled = false;
            // The rival's mark is stamped when it is connected and both this flag and rivalCrashed
            // are set, so both are raised again before each frame.
            rival.crashSoundPending = true;
            race.rivalCrashed = true;
            race.runFrame(window);
            cameras.push_back(race.cameraX);
        }
        EXPECT_EQ(cameras, c.cameras) << "rival at " << c.rivalX;
    }
}

// The cool-down is begun by hand, with hitRecently set and the sound disarmed. Fifty frames pass
// and the 51st arms the sound again, clearing the flag and the counter with it. The loop runs to
// 60, so a late rearming is reported with its frame, and -1 means that none came.
TEST_F(Frame, CrashCoolDownRearmsAfter50Frames) {
    useStripedCourse();
    passStartGate();
    race.localFlyer().positionX = 500;
    race.hitRecently = true;
    race.soundArmed = false;
    int rearmedAfter = -1;
    for (int frame = 1; frame <= 60 && rearmedAfter < 0; ++frame) {
        race.localFlyer().lift = race.frameNo * 3;
        race.runFrame(window);
        if (race.soundArmed) rearmedAfter = frame;
    }
    EXPECT_EQ(rearmedAfter, 51);
    EXPECT_FALSE(race.hitRecently);
    EXPECT_EQ(race.hitCooldown, 0);
}

// With a connected rival the race goes on until both flyers are out. The end mark is fixed at the
// first call that finds the local flyer out, 1234 + 480 = 1714; the later camera of 2000 must not
// turn it into 2480. The result screen keeps the buffers, while the solo room releases them, and a
// second release afterwards must do no harm.
TEST_F(Frame, CheckEnd) {
    EXPECT_EQ(race.checkEnd(window), SCREEN_RACE);
    EXPECT_FALSE(race.backBuffer.empty());

    race.rivalFlyer().setConnected(true);
    race.localFlyer().outOfRace = true;
    race.cameraX = 1234;
    EXPECT_EQ(race.checkEnd(window), SCREEN_RACE) << "the rival is still racing";
    EXPECT_EQ(race.endMark, 1234 + 480);
    race.cameraX = 2000;
    race.rivalFlyer().outOfRace = true;
    EXPECT_EQ(race.checkEnd(window), SCREEN_RESULT);
    EXPECT_EQ(race.endMark, 1234 + 480) << "taken once";
    EXPECT_FALSE(race.backBuffer.empty());

    race.rivalFlyer().setConnected(false);
    EXPECT_EQ(race.checkEnd(window), SCREEN_SOLO_ROOM);
    for (const Surface* s :
         {&race.backBuffer, &race.backgroundSurface, &race.backgroundPicture, &race.tileSheet,
          &race.itemBoxPicture, &race.digitsPicture, &race.unitPicture, &race.crashPicture,
          &race.explosionPicture, &race.resultPicture}) {
        EXPECT_TRUE(s->empty());
        EXPECT_TRUE(s->pixels.empty());
    }
    EXPECT_TRUE(race.courseSurface.empty());
    EXPECT_EQ(race.courseSurface.stampCount(), 0u);
    race.releaseResources();  // the shell's WM_DESTROY after a race ended
}

// The empty energy bar takes the health from 1 to -49 in the first frame, but the flyer is marked
// out in the next one, so checkEnd changes screens a frame later, as after the goal.
TEST_F(Frame, DeathAloneEndsTheRace) {
    useStripedCourse();
    passStartGate();
    race.localFlyer().health = 1;
    race.localFlyer().energy = 0;  // the empty bar costs 50 at this frame
    race.runFrame(window);
    EXPECT_EQ(race.checkEnd(window), SCREEN_RACE);
    race.runFrame(window);
    EXPECT_EQ(race.checkEnd(window), SCREEN_SOLO_ROOM);
    EXPECT_TRUE(race.backBuffer.empty());
}

struct ResultCase {
    int32_t rivalX;
    int32_t mode;
    bool win;
    int32_t screen;
};

class Result : public RaceTest, public ::testing::WithParamInterface<ResultCase> {};

constexpr Colour WIN = rgb(10, 200, 10);
constexpr Colour LOSE = rgb(200, 10, 10);

// Leaves the race as it stands when both flyers are out. The picture holds the win screen in its
// left 1000 columns and the lose screen in its right. The end mark of 4980 differs from ownOutX on
// purpose: a rival at 4999 is behind 5000 but ahead of 4980, so a result taken from the end mark
// would fail.
void prepareResult(int32_t rivalX, int32_t mode) {
    race.resultPicture = racetest::solid(2000, 600, LOSE);
    racetest::fill(race.resultPicture, 0, 0, 1000, 600, WIN);
    racetest::playAs(mode);
    race.rivalFlyer().setConnected(true);
    race.endMark = 4980;
    race.endMarkSet = true;
    race.ownOutX = 5000;
    race.rivalFlyer().positionX = rivalX;
    race.rivalFlyer().setReady(true);
    race.rivalLiftHeld = true;
    race.rivalBoosting = true;
    menuScreen.ownReady = true;
}

// The wait is passed as over, so a guest's win is decided too and does not stay pending. Two
// opposite corners show that the chosen half fills the window. The ready marks, the rival's held
// inputs and the surfaces are cleared by endTwoPlayerRace, not by showResult, so the calls must
// come in this order.
TEST_P(Result, WinOrLoseThenTheRoom) {
    const ResultCase& c = GetParam();
    prepareResult(c.rivalX, c.mode);
    const RaceOutcome outcome = race.decideResult(true);
    EXPECT_EQ(outcome, c.win ? RaceOutcome::Win : RaceOutcome::Lose);
    race.showResult(window, outcome);
    EXPECT_EQ(pixelAt(window, 0, 0), c.win ? WIN : LOSE);
    EXPECT_EQ(pixelAt(window, 999, 599), c.win ? WIN : LOSE);
    EXPECT_TRUE(menuScreen.ownReady) << "the marks stay while the picture does";
    EXPECT_EQ(race.endTwoPlayerRace(), c.screen);
    EXPECT_FALSE(menuScreen.ownReady);
    EXPECT_FALSE(race.rivalLiftHeld);
    EXPECT_FALSE(race.rivalBoosting);
    EXPECT_FALSE(race.rivalFlyer().isReady());
    EXPECT_TRUE(race.resultPicture.empty());
    EXPECT_TRUE(race.courseSurface.empty());
}

INSTANTIATE_TEST_SUITE_P(
    race, Result,
    // Out at the same place: the host's.
    ::testing::Values(ResultCase{4999, NET_MODE_HOST, true, SCREEN_HOST_ROOM},
                      ResultCase{5000, NET_MODE_HOST, true, SCREEN_HOST_ROOM},
                      ResultCase{5000, NET_MODE_GUEST, false, SCREEN_GUEST_ROOM},
                      ResultCase{5001, NET_MODE_HOST, false, SCREEN_HOST_ROOM},
                      ResultCase{7000, NET_MODE_GUEST, false, SCREEN_GUEST_ROOM},
                      ResultCase{-30, NET_MODE_GUEST, true, SCREEN_GUEST_ROOM}));

// A solo race never shows the result: its picture is read only when a result is shown.
TEST_F(Frame, ResultPictureIsReadWhenShown) {
    race.startRace(0);
    race.buildBuffers(window);
    EXPECT_TRUE(race.resultPicture.empty());
    // Shows that the files could be read at all; otherwise the empty result picture above would
    // prove nothing.
    EXPECT_FALSE(race.backgroundPicture.empty()) << "run in the run folder";
    const Surface shipped = loadPicture("./image/WinLose.bmp");
    ASSERT_EQ(shipped.width, 2000);
    prepareResult(100, NET_MODE_HOST);
    // prepareResult has put a painted picture in place. It is released so that showResult finds
    // none and has to read the file.
    race.resultPicture.release();
    race.showResult(window, RaceOutcome::Win);
    EXPECT_EQ(pixelAt(window, 0, 0), pixelAt(shipped, 0, 0));
    EXPECT_EQ(pixelAt(window, 999, 599), pixelAt(shipped, 999, 599));
    EXPECT_EQ(race.endTwoPlayerRace(), SCREEN_HOST_ROOM);
    EXPECT_TRUE(race.resultPicture.empty()) << "and let go with the race";
}

// What each side decides from what it has seen: its own goal, the peer's goal message (before
// or after its own), and the rival's place when its out message came.
TEST_F(Frame, ResultAgreement) {
    struct Case {
        const char* name;
        int32_t mode;
        bool ownGoal, peerGoalFirst, peerAtGoal;
        bool waitOver;
        RaceOutcome expected;
    };
    const Case cases[] = {
        {"host at the goal alone", NET_MODE_HOST, true, false, false, false, RaceOutcome::Win},
        {"guest at the goal, still listening", NET_MODE_GUEST, true, false, false, false,
         RaceOutcome::Pending},
        {"guest at the goal, nothing came", NET_MODE_GUEST, true, false, false, true,
         RaceOutcome::Win},
        {"goals crossed, host", NET_MODE_HOST, true, false, true, false, RaceOutcome::Win},
        {"goals crossed, guest", NET_MODE_GUEST, true, false, true, false, RaceOutcome::Lose},
        {"host's goal came first, guest", NET_MODE_GUEST, false, false, true, false,
         RaceOutcome::Lose},
        {"guest's goal came first, host", NET_MODE_HOST, false, false, true, false,
         RaceOutcome::Lose},
        {"the peer's goal came before this side's", NET_MODE_HOST, true, true, true, false,
         RaceOutcome::Lose},
    };
    // A host that reaches the goal wins at once, but a guest stays pending until the wait is over,
    // as the host's goal message may still be on its way. When the goals cross, the host wins; a
    // peer's goal that came before this side's own wins for the peer.
    for (const Case& c : cases) {
        racetest::playAs(c.mode);
        race.rivalFlyer().setConnected(true);
        race.ownGoal = c.ownGoal;
        race.peerGoalFirst = c.peerGoalFirst;
        race.peerAtGoal = c.peerAtGoal;
        // Positions that alone would say the opposite of a win by the goal.
        race.ownOutX = 1000;
        // The local flyer went out at 1000. Where a loss is expected the rival is put behind at 0,
        // otherwise ahead at 2000, so a result decided by place and not by the goal would come out
        // wrong.
        race.rivalFlyer().positionX = c.expected == RaceOutcome::Lose ? 0 : 2000;
        EXPECT_EQ(race.decideResult(c.waitOver), c.expected) << c.name;
    }
}

// The peer's flyer went out while this one raced on: the replica flies on past where it went out,
// but the result compares the place of its out message.
TEST_F(Frame, AFlyerOutByHealthIsComparedWhereItWentOut) {
    useStripedCourse();
    racetest::playAs(NET_MODE_HOST);
    race.rivalFlyer().setConnected(true);
    race.waitingForPeer = false;
    race.startPending = false;
    race.localFlyer().positionX = 500;
    race.rivalFlyer().positionX = 3000;
    race.cameraX = 2700;  // this flyer 200 ahead
    race.frameNo = 1;
    // The boost is needed for the distance checked below: at the plain 5 a frame, 60 frames would
    // carry the replica just 300 on, not past 500.
    race.rivalBoosting = true;
    race.runFrame(window);
    race.rivalFlyer().outOfRace = true;  // as the peer's out message does
    const int32_t outAt = race.rivalFlyer().positionX;
    for (int i = 0; i < 60; ++i) race.runFrame(window);
    ASSERT_GT(race.rivalFlyer().positionX, outAt + 500) << "the replica flies on";
    race.localFlyer().outOfRace = true;
    ASSERT_EQ(race.checkEnd(window), SCREEN_RESULT);
    ASSERT_GT(race.ownOutX, outAt) << "this flyer went out further on";
    // The flyer's place lies between the rival's place when it went out and where the replica is
    // now. Comparing with the replica would give a loss, so the win below proves which place is
    // used.
    ASSERT_LT(race.ownOutX, race.rivalFlyer().positionX);
    EXPECT_EQ(race.decideResult(true), RaceOutcome::Win);
}

// Takes the second number of statm, the resident pages, and counts 4 kilobytes to a page. Returns
// -1 when the file cannot be opened or read, which the test below takes as a reason to skip.
long residentKilobytes() {
#ifdef _WIN32
    return -1;  // Wine would hand a Windows program its own process's Linux figures
#endif
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    long pages = 0;
    long resident = -1;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(f);
    return resident < 0 ? -1 : resident * 4;
}

TEST_F(Frame, RepeatedStartsDoNotGrowMemory) {
    if (residentKilobytes() < 0) GTEST_SKIP() << "no /proc on this system";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: residency says nothing";
#endif
    // Does not release the race at its end, so the next startRace meets one that still holds its
    // buffers and must replace them without leaking.
    auto oneRace = [this] {
        race.startRace(0);
        race.buildBuffers(window);
        for (int i = 0; i < 3; ++i) race.runFrame(window);
    };
    // The flyers keep their pictures from race to race; the race gives back its own.
    oneRace();
    race.releaseResources();
    const long before = residentKilobytes();
    for (int i = 0; i < 3; ++i) oneRace();
    const long settled = residentKilobytes();
    for (int i = 0; i < 25; ++i) oneRace();
    EXPECT_LT(residentKilobytes() - settled, 20 * 1024);
    race.releaseResources();
    EXPECT_LT(residentKilobytes(), before + 4 * 1024) << "what a race holds is given back";
}

}  // namespace
