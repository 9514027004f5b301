#pragma once
// Small fixtures shared by the race tests: synthetic pictures, a striped course, a temporary
// working folder for course map files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "race/Colours.h"
#include "race/Race.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace racetest {

inline Surface solid(int w, int h, Colour colour) {
    Surface s;
    s.create(w, h, colour);
    return s;
}

inline void fill(Surface& s, int x, int y, int w, int h, Colour colour) {
    for (int yy = y; yy < y + h; ++yy) {
        for (int xx = x; xx < x + w; ++xx) {
            if (xx >= 0 && yy >= 0 && xx < s.width && yy < s.height) {
                s.pixels[static_cast<size_t>(yy) * s.width + xx] = colour;
            }
        }
    }
}

inline void put(Surface& s, int x, int y, Colour colour) { fill(s, x, y, 1, 1, colour); }

// The course holds no pixels of its own: a test paints it by drawing onto it.
inline void fill(CourseCanvas& course, int x, int y, int w, int h, Colour colour) {
    copyRect(course, x, y, w, h, solid(w, h, colour), 0, 0);
}

// A course colour for every x that is none of the colours the race tests or keys on
// (blue 10 rules out black, hazard, item yellow, magenta, white and the explosion key).
// The race's mode and the program's role, set together as entering a room sets them; the sends
// go by the role.
inline void playAs(int32_t mode) {
    race.setNetMode(mode);
    mainWindow.netRole = mode == NET_MODE_HOST    ? ROLE_HOST
                         : mode == NET_MODE_GUEST ? ROLE_GUEST
                                                  : ROLE_NONE;
}

inline Colour stripe(int x) { return rgb(x % 251, (x / 251) % 251, 10); }

inline void paintStripes(Surface& s) {
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x)
            s.pixels[static_cast<size_t>(y) * s.width + x] = stripe(x);
    }
}

inline void paintStripes(CourseCanvas& course) {
    Surface stripes;
    stripes.create(COURSE_LENGTH, COURSE_HEIGHT);
    paintStripes(stripes);
    copyRect(course, 0, 0, COURSE_LENGTH, COURSE_HEIGHT, stripes, 0, 0);
}

// Runs a test in an empty folder of its own (course maps are read from the working directory)
// and goes back to where it was.
class TempFolder {
public:
    TempFolder() {
        previous = std::filesystem::current_path();
        folder =
            std::filesystem::temp_directory_path() /
            ("talvrin-race-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(folder / "TileMap");
        std::filesystem::current_path(folder);
    }
    ~TempFolder() {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    void writeCourse(int map, const std::string& text) const {
        std::ofstream out(folder / "TileMap" / ("TileMap" + std::to_string(map) + ".txt"),
                          std::ios::binary);
        out << text;
    }

private:
    std::filesystem::path previous;
    std::filesystem::path folder;
};

// The global race, started on a map of the run folder with its surfaces built, and put back to
// a solo state afterwards so no test leaks a network mode or a connected rival into the next.
class RaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedMap = menuScreen.chosenMap();
        menuScreen.setChosenMap(2);
        playAs(0);
        race.rivalFlyer().setConnected(false);
        race.rivalFlyer().announcedCraft = 0;
        race.startRace(0);
        race.buildBuffers(window);
        window.create(VIEW_WIDTH, VIEW_HEIGHT, SENTINEL);
    }
    void TearDown() override {
        playAs(0);
        race.rivalFlyer().setConnected(false);
        race.resultPauseMs = RESULT_PAUSE_MS;
        race.releaseResources();
        menuScreen.setChosenMap(savedMap);
    }

    // Runs the start gate of a solo race, so the next frame is the race's frame 0.
    void passStartGate() { race.runFrame(window); }

    // The course replaced by stripes: nothing to crash into or pick up, and no COURSE_KEY, so
    // the frame shows the course alone.
    void useStripedCourse() { paintStripes(race.courseSurface); }

public:
    static constexpr Colour SENTINEL = rgb(12, 34, 56);

protected:
    Surface window;
    int32_t savedMap = 2;
};

}  // namespace racetest
