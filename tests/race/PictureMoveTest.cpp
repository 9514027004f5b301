#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CoursePilot.h"
#include "RaceFixtures.h"
#include "platform/FileSystem.h"
#include "race/BestRun.h"
#include "race/RaceJournal.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace movecases {

using racetest::RaceTest;

enum class Company { Alone, Ghost, Rival };

struct Flight {
    int32_t map;
    Company company;
    const char* name;
};

// What one flown race showed: how many frames said how they moved, and what happened in it.
struct Seen {
    int frames = 0;
    int moved = 0;
    int crashes = 0;
    int items = 0;
    int explosions = 0;
    bool finished = false;
};

class PictureMove : public RaceTest {
protected:
    // Every pixel of the new picture is either in one of the places or the pixel of the picture
    // before at dx to its right. Answers the first pixels that are neither, if any.
    static std::string wrongPixel(const Surface& before, const Surface& now,
                                  const ::PictureMove& move) {
        for (const PixelRect& r : move.places) {
            if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > VIEW_WIDTH ||
                r.y + r.h > VIEW_HEIGHT) {
                return "a place outside the picture";
            }
        }
        std::vector<std::pair<int, int>> covered;
        for (int y = 0; y < VIEW_HEIGHT; ++y) {
            covered.clear();
            for (const PixelRect& r : move.places) {
                if (y >= r.y && y < r.y + r.h) covered.push_back({r.x, r.x + r.w});
            }
            std::sort(covered.begin(), covered.end());
            covered.push_back({VIEW_WIDTH, VIEW_WIDTH});
            const size_t row = static_cast<size_t>(y) * VIEW_WIDTH;
            int x = 0;
            for (const auto& [from, to] : covered) {
                if (x < from) {
                    if (from + move.dx > VIEW_WIDTH ||
                        std::memcmp(&now.pixels[row + x], &before.pixels[row + x + move.dx],
                                    static_cast<size_t>(from - x) * sizeof(Colour)) != 0) {
                        return "pixels " + std::to_string(x) + " to " + std::to_string(from) +
                               " of row " + std::to_string(y);
                    }
                }
                x = std::max(x, to);
            }
        }
        return "";
    }

    // A whole race flown by the simulated player with boost held, an item used now and then,
    // each frame's picture held against the one before it moved as the race says.
    Seen fly(const Flight& flight) {
        menuScreen.setChosenMap(flight.map);
        race.rivalFlyer().setConnected(flight.company == Company::Rival);
        race.startRace(0);
        race.buildBuffers(window);
        race.itemDraws.seed(4711);
        race.ghost.setShown(true);
        const pilot::SafeTops safe(race);
        const pilot::Band band = pilot::searchBand(safe, true);
        // A hasty player: it reacts late and presses imprecisely, so it crashes now and then.
        pilot::Player player(band.xs, pilot::knownLine(band), 20261219u,
                             pilot::PlayerStyle{30, 24, 24});
        race.runFrame(window);  // the start gate
        Flyer& local = race.localFlyer();
        Flyer& rival = race.rivalFlyer();
        applyRaceInput(race, RaceInput::KeyDown, VKEY_SPACE);
        Seen seen;
        std::vector<int> tops;
        bool wasSpinning = false;
        while (seen.frames < 8000) {
            tops.push_back(local.baseY + FALL_PER_FRAME * race.frameNo - local.lift);
            const int boxX = race.cameraX + local.positionX + FLYER_DRAW_OFFSET_X + pilot::BOX_LEFT;
            applyRaceInput(
                race,
                player.button(seen.frames, tops, boxX) ? RaceInput::LiftDown : RaceInput::LiftUp,
                0);
            if (seen.frames % 150 == 75) {
                seen.items += local.itemSlots[0] != 0;
                applyRaceInput(race, RaceInput::UseItem, 0);
            }
            if (flight.company == Company::Rival) {
                // The peer's flyer a little behind, bobbing, crashing now and then.
                rival.positionX = race.localCourseX() - 150 + seen.frames % 97;
                race.rivalLiftHeld = seen.frames % 60 < 25;
                race.rivalCrashed = seen.frames % 400 == 399;
            }
            race.runFrame(window);
            ++seen.frames;
            seen.explosions += race.explosionActive;
            seen.crashes += local.spinning && !wasSpinning;
            wasSpinning = local.spinning;
            const ::PictureMove& move = race.lastPictureMove();
            if (move.known) {
                ++seen.moved;
                // After the frame the back buffer holds the picture before it.
                const std::string wrong = wrongPixel(race.backBuffer, window, move);
                if (!wrong.empty()) {
                    ADD_FAILURE() << flight.name << ": frame " << race.frameNo - 1 << " moved by "
                                  << move.dx << ": " << wrong;
                    break;
                }
            }
            if (race.cameraX > GOAL_CAMERA_X) {
                seen.finished = true;
                break;
            }
            if (local.outOfRace || race.checkEnd(window) == SCREEN_SOLO_ROOM) break;
        }
        applyRaceInput(race, RaceInput::KeyUp, VKEY_SPACE);
        applyRaceInput(race, RaceInput::LiftUp, 0);
        race.rivalLiftHeld = false;
        race.rivalCrashed = false;
        std::printf("%s: %d frames, %d moved, %d crashes, %d items used, %s\n", flight.name,
                    seen.frames, seen.moved, seen.crashes, seen.items,
                    seen.finished ? "finished" : "out");
        return seen;
    }
};

