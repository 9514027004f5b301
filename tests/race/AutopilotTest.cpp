/*
 * Flies whole solo races with a simulated player and expects the goal to be reached without a
 * crash. Before each frame in which the flyer is not stalled, the pilot reads the course pixels
 * ahead, searches the button presses that keep the flyer's box off walls and hazards, and hands
 * back the buttons for that one frame. The flight loop presses them, runs the frame and logs what
 * happened, then the pilot plans afresh. Course columns are cached between plans, so the cache has
 * to be dropped when a crash changes the course.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "RaceFixtures.h"
#include "shell/ScreenState.h"

namespace {

// Range of flyer tops the search covers, upper end excluded. A top is stored at index top -
// TOP_MIN, so 230 sits at 294.
constexpr int TOP_MIN = -64;
constexpr int TOP_MAX = 600;
constexpr int TOP_SPAN = TOP_MAX - TOP_MIN;
// The scanned box within the flyer's picture: with its top at 230, the box covers rows 240 to 289.
constexpr int BOX_LEFT = 30;
constexpr int BOX_WIDTH = 30;
constexpr int BOX_TOP = 10;
constexpr int BOX_HEIGHT = 50;
constexpr int MARGIN = 8;
constexpr int FRAME_LIMIT = 9000;

// Flies the local flyer with the left button and the space bar only. It sees what the collision
// scan will see: the course as the frame composes it (background, tiles and crash marks, item
// boxes on top), within the window ahead of the flyer, and plans a few seconds of button
// presses so that the scanned box never meets a wall or hazard pixel.
class Autopilot {
public:
    explicit Autopilot(Race& race) : race(race) {}

    struct Choice {
        bool lift = false;
        bool boost = false;
        bool found = false;
    };

    // Plans once with a boost and once without and keeps the cheaper; on equal cost the boost
    // stays. If neither finds a way, the result has both buttons up and found false.
    Choice decide() {
        Choice best;
        long bestCost = std::numeric_limits<long>::max();
        for (bool boost : {true, false}) {
            long cost = 0;
            bool lift = false;
            if (plan(boost, lift, cost) && (cost < bestCost || (cost == bestCost && boost))) {
                best = {lift, boost, true};
                bestCost = cost;
            }
        }
        return best;
    }

    // Needed after any change to the course surface, since cached columns are not read again.
    void forgetCourse() { columns.clear(); }

private:
    using Rows = std::bitset<COURSE_HEIGHT>;

    bool danger(Colour c) const { return c == race.wallColour || c == HAZARD_COLOUR; }

    // Wall and hazard rows of one course column, as composed into the frame.
    const Rows& column(int x) {
        auto found = columns.find(x);
        if (found != columns.end()) return found->second;
        Rows rows;
        for (int y = 0; y < COURSE_HEIGHT; ++y) {
            Colour c = pixelAt(race.courseSurface, x, y);
            // Key pixels are see-through, so what counts there is the background behind them.
            if (c == COURSE_KEY) c = race.backgroundAt(x, y);
            if (danger(c)) rows.set(y);
        }
        return columns.emplace(x, rows).first->second;
    }

    // Prefix counts of dangerous rows under a box whose left edge is at course x, for one frame
    // (the item boxes bob with slowTick).
    std::array<int, COURSE_HEIGHT + 1> boxRows(int x, int slowTick) {
        Rows rows;
        const Surface& item = race.itemBoxPicture;
        const int by = ITEM_BOX_Y + slowTick % 10;
        for (int c = std::max(0, x); c < x + BOX_WIDTH && c < COURSE_LENGTH; ++c) {
            // A copy, because the item box drawn in below moves from frame to frame and must not
            // get into the cached column.
            Rows col = column(c);
            // An item box is a plain copy: it hides what lies beneath it.
            const int k = (c - VIEW_WIDTH) / ITEM_BOX_SPACING;
            // Left edge of the item box this column may belong to: 3 columns into box 1, k is 1
            // and c - bx is 3. Columns before VIEW_WIDTH have no box, which the next test rules
            // out.
            const int bx = VIEW_WIDTH + ITEM_BOX_SPACING * k;
            if (c >= VIEW_WIDTH && k < ITEM_BOX_COUNT && c < bx + ITEM_BOX_SIZE) {
                for (int py = 0; py < ITEM_BOX_SIZE; ++py) {
                    const Colour p = pixelAt(item, c - bx, py);
                    // Setting false clears a wall row that the box covers. The bitset throws on a
                    // row outside the course, so the box must stay within its height.
                    if (p != COLOUR_INVALID) col.set(by + py, danger(p));
                }
            }
            rows |= col;
        }
        // prefix[y] counts the dangerous rows above y. With rows 3 and 4 dangerous, prefix[5] -
        // prefix[3] is 2.
        std::array<int, COURSE_HEIGHT + 1> prefix{};
        for (int y = 0; y < COURSE_HEIGHT; ++y) prefix[y + 1] = prefix[y] + (rows.test(y) ? 1 : 0);
        return prefix;
    }

    // Dangerous rows from "from" up to but not including "to"; rows outside the course count as
    // free.
    static int count(const std::array<int, COURSE_HEIGHT + 1>& prefix, int from, int to) {
        from = std::clamp(from, 0, COURSE_HEIGHT);
        to = std::clamp(to, 0, COURSE_HEIGHT);
        return from < to ? prefix[to] - prefix[from] : 0;
    }

    // Plans the frames ahead with the first frame boosted or not and the rest unboosted; true when
    // a safe path reaches the edge of what the window shows. lift is the first frame's button.
    bool plan(bool boostFirst, bool& lift, long& cost) {
        Flyer& local = race.localFlyer();
        std::vector<int> xs;
        int position = local.positionX;
        int camera = race.cameraX;
        const int visibleEnd = race.cameraX + VIEW_WIDTH;
        // Sideways movement does not depend on lift, so the box's x is worked out first for each
        // frame. It ends at what the window shows now, even though the camera moves on during the
        // plan.
        for (int k = 0; k < 120; ++k) {
            const int x = position + local.drawOffsetX + BOX_LEFT + camera;
            if (x + BOX_WIDTH > visibleEnd) break;
            xs.push_back(x);
            const int step = (k == 0 && boostFirst) ? BOOST_STEP : WALK_STEP;
            if (position < LOCAL_STOP_X) position += step;
            if (position > CAMERA_START_X) camera += step;
        }
        if (xs.size() < 2) return false;

        const int frames = static_cast<int>(xs.size());
        // best holds the lowest cost of being at each top in each frame, firstLift the first
        // frame's button on that cheapest path. Carrying the button along saves tracing the path
        // back.
        constexpr long UNREACHED = std::numeric_limits<long>::max();
        std::vector<std::vector<long>> best(frames, std::vector<long>(TOP_SPAN, UNREACHED));
        std::vector<std::vector<int8_t>> firstLift(frames, std::vector<int8_t>(TOP_SPAN, 0));
        const int top0 = local.baseY + FALL_PER_FRAME * race.frameNo - local.lift;
        if (top0 < TOP_MIN || top0 >= TOP_MAX) return false;
        best[0][top0 - TOP_MIN] = 0;

        for (int k = 0; k < frames; ++k) {
            // The slow tick moves on after each frame whose number divides by 5. From frame 3, k 0
            // to 2 add nothing and k 3, which is frame 6, adds 1.
            const auto prefix =
                boxRows(xs[k], race.slowTick + (race.frameNo + k + 4) / 5 - (race.frameNo + 4) / 5);
            for (int t = 0; t < TOP_SPAN; ++t) {
                if (best[k][t] == UNREACHED) continue;
                const int top = t + TOP_MIN;
                if (count(prefix, top + BOX_TOP, top + BOX_TOP + BOX_HEIGHT) > 0) {
                    // Cleared rather than just skipped, so that a blocked top in the last frame
                    // cannot be picked as the end of a path.
                    best[k][t] = UNREACHED;
                    continue;
                }
                // Closeness to walls and to the edges costs: it leaves room for what comes next.
                long here =
                    count(prefix, top + BOX_TOP - MARGIN, top + BOX_TOP + BOX_HEIGHT + MARGIN);
                // Whole-number division leaves tops from 171 to 289 free of charge; 290 costs 1
                // and 350 costs 2.
                here += std::abs(top - 230) / 60;
                const long total = best[k][t] + here;
                best[k][t] = total;
                if (k + 1 == frames) continue;
                for (bool held : {false, true}) {
                    bool climbs = held;
                    // The limits overrule the button: above the top edge the flyer falls even when
                    // held, below the bottom limit it climbs even when not.
                    if (top < 0) climbs = false;
                    if (top > BOTTOM_LIMIT_Y) climbs = true;
                    const int next = top + FALL_PER_FRAME - (climbs ? local.liftStep : 0);
                    if (next < TOP_MIN || next >= TOP_MAX) continue;
                    const int n = next - TOP_MIN;
                    if (total < best[k + 1][n]) {
                        best[k + 1][n] = total;
                        firstLift[k + 1][n] = k == 0 ? held : firstLift[k][t];
                    }
                }
            }
        }
        long bestCost = UNREACHED;
        for (int t = 0; t < TOP_SPAN; ++t) {
            if (best[frames - 1][t] < bestCost) {
                bestCost = best[frames - 1][t];
                lift = firstLift[frames - 1][t];
            }
        }
        cost = bestCost;
        return bestCost != UNREACHED;
    }

    Race& race;
    std::unordered_map<int, Rows> columns;
};

struct FlightLog {
    bool reachedGoal = false;
    bool died = false;
    int frames = 0;
    int crashes = 0;
    int boostedFrames = 0;
    int lowestHealth = START_HEALTH;
    // Course x of the first frame without a safe plan, or -1 if there was none.
    int stuckAt = -1;
};

FlightLog fly(int map) {
    FlightLog log;
    menuScreen.setChosenMap(map);
    racetest::playAs(0);
    race.rivalFlyer().setConnected(false);
    race.startRace(0);
    Surface window;
    window.create(VIEW_WIDTH, VIEW_HEIGHT);
    race.buildBuffers(window);
    race.runFrame(window);

    Autopilot pilot(race);
    Flyer& local = race.localFlyer();
    bool wasSpinning = false;
    for (; log.frames < FRAME_LIMIT; ++log.frames) {
        // While stalled, the buttons stay as they were last set.
        if (!local.isStalled()) {
            const Autopilot::Choice choice = pilot.decide();
            if (!choice.found && log.stuckAt < 0) log.stuckAt = race.cameraX + local.positionX;
            if (choice.lift != race.liftHeld) {
                if (choice.lift) {
                    race.beginLift();
                } else {
                    race.endLift();
                }
            }
            // Compared with the flyer's own state, not a remembered key, so the key is pressed
            // again if a boost has ended by itself.
            if (choice.boost != local.isBoosting()) {
                if (choice.boost) {
                    local.keyDown(VKEY_SPACE);
                } else {
                    local.keyUp(VKEY_SPACE);
                }
            }
        }
        if (local.isBoosting()) ++log.boostedFrames;
        race.runFrame(window);
        // Spinning lasts, so a crash is counted just on the frame where it begins.
        if (local.spinning && !wasSpinning) {
            ++log.crashes;
            pilot.forgetCourse();  // a crash mark is part of the course now
            std::printf("map %d: crash at course x %d, y %d\n", map, race.explosionX,
                        race.explosionY);
        }
        wasSpinning = local.spinning;
        // Tested before checkEnd, which answers with the same screen for a goal as for a death.
        if (race.cameraX > GOAL_CAMERA_X) {
            log.reachedGoal = true;
            break;
        }
        log.lowestHealth = std::min(log.lowestHealth, local.health);
        if (race.checkEnd(window) == SCREEN_SOLO_ROOM) {
            log.died = true;
            std::printf("map %d: died at course x %d\n", map, race.cameraX + local.positionX);
            break;
        }
    }
    race.endLift();
    local.keyUp(VKEY_SPACE);
    if (log.reachedGoal) {
        race.runFrame(window);
        EXPECT_EQ(race.checkEnd(window), SCREEN_SOLO_ROOM) << "the goal ends a solo race";
    }
    race.releaseResources();
    return log;
}

class Autopiloting : public ::testing::TestWithParam<int> {
protected:
    // The chosen map is shared with the other cases of the program, so it is put back afterwards.
    void SetUp() override { savedMap = menuScreen.chosenMap(); }
    void TearDown() override { menuScreen.setChosenMap(savedMap); }
    int32_t savedMap = 2;
};

TEST_P(Autopiloting, ReachesTheGoalAlive) {
    const int map = GetParam();
    const std::string course = "./TileMap/TileMap" + std::to_string(map) + ".txt";
    // The path is relative: the test has to run from the folder that holds TileMap.
    ASSERT_TRUE(std::filesystem::exists(course)) << course << " is missing";
    const FlightLog log = fly(map);
    std::printf("map %d: %d frames, %d boosted, %d crashes, lowest health %d\n", map, log.frames,
                log.boostedFrames, log.crashes, log.lowestHealth);
    EXPECT_TRUE(log.reachedGoal) << "map " << map << " after " << log.frames << " frames";
    EXPECT_FALSE(log.died);
    EXPECT_EQ(log.crashes, 0) << "a fair course can be flown without a crash";
    EXPECT_EQ(log.stuckAt, -1) << "no safe way found at course x " << log.stuckAt;
}

INSTANTIATE_TEST_SUITE_P(race, Autopiloting, ::testing::Values(2, 3));

}  // namespace
