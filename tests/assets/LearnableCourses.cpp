// The two courses as a player meets them: the band of heights from which the goal can still be
// reached without a crash, at every frame of a race, and a simulated player that knows the
// course but sees its own height 200 ms late and presses the button up to 100 ms late. The
// course is the one the race composes; the player's runs are flown on a model of the race's
// frame that one run through the real Race pins down frame for frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "CoursePilot.h"

namespace {

using pilot::Band;
using pilot::SafeTops;

constexpr uint32_t SEED = 20261218;
constexpr int RUNS = 10;
constexpr int SECTION = TILE_REPEAT;

const SafeTops& safeTops(int map) {
    static std::map<int, std::unique_ptr<SafeTops>> cache;
    auto& s = cache[map];
    if (!s) {
        const int32_t saved = menuScreen.chosenMap();
        menuScreen.setChosenMap(map);
        race.setNetMode(0);
        race.rivalFlyer().setConnected(false);
        race.startRace(0);
        Surface window;
        window.create(1, 1);
        race.buildBuffers(window);
        s = std::make_unique<SafeTops>(race);
        race.releaseResources();
        menuScreen.setChosenMap(saved);
    }
    return *s;
}

const Band& band(int map, bool boost) {
    static std::map<std::pair<int, bool>, Band> cache;
    auto it = cache.find({map, boost});
    if (it == cache.end())
        it = cache.emplace(std::make_pair(map, boost), pilot::searchBand(safeTops(map), boost))
                 .first;
    return it->second;
}

struct Narrowest {
    int width = 1 << 20;
    int courseX = 0;
};

Narrowest narrowest(const Band& b, int fromX, int toX) {
    Narrowest n;
    for (size_t f = 0; f < b.open.size(); ++f) {
        if (b.xs[f] < fromX || b.xs[f] >= toX) continue;
        const int w = b.width(f);
        if (w < n.width) n = {w, b.xs[f]};
    }
    return n;
}

std::vector<pilot::Outcome> runs(int map) {
    static std::map<int, std::vector<pilot::Outcome>> cache;
    auto& out = cache[map];
    if (!out.empty()) return out;
    const Band& b = band(map, false);
    const std::vector<int> aim = pilot::knownLine(b);
    for (int run = 0; run < RUNS; ++run) {
        pilot::Player player(b.xs, aim, SEED + 97 * run);
        pilot::Model model(safeTops(map));
        out.push_back(model.fly(player));
    }
    return out;
}

struct Course {
    int map;
    int minimumBand;        // pixels, at normal speed, everywhere along the course
    int finishesOfTen;      // by the simulated player that knows the course
    bool boostLine;         // a crash-free line with the space bar held all the way
    int firstTimeFinishes;  // of ten, by the same player on its first flight
};

const Course COURSES[] = {{2, 60, 9, true, 5}, {3, 40, 5, false, 0}};

class LearnableCourse : public ::testing::TestWithParam<Course> {};

TEST_P(LearnableCourse, BandOfSafeHeightsIsWideEverywhere) {
    const Course c = GetParam();
    const Band& b = band(c.map, false);
    ASSERT_TRUE(b.finishes)
        << "no crash-free line at normal speed; every flyer crashes by course x "
        << b.xs[b.reachedFrame];
    const Narrowest n = narrowest(b, 0, COURSE_LENGTH);
    std::printf("map %d: narrowest band %d px at course x %d\n", c.map, n.width, n.courseX);
    EXPECT_GE(n.width, c.minimumBand) << "at course x " << n.courseX;
}

TEST_P(LearnableCourse, BoostHeldAllTheWay) {
    const Course c = GetParam();
    const Band& b = band(c.map, true);
    if (c.boostLine) {
        EXPECT_TRUE(b.finishes) << "with the space bar held every flyer crashes by course x "
                                << b.xs[b.reachedFrame];
    }
    std::printf("map %d: boost held, %s\n", c.map,
                b.finishes ? "a crash-free line" : "no crash-free line");
}

TEST_P(LearnableCourse, DifficultyRisesTowardsTheGoal) {
    // The first stretch is the easiest: its narrowest band is wider than the last stretch's.
    const Course c = GetParam();
    const Band& b = band(c.map, false);
    ASSERT_TRUE(b.finishes);
    const Narrowest first = narrowest(b, 0, SECTION),
                    last = narrowest(b, 3 * SECTION, COURSE_LENGTH);
    std::printf("map %d: narrowest band %d px in the first stretch, %d px in the last\n", c.map,
                first.width, last.width);
    EXPECT_GT(first.width, last.width);
}

TEST_P(LearnableCourse, NoStretchRepeatsAnother) {
    // The race lays a course map row every 7800 pixels, so a stretch shows again the obstacles of
    // the stretches before it; each adds obstacles of its own between them, at several places.
    const Course c = GetParam();
    const SafeTops& s = safeTops(c.map);
    pilot::Tops flown;  // the tops a flyer can have: from the top edge to the bottom limit
    for (int top = -FLYER_LIFT_STEP; top <= BOTTOM_LIMIT_Y + FALL_PER_FRAME; ++top)
        flown.set(pilot::topIndex(top));
    for (int k = 0; k + 1 < 4; ++k) {
        int places = 0;
        bool inPlace = false;
        for (int x = k * SECTION; x < (k + 1) * SECTION && x + SECTION < COURSE_LENGTH; x += 2) {
            const bool differ = (s.at(x) & flown) != (s.at(x + SECTION) & flown);
            places += differ && !inPlace;
            inPlace = differ;
        }
        std::printf("map %d: stretch %d differs from stretch %d at %d places\n", c.map, k + 1, k,
                    places);
        EXPECT_GE(places, 5) << "stretch " << k + 1;
    }
}

TEST_P(LearnableCourse, SimulatedPlayerWhoKnowsTheCourseFinishes) {
    const Course c = GetParam();
    ASSERT_TRUE(band(c.map, false).finishes);
    int finished = 0;
    for (const pilot::Outcome& o : runs(c.map)) {
        finished += o.finished;
        std::printf("map %d: %s, %d crashes, %d frames, course x %d\n", c.map,
                    o.finished ? "finished" : "out", o.crashes, o.frames, o.courseX);
    }
    std::printf("map %d: %d of %d runs finished\n", c.map, finished, RUNS);
    EXPECT_GE(finished, c.finishesOfTen);
}

TEST_P(LearnableCourse, FirstTimePlayerGetsPastTheFirstStretch) {
    // The same player on a course it has not flown: it plans only through what the window
    // shows ahead of it. The first stretch teaches the course: nobody is out before its end.
    // Where no finish is asked for, the runs stop there.
    const Course c = GetParam();
    const Band& b = band(c.map, false);
    const int untilX = c.firstTimeFinishes > 0 ? COURSE_LENGTH : SECTION + pilot::BOX_WIDTH;
    int finished = 0;
    for (int run = 0; run < RUNS; ++run) {
        pilot::Player player(b.xs, std::vector<int>(b.xs.size(), FLYER_BASE_Y), SEED + 97 * run);
        pilot::Model model(safeTops(c.map));
        const pilot::Outcome o = model.fly(player, &safeTops(c.map), untilX);
        finished += o.finished;
        std::printf("map %d, first time: %s, %d crashes, %.2f s, course x %d\n", c.map,
                    o.finished                                      ? "finished"
                    : untilX < COURSE_LENGTH && o.courseX > SECTION ? "past the first stretch"
                                                                    : "out",
                    o.crashes, o.frames / 100.0, o.courseX);
        EXPECT_GT(o.courseX, SECTION) << "run " << run;
    }
    if (untilX == COURSE_LENGTH)
        std::printf("map %d: %d of %d first-time runs finished\n", c.map, finished, RUNS);
    EXPECT_GE(finished, c.firstTimeFinishes);
}

TEST_P(LearnableCourse, PlayerFliesTheRealRaceAsTheModelDoes) {
    // The run with most crashes (the first on a tie) once more, through the game's own frames:
    // the same heights, the same crashes, the same end.
    const Course c = GetParam();
    const auto& all = runs(c.map);
    int pick = 0;
    for (int run = 1; run < RUNS; ++run)
        if (all[run].crashes > all[pick].crashes) pick = run;
    const pilot::Outcome& expected = all[pick];
    const Band& b = band(c.map, false);
    pilot::Player player(b.xs, pilot::knownLine(b), SEED + 97 * pick);
    const int32_t saved = menuScreen.chosenMap();
    const pilot::Outcome real = pilot::flyRace(c.map, player);
    menuScreen.setChosenMap(saved);
    EXPECT_EQ(real.finished, expected.finished);
    EXPECT_EQ(real.frames, expected.frames);
    EXPECT_EQ(real.crashFrames, expected.crashFrames);
    ASSERT_EQ(real.tops.size(), expected.tops.size());
    for (size_t f = 0; f < real.tops.size(); ++f) {
        ASSERT_EQ(real.tops[f], expected.tops[f]) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(courses, LearnableCourse, ::testing::ValuesIn(COURSES),
                         [](const ::testing::TestParamInfo<Course>& info) {
                             return "map" + std::to_string(info.param.map);
                         });

}  // namespace
