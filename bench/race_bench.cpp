// The race's two costly operations beside the memory traffic they cannot avoid, in one run:
// - one frame at mid-course with a crash mark, the read-out and an explosion on screen, and the
//   frames of a whole race flown on each course, against three plain copies of a 1000 x 600
//   frame (goal: at most 1.3 times);
// - a race start (startRace and buildBuffers) against filling two 30000 x 600 surfaces with one
//   value, the course surfaces the race once held (goal: at most 1.5 times);
// - the resident memory a whole solo race adds, against one such surface (72 MB);
// - the race's pictures decoded directly against stb_image;
// - the keyed copy and the blend at each vector level, on short and long rows;
// - the hash of a race picture, every tenth frame, in the first replays' form and in today's,
//   beside one plain copy of the picture.
// Run it in the run folder (or with TALVRIN_RUN_DIR set) so that the course and pictures load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "CoursePilot.h"
#include "platform/PixelRows.h"
#include "race/Colours.h"
#include "race/Race.h"
#include "race/RaceJournal.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace {

constexpr int MID_COURSE = 14000;
constexpr int COURSE_MAP = 2;

void prepareRace(Surface& window) {
    menuScreen.setChosenMap(COURSE_MAP);
    race.setNetMode(0);
    race.rivalFlyer().setConnected(false);
    race.startRace(0);
    race.buildBuffers(window);
    race.runFrame(window);  // the start gate
}

void BM_RaceFrame(benchmark::State& state) {
    Surface window;
    window.create(VIEW_WIDTH, VIEW_HEIGHT);
    prepareRace(window);
    Flyer& local = race.localFlyer();
    // A crash mark where the window shows it, and an explosion over it.
    copyKeyed(race.courseSurface, MID_COURSE + 620, 240, race.crashPicture.width,
              race.crashPicture.height, race.crashPicture, 0, 0, TILE_KEY);
    // The camera passes the frame's spot once, as in a race, so the pieces around it are kept.
    race.cameraX = MID_COURSE;
    race.runFrame(window);
    for (auto _ : state) {
        race.cameraX = MID_COURSE;
        race.frameNo = 1;
        race.explosionActive = true;
        race.explosionFrame = 4;
        race.explosionX = MID_COURSE + 600;
        race.explosionY = 220;
        local.positionX = 500;
        local.lift = 0;
        local.shielded = true;  // the same frame every time: no crash, no spin
        local.shieldTicks = 0;
        race.runFrame(window);
        benchmark::DoNotOptimize(window.pixels.data());
    }
    race.releaseResources();
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond);

