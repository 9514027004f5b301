// Whole frames of a scripted race, composed through the race's course (background, tiles and
// crash marks composed around the camera) and through the rules of a course held whole: one
// 30000 x 600 surface with the background copies, the tiles and the marks painted into it, and
// the background shown where it holds COURSE_KEY. Both must give the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "RaceFixtures.h"
#include "race/Colours.h"
#include "race/Race.h"
#include "shell/Globals.h"

namespace {

// The course held whole, painted as the race once did.
Surface wholeCourse(const Race& r) {
    Surface course;
    course.create(COURSE_LENGTH, COURSE_HEIGHT);
    const Surface& bg = r.backgroundPicture;
    for (int k = 0; k < BACKGROUND_COPIES && !bg.empty(); ++k) {
        copyRect(course, k * bg.width, 0, bg.width, bg.height, bg, 0, 0);
    }
    for (int32_t repeat = 0; repeat < TILE_REPEATS; ++repeat) {
        for (int32_t row = 0; row < r.rowCount; ++row) {
            for (int32_t column = 0; column < r.lastColumn; ++column) {
                const int32_t v = r.grid[row][column];
                if (v == 0) continue;
                const int64_t sx = v >= 10 && v % 10 == 0 ? 9 * 64 : int64_t{v % 10} * 64 - 64;
                const int64_t sy = int64_t{v / 10} * 64;
                if (sx + 64 <= 0 || sx >= r.tileSheet.width || sy + 64 <= 0 ||
                    sy >= r.tileSheet.height) {
                    continue;
                }
                copyKeyed(course, repeat * TILE_REPEAT + 64 * column, 64 * row, 64, 64, r.tileSheet,
                          static_cast<int>(sx), static_cast<int>(sy), TILE_KEY);
            }
        }
    }
    return course;
}

// What the frame shows of the whole course at a spot: the background under the key.
void showBackgroundUnderKey(const Race& r, const Surface& course, Surface& shown, int x0, int x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, COURSE_LENGTH);
    for (int y = 0; y < COURSE_HEIGHT; ++y) {
        for (int x = x0; x < x1; ++x) {
            const size_t i = static_cast<size_t>(y) * COURSE_LENGTH + x;
            shown.pixels[i] =
                course.pixels[i] == COURSE_KEY ? r.backgroundAt(x, y) : course.pixels[i];
        }
    }
}

class CourseView : public racetest::RaceTest, public ::testing::WithParamInterface<int32_t> {
protected:
    void startOn(int32_t map) {
        menuScreen.setChosenMap(map);
        race.startRace(0);
        race.buildBuffers(window);
        ASSERT_FALSE(race.tileSheet.empty()) << "the run folder's course pictures";
        ASSERT_GT(race.rowCount, 0);
        course = wholeCourse(race);
        shown = course;
        showBackgroundUnderKey(race, course, shown, 0, COURSE_LENGTH);
        showCourse();
        passStartGate();
    }

    // What a frame is about to do that stamps a crash mark.
    struct Due {
        bool rivalMark;
        bool wasSpinning;
        int32_t frameNo;
    };
    static Due dueOf(const Race& r) {
        const Flyer& rival = r.flyers[1];
        return {r.rivalCrashed && rival.crashSoundPending && rival.connected, r.flyers[0].spinning,
                r.frameNo};
    }

    // The crash marks that the frame stamped, painted into the whole course.
    void stampAsTheFrameDid(const Due& due, const Race& after) {
        const Flyer& rival = after.flyers[1];
        if (due.rivalMark) {
            stamp(rival.crashPicture, rival.positionX + rival.drawOffsetX - 20,
                  FALL_PER_FRAME * due.frameNo + 90 - rival.lift);
        }
        if (after.flyers[0].spinning && !due.wasSpinning && after.explosionActive) {
            stamp(after.crashPicture, after.explosionX, after.explosionY);
        }
    }

    void stamp(const Surface& mark, int x, int y) {
        copyKeyed(course, x, y, mark.width, mark.height, mark, 0, 0, TILE_KEY);
        showBackgroundUnderKey(race, course, shown, x, x + mark.width);
        showCourse();
        ++stamps;
    }

    // The whole course as the frame shows it, drawn onto a course of its own in one piece.
    void showCourse() {
        whole.release();
        whole.paintBackground(Surface(), COURSE_KEY);
        copyRect(whole, 0, 0, COURSE_LENGTH, COURSE_HEIGHT, shown, 0, 0);
    }

    CourseCanvas whole;
    Surface course;
    Surface shown;
    int stamps = 0;
};

TEST_P(CourseView, FramesMatchACourseHeldWhole) {
    startOn(GetParam());
    Flyer& local = race.localFlyer();
    Flyer& rival = race.rivalFlyer();
    rival.setConnected(true);  // no network mode: nothing is sent, the rival is drawn
    rival.crashPicture = race.crashPicture;

    // Stretches of the course from start to goal, each flown for a while with the rival beside
    // the local flyer and crashing now and then.
    const int32_t starts[] = {0, 2400, 7700, 9100, 15500, 15700, 21000, 23350, 26000, 28900};
    int compared = 0;
    for (int32_t start : starts) {
        race.cameraX = start;
        rival.positionX = start + 380;
        rival.lift = 0;
        for (int f = 0; f < 45; ++f) {
            // A wavy flight up and down the course, to meet walls and hazards.
            race.liftHeld = (race.frameNo / 40) % 2 == 0;
            local.boosting = f % 3 != 0;
            if (f == 5) race.rivalCrashed = true;

            Race other = race;
            const Due due = dueOf(race);
            race.runFrame(window);
            const Surface composed = window;

            // The same frame again from the same state, through the whole course.
            std::swap(race, other);
            race.courseSurface = whole;
            race.runFrame(window);
            for (int y = 0; y < VIEW_HEIGHT; ++y) {
                for (int x = 0; x < VIEW_WIDTH; ++x) {
                    const size_t i = static_cast<size_t>(y) * VIEW_WIDTH + x;
                    ASSERT_EQ(composed.pixels[i], window.pixels[i])
                        << "map " << GetParam() << ", camera " << other.cameraX << ", frame "
                        << due.frameNo << " at " << x << "," << y;
                }
            }
            std::swap(race, other);
            // Marks stamped in this frame show from the next frame on.
            stampAsTheFrameDid(due, race);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 450);
    EXPECT_GE(stamps, 4) << "crash marks of both flyers were on the course";
    EXPECT_GT(race.localFlyer().health, -1000);
}

INSTANTIATE_TEST_SUITE_P(BothMaps, CourseView, ::testing::Values(2, 3));

}  // namespace
