// Course map files of any content through the real reader, then painted onto a small course so
// that whatever tile numbers were read meet the source cell rule and the clipping.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "race/Race.h"
#include "shell/Globals.h"

namespace {

constexpr int FUZZ_MAP = 7;

void check(bool condition) {
    if (!condition) std::abort();
}

// The reader takes "./TileMap/TileMap%d.txt", so the fuzzer works in a folder of its own,
// removed when the run ends.
struct WorkFolder {
    WorkFolder()
        : path(std::filesystem::temp_directory_path() /
               ("talvrin-course-fuzz-" + std::to_string(std::random_device{}()))),
          previous(std::filesystem::current_path()) {
        std::filesystem::create_directories(path / "TileMap");
        std::filesystem::current_path(path);
    }
    ~WorkFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
    std::filesystem::path previous;
};

void enterWorkFolder() { static WorkFolder folder; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterWorkFolder();
    std::FILE* file = std::fopen("./TileMap/TileMap7.txt", "wb");
    if (file == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    menuScreen.setChosenMap(FUZZ_MAP);
    race.loadCourse();
    check(race.rowCount >= 0 && race.rowCount <= GRID_ROWS);
    check(race.lastColumn >= 0 && race.lastColumn < GRID_COLUMNS);
    check(race.columnCursor >= 0 && race.columnCursor <= GRID_COLUMNS);

    if (race.tileSheet.empty()) race.tileSheet.create(640, 640, 0x123456);
    Surface unused;
    race.paintBackground(unused);
    race.paintTiles(unused);
    // Composing the pieces of the course where the first and the last tiles of a repeat lie.
    for (int32_t repeat = 0; repeat < TILE_REPEATS; ++repeat) {
        const int32_t x = repeat * TILE_REPEAT;
        check(pixelAt(race.courseSurface, x, 0) != COLOUR_INVALID);
        const int32_t end = std::min(x + TILE_SIZE * race.lastColumn, COURSE_LENGTH - 1);
        check(pixelAt(race.courseSurface, end, COURSE_HEIGHT - 1) != COLOUR_INVALID);
    }
    return 0;
}