// The frames a player flies: a whole race on each course, flown by the simulated player of the
// tests (it crashes now and then, picks up items, passes the goal or runs out of hearts), its
// button replayed frame by frame into a race shown in a 1000 x 600 window. The time is per
// frame, beside BM_CopyThreeFrames.
void BM_FlownRaceFrame(benchmark::State& state) {
    const int map = static_cast<int>(state.range(0));
    static std::map<int, std::vector<bool>> flown;
    std::vector<bool>& buttons = flown[map];
    if (buttons.empty()) {
        menuScreen.setChosenMap(map);
        race.setNetMode(0);
        race.rivalFlyer().setConnected(false);
        race.startRace(0);
        Surface small;
        small.create(1, 1);
        race.buildBuffers(small);
        const pilot::SafeTops safe(race);
        race.releaseResources();
        const pilot::Band band = pilot::searchBand(safe, false);
        pilot::Player player(band.xs, pilot::knownLine(band), 20261219u);
        buttons = pilot::flyRace(map, player).buttons;
    }
    Surface window;
    window.create(VIEW_WIDTH, VIEW_HEIGHT);
    size_t next = buttons.size();
    for (auto _ : state) {
        if (next >= buttons.size()) {
            state.PauseTiming();
            race.releaseResources();
            menuScreen.setChosenMap(map);
            race.setNetMode(0);
            race.rivalFlyer().setConnected(false);
            race.startRace(0);
            race.buildBuffers(window);
            race.runFrame(window);  // the start gate
            next = 0;
            state.ResumeTiming();
        }
        if (buttons[next++]) {
            race.beginLift();
        } else {
            race.endLift();
        }
        race.runFrame(window);
        benchmark::DoNotOptimize(window.pixels.data());
    }
    race.endLift();
    race.releaseResources();
    state.counters["race frames"] = static_cast<double>(buttons.size());
}
BENCHMARK(BM_FlownRaceFrame)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// What a frame must move at the least: the two course copies and the copy to the window.
void BM_CopyThreeFrames(benchmark::State& state) {
    const size_t n = static_cast<size_t>(VIEW_WIDTH) * VIEW_HEIGHT;
    std::vector<Colour> background(n, 1), course(n, 2), backBuffer(n, 3), window(n, 4);
    for (auto _ : state) {
        std::memcpy(backBuffer.data(), background.data(), n * sizeof(Colour));
        std::memcpy(backBuffer.data(), course.data(), n * sizeof(Colour));
        std::memcpy(window.data(), backBuffer.data(), n * sizeof(Colour));
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyThreeFrames)->Unit(benchmark::kMicrosecond);

void BM_RaceStart(benchmark::State& state) {
    Surface window;
    window.create(VIEW_WIDTH, VIEW_HEIGHT);
    menuScreen.setChosenMap(COURSE_MAP);
    for (auto _ : state) {
        race.startRace(0);
        race.buildBuffers(window);
        benchmark::DoNotOptimize(race.courseSurface.width);
    }
    race.releaseResources();
}
BENCHMARK(BM_RaceStart)->Unit(benchmark::kMillisecond);

// The two surfaces held, filled with one value.
void BM_FillTwoSurfaces(benchmark::State& state) {
    Surface a;
    Surface b;
    a.create(COURSE_LENGTH, COURSE_HEIGHT);
    b.create(COURSE_LENGTH, COURSE_HEIGHT);
    Colour value = 0;
    for (auto _ : state) {
        ++value;
        std::fill(a.pixels.begin(), a.pixels.end(), value);
        std::fill(b.pixels.begin(), b.pixels.end(), value);
        benchmark::DoNotOptimize(a.pixels.data());
        benchmark::DoNotOptimize(b.pixels.data());
    }
}
BENCHMARK(BM_FillTwoSurfaces)->Unit(benchmark::kMillisecond);

// The same with the memory taken from the system and given back, as every race start must.
void BM_CreateTwoSurfaces(benchmark::State& state) {
    Colour value = 0;
    for (auto _ : state) {
        Surface a;
        Surface b;
        a.create(COURSE_LENGTH, COURSE_HEIGHT, ++value);
        b.create(COURSE_LENGTH, COURSE_HEIGHT, value);
        benchmark::DoNotOptimize(a.pixels.data());
        benchmark::DoNotOptimize(b.pixels.data());
    }
}
BENCHMARK(BM_CreateTwoSurfaces)->Unit(benchmark::kMillisecond);

// The pictures of a race start, read into memory once, decoded by the direct decoder and by
// stb_image: the same pixels, the difference is the start's decoding time.
std::vector<std::vector<unsigned char>> racePictureFiles() {
    std::vector<std::vector<unsigned char>> files;
    for (const char* name : {"field2.bmp", "맵칩2.bmp", "충돌.bmp", "num.bmp", "num2.bmp",
                             "item.bmp", "life.bmp", "WinLose.bmp"}) {
        std::FILE* f = std::fopen((std::string("./image/") + name).c_str(), "rb");
        if (f == nullptr) continue;
        std::vector<unsigned char> bytes;
        unsigned char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        std::fclose(f);
        files.push_back(std::move(bytes));
    }
    return files;
}

template <bool Direct>
void BM_DecodePictures(benchmark::State& state) {
    const auto files = racePictureFiles();
    if (files.empty()) state.SkipWithError("no pictures: run in the run folder");
    for (auto _ : state) {
        for (const auto& bytes : files) {
            Surface picture;
            const bool ok = Direct ? decodeBitmapDirect(bytes.data(), bytes.size(), picture)
                                   : decodeBitmapGeneral(bytes.data(), bytes.size(), picture);
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(picture.pixels.data());
        }
    }
}
BENCHMARK(BM_DecodePictures<true>)->Name("BM_DecodeDirect")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePictures<false>)->Name("BM_DecodeStb")->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time so that the ratios can be printed after the run.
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
        std::printf("%-44s %6.2f x  (goal at most %.1f x: %s)\n", what, ratio, goal,
                    ratio <= goal ? "met" : "missed");
    }

private:
    std::map<std::string, double> times;  // seconds per iteration
};

long residentKilobytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    long pages = 0, resident = -1;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(f);
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A whole solo race on each map, flown with the button held now and then and boost on, from
// the start to the goal or to the end of its health; the most resident memory it added, before
// anything else of the benchmark has run.
void printRacePeakMemory() {
    Surface window;
    window.create(VIEW_WIDTH, VIEW_HEIGHT);
    const long before = residentKilobytes();
    long peak = before;
    int frames = 0;
    for (int map : {2, 3}) {
        menuScreen.setChosenMap(map);
        race.setNetMode(0);
        race.rivalFlyer().setConnected(false);
        race.startRace(0);
        race.buildBuffers(window);
        race.localFlyer().keyDown(VKEY_SPACE);
        for (int f = 0; f < 20000 && race.localFlyer().raceStatus() == SCREEN_RACE; ++f) {
            if (f % 40 == 0) race.beginLift();
            if (f % 40 == 25) race.endLift();
            race.runFrame(window);
            ++frames;
            if (f % 50 == 0) peak = std::max(peak, residentKilobytes());
        }
        peak = std::max(peak, residentKilobytes());
        race.releaseResources();
    }
    const double reference = double{COURSE_LENGTH} * COURSE_HEIGHT * 4 / 1024;
    std::printf(
        "race peak resident growth over %d frames:   %.1f MB (one course-size surface: "
        "%.1f MB; %.2f x)\n",
        frames, (peak - before) / 1024.0, reference / 1024, (peak - before) / reference);
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* runDir = std::getenv("TALVRIN_RUN_DIR")) std::filesystem::current_path(runDir);
    if (!std::filesystem::exists("./TileMap/TileMap2.txt")) {
        std::fprintf(stderr, "race_bench: run it in the run folder or set TALVRIN_RUN_DIR\n");
    }
    benchmark::Initialize(&argc, argv);
    printRacePeakMemory();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("race frame / three frame copies", "BM_RaceFrame", "BM_CopyThreeFrames",
                        1.3);
    reporter.printRatio("race start / filling the two surfaces", "BM_RaceStart",
                        "BM_FillTwoSurfaces", 1.5);
    reporter.printRatio("race start / making the two surfaces", "BM_RaceStart",
                        "BM_CreateTwoSurfaces", 1.5);
    reporter.printRatio("picture decoding: direct / stb_image", "BM_DecodeDirect", "BM_DecodeStb",
                        1.0);
    benchmark::Shutdown();
    return 0;
}

// The keyed copy and the blend at each level, on rows as short as the read-out's: a vector level
// slower than the one below it (as AVX2 was, when its tail ran SSE code with dirty upper halves)
// shows here.
void BM_PixelRows(benchmark::State& state) {
    const auto level = static_cast<PixelLevel>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const bool blend = state.range(2) != 0;
    if (!pixelLevelSupported(level)) {
        state.SkipWithError("level not supported here");
        return;
    }
    const PixelLevel saved = pixelLevel();
    setPixelLevel(level);
    constexpr int ROWS = 64;
    std::vector<Colour> d(static_cast<size_t>(width) * ROWS, rgb(10, 20, 30));
    std::vector<Colour> s(d.size());
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = i % 3 == 0 ? TILE_KEY : rgb(200, 100, int(i % 256));
    for (auto _ : state) {
        for (int y = 0; y < ROWS; ++y) {
            Colour* row = d.data() + static_cast<size_t>(y) * width;
            const Colour* from = s.data() + static_cast<size_t>(y) * width;
            if (blend) {
                blendRow(row, from, width, 150);
            } else {
                keyedRow(row, from, width, TILE_KEY);
            }
        }
        benchmark::DoNotOptimize(d.data());
    }
    state.SetItemsProcessed(state.iterations() * ROWS * width);
    setPixelLevel(saved);
}
BENCHMARK(BM_PixelRows)
    ->ArgNames({"level", "width", "blend"})
    ->ArgsProduct({{0, 1, 2}, {64, 290}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Arg 0: the serial hash of the first replays; 1: today's; 2: one copy of the picture, for scale.
void BM_PictureHash(benchmark::State& state) {
    Surface picture;
    picture.create(VIEW_WIDTH, VIEW_HEIGHT);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = rgb(int(i % 251), int(i % 7), int(i / 4096 % 256));
    Surface copy;
    copy.create(VIEW_WIDTH, VIEW_HEIGHT);
    for (auto _ : state) {
        if (state.range(0) == 2) {
            std::memcpy(copy.pixels.data(), picture.pixels.data(),
                        picture.pixels.size() * sizeof(Colour));
            benchmark::DoNotOptimize(copy.pixels.data());
            benchmark::ClobberMemory();
        } else {
            benchmark::DoNotOptimize(pictureHash(
                picture, state.range(0) == 0 ? PictureHashKind::Serial : PictureHashKind::Lanes));
        }
    }
}
BENCHMARK(BM_PictureHash)->ArgName("kind")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