TEST_F(PictureMove, EveryFrameOfWholeRacesIsTheLastPictureMovedButForThePlacesItNames) {
    // The ghost is the first race's run; the rival's frames stamp crash marks into the course.
    const Flight flights[] = {
        {2, Company::Alone, "map 2 alone"},
        {2, Company::Ghost, "map 2 with its ghost"},
        {3, Company::Rival, "map 3 with a rival"},
    };
    for (const Flight& flight : flights) {
        if (flight.company == Company::Ghost) {
            BestRun best = race.ghost.recorded();
            best.frames = 100000;
            best.map = flight.map;
            best.courseChecksum = courseChecksum(flight.map);
            ASSERT_TRUE(
                writeFileReplacing(race.ghost.bestFilePath(flight.map, true), encodeBestRun(best)));
        }
        const Seen seen = fly(flight);
        if (::testing::Test::HasFailure()) return;
        if (flight.company == Company::Ghost) {
            EXPECT_TRUE(race.ghost.replaying()) << flight.name;
        }
        // Nearly every frame of a race moves (not those after a crash mark): the present relies
        // on it.
        EXPECT_GT(seen.moved, seen.frames * 8 / 10) << flight.name;
        EXPECT_GT(seen.frames, 1500) << flight.name;
        EXPECT_GT(seen.crashes + seen.explosions, 0) << flight.name;
        race.releaseResources();
    }
    std::error_code ignored;
    std::filesystem::remove(race.ghost.bestFilePath(2, true), ignored);
}

TEST_F(PictureMove, UnusualFramesSayNothing) {
    passStartGate();
    race.runFrame(window);
    EXPECT_FALSE(race.lastPictureMove().known) << "the first frame";
    race.localFlyer().positionX = CAMERA_START_X + 20;
    race.runFrame(window);
    race.runFrame(window);
    ASSERT_TRUE(race.lastPictureMove().known);
    EXPECT_EQ(race.lastPictureMove().dx, WALK_STEP);

    race.cameraX -= 3 * WALK_STEP;  // a step back
    race.runFrame(window);
    EXPECT_FALSE(race.lastPictureMove().known) << "a step back";
    race.runFrame(window);
    EXPECT_TRUE(race.lastPictureMove().known);

    race.cameraX += VIEW_WIDTH;  // the whole view on
    race.runFrame(window);
    EXPECT_FALSE(race.lastPictureMove().known) << "a step of the whole view";
    race.runFrame(window);
    EXPECT_TRUE(race.lastPictureMove().known);

    racetest::fill(race.courseSurface, race.cameraX + 700, 300, 30, 30, rgb(1, 2, 3));
    race.runFrame(window);
    EXPECT_FALSE(race.lastPictureMove().known) << "a mark stamped into the course";
    race.runFrame(window);
    EXPECT_TRUE(race.lastPictureMove().known);

    race.localFlyer().stalled = true;
    race.runFrame(window);
    race.runFrame(window);
    EXPECT_FALSE(race.lastPictureMove().known) << "no step";
}

}  // namespace movecases
}  // namespace
