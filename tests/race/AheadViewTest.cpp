// The next frame's course view composed on the worker between frames: the frame that starts
// from it shows what the frame composing its own view shows, whatever happened in between.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RaceFixtures.h"
#include "race/RaceJournal.h"

using racetest::RaceTest;

namespace {

using AheadView = RaceTest;

constexpr int32_t TEN_MINUTES_US = 600 * 1000 * 1000;

// What the game may do to a race between two of its frames.
struct Between {
    const char* what;
    std::function<void(Race&, Surface& window)> change;
};

void stampMark(Race& r, int32_t x, int32_t y) {
    r.settleAhead();
    copyKeyed(r.courseSurface, x, y, r.crashPicture.width, r.crashPicture.height, r.crashPicture, 0,
              0, TILE_KEY);
}

// Two races from one state fly the same frames on a course of the run folder, one composing
// each view ahead as the game does, the other composing it in the frame: every picture and
// every state hash must agree, with the changes of the table made between frames while the
// worker composes.
TEST_F(AheadView, FramesShowTheirOwnCameraAndCourse) {
    const Between cases[] = {
        {"nothing", [](Race&, Surface&) {}},
        {"a camera moved", [](Race& r, Surface&) { r.cameraX += 333; }},
        {"a camera past the course's end", [](Race& r, Surface&) { r.cameraX = 29400; }},
        {"a crash mark under the camera",
         [](Race& r, Surface&) { stampMark(r, r.cameraX + 300, 120); }},
        {"a crash mark out of view", [](Race& r, Surface&) { stampMark(r, r.cameraX + 5000, 0); }},
        {"buffers built again", [](Race& r, Surface& w) { r.buildBuffers(w); }},
        {"a second compose without a frame", [](Race& r, Surface&) { r.composeAhead(0); }},
        {"a copy of the race",
         [](Race& r, Surface&) {
             Race copy = r;
             r = copy;
         }},
    };
    for (int32_t map : {2, 3}) {
        for (const Between& c : cases) {
            // The other map's course only once: the view's composing is CourseView's to test.
            if (map == 3 && &c != &cases[0]) continue;
            menuScreen.setChosenMap(map);
            race.startRace(0);
            race.buildBuffers(window);
            ASSERT_FALSE(race.tileSheet.empty()) << "the run folder's course pictures";
            passStartGate();
            race.cameraX = 2300;
            Race inFrame = race;
            Surface inFrameWindow = window;
            for (int f = 0; f < 16; ++f) {
                const std::string at = std::string(c.what) + ", map " + std::to_string(map) +
                                       ", frame " + std::to_string(f);
                for (Race* r : {&race, &inFrame}) r->liftHeld = (f / 6) % 2 == 0;
                race.runFrame(window);
                inFrame.runFrame(inFrameWindow);
                ASSERT_EQ(raceStateHash(race), raceStateHash(inFrame)) << at;
                ASSERT_EQ(pictureHash(window), pictureHash(inFrameWindow)) << at;
                // Every other view's time comes long after its frame, which then composes it
                // itself.
                race.composeAhead(f % 2 == 0 ? 0 : TEN_MINUTES_US);
                if (f == 4 || f == 10) {
                    c.change(race, window);
                    c.change(inFrame, inFrameWindow);
                }
            }
            race.releaseResources();
        }
    }
}

// The worker did compose the view: the back buffer handed back by the frame (the window's
// pixels before it) holds the course once it has settled, before any frame ran.
TEST_F(AheadView, TheBackBufferHoldsTheNextViewOnceSettled) {
    passStartGate();
    race.runFrame(window);
    std::fill(race.backBuffer.pixels.begin(), race.backBuffer.pixels.end(), SENTINEL);
    race.composeAhead(0);
    race.settleAhead();
    const Colour* row = race.backBuffer.pixels.data() + 5 * VIEW_WIDTH;
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        ASSERT_EQ(row[x], pixelAt(race.courseSurface, race.cameraX + x, 5) == COURSE_KEY
                              ? race.backgroundAt(race.cameraX + x, 5)
                              : pixelAt(race.courseSurface, race.cameraX + x, 5))
            << "x " << x;
    }
    // A race that ends lets the worker finish first; nothing is composed after it.
    race.composeAhead(0);
    race.releaseResources();
    EXPECT_TRUE(race.backBuffer.empty());
    race.composeAhead(0);
    EXPECT_TRUE(race.backBuffer.empty());
}

}  // namespace
