// A solo race frame against a best run's ghost beside the same frame without one, in one run
// (goal: at most 1.1 times), and the size of the run a whole race records (goal: under 64 KB).
// Run it in the run folder (or with TALVRIN_RUN_DIR set) so that the course and pictures load.
// The frame is bound by memory traffic and a busy machine moves it by a tenth either way: run
//   ghost_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
// and read the ratio of the medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "race/BestRun.h"
#include "race/Race.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace {

constexpr int MID_COURSE = 14000;
constexpr int COURSE_MAP = 2;

std::filesystem::path benchFolder() {
    return std::filesystem::temp_directory_path() /
           ("talvrin-ghost-bench-" + std::to_string(std::rand()));
}

// A best run of the course that keeps its flyer at mid-course on the window.
void storeBestAtMidCourse() {
    BestRun run;
    run.map = COURSE_MAP;
    run.courseChecksum = courseChecksum(COURSE_MAP);
    run.craft = 1;
    run.frames = 6000;
    race.ghost.bestFilePath(COURSE_MAP, true);
    writeFileReplacing(race.ghost.bestFilePath(COURSE_MAP, true), encodeBestRun(run));
}

void prepareRace(Surface& window) {
    menuScreen.setChosenMap(COURSE_MAP);
    race.setNetMode(0);
    race.rivalFlyer().setConnected(false);
    race.startRace(0);
    race.buildBuffers(window);
    race.runFrame(window);  // the start gate
}

void frameAtMidCourse(Surface& window) {
    Flyer& local = race.localFlyer();
    race.cameraX = MID_COURSE;
    race.frameNo = 1;
    local.positionX = 500;
    local.lift = 0;
    local.shielded = true;  // the same frame every time: no crash, no spin
    local.shieldTicks = 0;
    Flyer& ghost = race.rivalFlyer();
    ghost.positionX = MID_COURSE + 300;  // ahead of the player, on the window
    ghost.lift = -100;
    race.runFrame(window);
}

void BM_FrameAlone(benchmark::State& state) {
    Surface window;
    window.create(VIEW_WIDTH, VIEW_HEIGHT);
    race.ghost.forgetBests();
    std::error_code ignored;
    std::filesystem::remove_all(race.ghost.bestFilePath(COURSE_MAP, false), ignored);
    prepareRace(window);
    if (race.ghost.replaying()) state.SkipWithError("a best run was left over");
    for (auto _ : state) {
        frameAtMidCourse(window);
        benchmark::DoNotOptimize(window.pixels.data());
    }
    race.releaseResources();
}
BENCHMARK(BM_FrameAlone)->Unit(benchmark::kMicrosecond);

void BM_FrameWithGhost(benchmark::State& state) {
    Surface window;
    window.create(VIEW_WIDTH, VIEW_HEIGHT);
    storeBestAtMidCourse();
    prepareRace(window);
    if (!race.ghost.replaying()) state.SkipWithError("no ghost");
    for (auto _ : state) {
        frameAtMidCourse(window);
        benchmark::DoNotOptimize(window.pixels.data());
    }
    race.releaseResources();
    std::error_code ignored;
    std::filesystem::remove(race.ghost.bestFilePath(COURSE_MAP, false), ignored);
}
BENCHMARK(BM_FrameWithGhost)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio(const char* what, const char* measured, const char* limit, double goal) {
        auto m = times.find(measured);
        auto l = times.find(limit);
        if (m == times.end() || l == times.end() || l->second <= 0) return;
        const double ratio = m->second / l->second;
        std::printf("%-44s %6.3f x  (goal at most %.1f x: %s)\n", what, ratio, goal,
                    ratio <= goal ? "met" : "missed");
    }

private:
    std::map<std::string, double> times;
};

// A whole race to the goal on an open course (no rock, no hazard: the map file of a folder of
// its own holds no tile), flown by a busy player: the button pressed and let go every 20 frames,
// boost now and then, both items used. What it records is what a finish stores.
void printWholeRunSize() {
    const std::filesystem::path here = std::filesystem::current_path();
    const std::filesystem::path open = benchFolder() / "open";
    std::error_code ignored;
    std::filesystem::create_directories(open / "TileMap");
    std::filesystem::create_directory_symlink(here / "image", open / "image", ignored);
    std::FILE* map = std::fopen((open / "TileMap" / "TileMap2.txt").string().c_str(), "w");
    if (map != nullptr) {
        std::fputs("0 200\n", map);
        std::fclose(map);
    }
    std::filesystem::current_path(open);
    Surface window;
    window.create(VIEW_WIDTH, VIEW_HEIGHT);
    prepareRace(window);
    int frames = 0;
    for (int f = 0; f < 20000 && race.localFlyer().raceStatus() == SCREEN_RACE; ++f) {
        if (f % 20 == 0) applyRaceInput(race, RaceInput::LiftDown, 0);
        if (f % 20 == 8) applyRaceInput(race, RaceInput::LiftUp, 0);
        if (f % 300 == 0) applyRaceInput(race, RaceInput::KeyDown, VKEY_SPACE);
        if (f % 300 == 100) applyRaceInput(race, RaceInput::KeyUp, VKEY_SPACE);
        if (f == 50 || f == 3000) applyRaceInput(race, RaceInput::UseItem, 0);
        race.runFrame(window);
        ++frames;
    }
    const BestRun& run = race.ghost.recorded();
    const size_t bytes = encodeBestRun(run).size();
    std::printf(
        "whole race recorded: %d frames, %zu messages, %zu bytes (%.1f KB; goal under 64 KB: "
        "%s)\n",
        frames, run.records.size(), bytes, bytes / 1024.0, bytes < 64 * 1024 ? "met" : "missed");
    race.releaseResources();
    std::filesystem::current_path(here);
    std::filesystem::remove_all(open.parent_path(), ignored);
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* runDir = std::getenv("TALVRIN_RUN_DIR")) std::filesystem::current_path(runDir);
    if (!std::filesystem::exists("./TileMap/TileMap2.txt")) {
        std::fprintf(stderr, "ghost_bench: run it in the run folder or set TALVRIN_RUN_DIR\n");
        return 1;
    }
    const std::filesystem::path bests = benchFolder();
    race.ghost.useFolder(bests.u8string());
    race.ghost.endPauseMs = 0;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("frame with a ghost / frame without", "BM_FrameWithGhost", "BM_FrameAlone",
                        1.1);
    printWholeRunSize();
    std::error_code ignored;
    std::filesystem::remove_all(bests, ignored);
    benchmark::Shutdown();
    return 0;
}
