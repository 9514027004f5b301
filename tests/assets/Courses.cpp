// The two courses, composed as the race paints them and flown with the flyer's own per-frame
// motion: both can be finished without a single crash, at normal speed and using the boost.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "AssetTestSupport.h"

using namespace assets;

namespace {

TEST(Courses, MapsAreRowsEndedBy200) {
    for (int map : {2, 3}) {
        SCOPED_TRACE(map);
        auto bytes = readBytes("./TileMap/TileMap" + std::to_string(map) + ".txt");
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        std::vector<std::string> tokens;
        for (std::string t; in >> t;) tokens.push_back(t);
        ASSERT_FALSE(tokens.empty());
        EXPECT_EQ(tokens.back(), "200");
        CourseMap m = readCourseMap(map);
        ASSERT_TRUE(m.readable);
        EXPECT_TRUE(m.onlyNumbers);
        ASSERT_EQ(m.rows.size(), 10u);
        for (auto& row : m.rows) {
            // every row is drawn across the whole course: 469 tiles reach x 30016
            EXPECT_EQ(row.size(), 470u);
            for (int v : row) {
                EXPECT_GE(v, 0);
                EXPECT_LT(v, 200);
            }
        }
        EXPECT_EQ(m.lastColumn, 469);
    }
    EXPECT_NE(readCourseMap(2).rows, readCourseMap(3).rows);
}

// Obstacles of a composed course, summed so that a flyer's whole test box is one look-up.
class Obstacles {
public:
    explicit Obstacles(const Surface& course) : width_(course.width - 29) {
        // window[x][y]: an obstacle somewhere in columns x..x+29 of row y
        prefix_.assign(static_cast<size_t>(width_) * 601, 0);
        std::vector<int> run(course.height);
        for (int x = 0; x < width_; ++x) {
            for (int y = 0; y < course.height; ++y) {
                if (x == 0) {
                    run[y] = 0;
                    for (int k = 0; k < 30; ++k)
                        run[y] += isObstacle(course.pixels[size_t(y) * course.width + k]);
                } else {
                    run[y] += isObstacle(course.pixels[size_t(y) * course.width + x + 29]) -
                              isObstacle(course.pixels[size_t(y) * course.width + x - 1]);
                }
                prefix_[size_t(x) * 601 + y + 1] =
                    static_cast<uint16_t>(prefix_[size_t(x) * 601 + y] + (run[y] > 0));
            }
        }
    }
    // The scan's box: course columns x..x+29, rows top+10..top+59; rows outside the picture read
    // as the invalid colour and never hit.
    bool hit(int x, int top) const {
        int y0 = std::max(0, top + 10), y1 = std::min(600, top + 60);
        if (y0 >= y1 || x < 0 || x >= width_) return false;
        return prefix_[size_t(x) * 601 + y1] != prefix_[size_t(x) * 601 + y0];
    }

private:
    int width_;
    std::vector<uint16_t> prefix_;
};

enum class Boost { NEVER, CHOICE, ALWAYS };

struct Flight {
    bool finished = false;
    int furthest = 0;  // course x of the test box's left edge, where the last flyer crashed
};

// Every height the flyer can be at, frame by frame: it falls 3 pixels a frame or, with the button
// held, climbs 2; below 0 it cannot climb, above 500 it must. It moves 5 (10 boosting) a frame
// across the window until x 500, and the camera follows from x 480 on. The race is won when the
// camera passes 29000.
Flight fly(const Obstacles& obstacles, Boost boost) {
    constexpr int TOPS = 530, OFFSET = 10;
    using Heights = std::bitset<TOPS>;
    std::map<long, Heights> layers;  // by progress: camera x, then window x
    auto key = [](int cam, int pos) { return static_cast<long>(cam) * 1024 + pos; };
    layers[key(0, 0)].set(100 + OFFSET);
    Flight f;
    while (!layers.empty()) {
        auto it = layers.begin();
        int cam = static_cast<int>(it->first / 1024), pos = static_cast<int>(it->first % 1024);
        Heights here = it->second;
        layers.erase(it);
        for (int b = 0; b < 2; ++b) {
            bool boosting = b == 1;
            if ((boost == Boost::NEVER && boosting) || (boost == Boost::ALWAYS && !boosting))
                continue;
            int step = boosting ? 10 : 5;
            int nextPos = pos < 500 ? pos + step : pos;
            int nextCam = cam + (nextPos > 480 ? step : 0);
            Heights* next = nullptr;
            for (int t = 0; t < TOPS; ++t) {
                if (!here[t]) continue;
                int top = t - OFFSET;
                if (obstacles.hit(cam + pos + 35, top)) continue;
                f.furthest = std::max(f.furthest, cam + pos + 35);
                if (nextCam > 29000) {
                    f.finished = true;
                    return f;
                }
                if (!next) next = &layers[key(nextCam, nextPos)];
                if (top <= 500) next->set(top + 3 + OFFSET);  // let go
                if (top >= 0) next->set(top - 2 + OFFSET);    // hold the button
            }
        }
    }
    return f;
}

class CourseFixture : public ::testing::Test {
protected:
    static const Course& course(int map) {
        static std::map<int, std::unique_ptr<Course>> cache;
        auto& c = cache[map];
        if (!c) c = std::make_unique<Course>(composeCourse(map));
        return *c;
    }
    static const Obstacles& obstacles(int map) {
        static std::map<int, std::unique_ptr<Obstacles>> cache;
        auto& o = cache[map];
        if (!o) o = std::make_unique<Obstacles>(course(map).course);
        return *o;
    }
};

TEST_F(CourseFixture, ItemBoxesStandInTheOpen) {
    // boxes at course x 1000 + 1500 k, y 200, bobbing down to 209; 50 by 50
    for (int map : {2, 3}) {
        SCOPED_TRACE(map);
        const Surface& bg = picture("field" + std::to_string(map) + ".bmp");
        const Surface& c = course(map).course;
        for (int k = 0; k < 20; ++k) {
            int covered = 0;
            for (int y = 200; y < 269; ++y)
                for (int x = 1000 + 1500 * k; x < 1050 + 1500 * k; ++x)
                    covered += pixelAt(c, x, y) != pixelAt(bg, x % 1000, y);
            EXPECT_EQ(covered, 0) << "box " << k;
        }
    }
}

TEST_F(CourseFixture, StartIsOpen) {
    for (int map : {2, 3}) {
        SCOPED_TRACE(map);
        const Surface& c = course(map).course;
        int blocked = 0;
        for (int y = 64; y < 576; ++y)
            for (int x = 0; x < 640; ++x) blocked += isObstacle(pixelAt(c, x, y));
        EXPECT_EQ(blocked, 0);
        // a player who does nothing at first falls for well over 600 pixels before touching
        // anything
        int top = 100, pos = 0;
        bool crashed = false;
        for (int frame = 0; frame < 120 && !crashed; ++frame) {
            crashed = obstacles(map).hit(pos + 35, top);
            top = top > 500 ? top - 2 : top + 3;
            pos += 5;
        }
        EXPECT_FALSE(crashed);
    }
}

TEST_F(CourseFixture, CoursesHaveWallsAndHazards) {
    for (int map : {2, 3}) {
        SCOPED_TRACE(map);
        const Surface& c = course(map).course;
        // the whole course: the first stretch of the sky course has no hazards yet
        int walls = 0, hazards = 0;
        for (int y = 64; y < 576; y += 2)
            for (int x = 0; x < COURSE_LENGTH; x += 2) {
                Colour p = pixelAt(c, x, y);
                walls += p == WALL_COLOUR;
                hazards += p == HAZARD_COLOUR;
            }
        EXPECT_GT(walls, 2000);
        EXPECT_GT(hazards, 1000);
    }
}

TEST_F(CourseFixture, BothCoursesCanBeFlownWithoutACrash) {
    for (int map : {2, 3}) {
        for (Boost boost : {Boost::NEVER, Boost::CHOICE}) {
            SCOPED_TRACE("map " + std::to_string(map) +
                         (boost == Boost::NEVER ? " at normal speed" : " with boost"));
            Flight f = fly(obstacles(map), boost);
            EXPECT_TRUE(f.finished) << "every flyer crashes by course x " << f.furthest;
        }
    }
}

TEST_F(CourseFixture, EasyCourseCanBeFlownWithTheBoostHeldAllTheWay) {
    Flight f = fly(obstacles(2), Boost::ALWAYS);
    EXPECT_TRUE(f.finished) << "every flyer crashes by course x " << f.furthest;
}

// The tallest opening a flyer's 30-pixel-wide test box finds at every eighth x of the course.
const std::vector<int>& openings(int map, const Surface& course) {
    static std::map<int, std::vector<int>> cache;
    std::vector<int>& out = cache[map];
    if (!out.empty()) return out;
    for (int x = 0; x + 30 <= COURSE_LENGTH; x += 8) {
        int best = 0, run = 0;
        for (int y = 0; y < 600; ++y) {
            bool free = true;
            for (int k = 0; k < 30 && free; ++k) free = !isObstacle(pixelAt(course, x + k, y));
            run = free ? run + 1 : 0;
            best = std::max(best, run);
        }
        out.push_back(best);
    }
    return out;
}

TEST_F(CourseFixture, EveryGapIsWideEnough) {
    // the test box is 50 high; no opening along the sky course is less than about three times
    // that, none of the cave course (two rows of rock between fire jets) less than 2.8 times
    for (auto [map, least] : {std::pair{2, 160}, std::pair{3, 140}}) {
        SCOPED_TRACE(map);
        const auto& o = openings(map, course(map).course);
        EXPECT_GE(*std::min_element(o.begin(), o.end()), least);
    }
}

TEST_F(CourseFixture, CaveCourseIsHarderThanSkyCourse) {
    // narrower openings on average, and more of the course is rock or fire
    auto mean = [&](int map) {
        const auto& o = openings(map, course(map).course);
        double sum = 0;
        for (int v : o) sum += v;
        return sum / o.size();
    };
    EXPECT_LT(mean(3), mean(2) * 0.9);
    auto hazards = [&](int map) {
        const Surface& c = course(map).course;
        long n = 0;
        for (int y = 64; y < 576; y += 2)
            for (int x = 0; x < COURSE_LENGTH; x += 2) n += pixelAt(c, x, y) == HAZARD_COLOUR;
        return n;
    };
    EXPECT_GT(hazards(3), hazards(2) * 3 / 2);
}

}  // namespace
