#include <cctype>
#include <cstdint>
#include <cstdio>

#include "race/Colours.h"
#include "race/Race.h"
#include "shell/Globals.h"

namespace {

// Reads integers as "%d" does, and notices the end of the file the same way: only when a read
// runs into it (a number that ends the file, or white space up to it).
class CourseReader {
public:
    explicit CourseReader(std::FILE* file) : file(file) {}

    bool atEnd() const { return endSeen; }

    // False at the end of the file or at anything that is not a number.
    bool next(int32_t& value) {
        int c = std::getc(file);
        while (c != EOF && std::isspace(c)) c = std::getc(file);
        if (c == EOF) {
            endSeen = true;
            return false;
        }
        bool negative = false;
        if (c == '+' || c == '-') {
            negative = c == '-';
            c = std::getc(file);
        }
        if (c == EOF) endSeen = true;
        if (c == EOF || !std::isdigit(c)) return false;
        int64_t magnitude = 0;
        while (c != EOF && std::isdigit(c)) {
            // Saturate: a number too large for a tile is no tile at all, but must not overflow.
            if (magnitude < INT32_MAX) magnitude = magnitude * 10 + (c - '0');
            c = std::getc(file);
        }
        if (c == EOF) {
            endSeen = true;
        } else {
            std::ungetc(c, file);
        }
        if (magnitude > INT32_MAX) magnitude = INT32_MAX;
        value = static_cast<int32_t>(negative ? -magnitude : magnitude);
        return true;
    }

private:
    std::FILE* file;
    bool endSeen = false;
};

}  // namespace

void Race::loadCourse() {
    // A smaller map must not show the tiles of a larger one read before it.
    grid = {};
    rowCount = 0;
    columnCursor = 0;
    lastColumn = 0;

    char path[64];
    std::snprintf(path, sizeof path, "./TileMap/TileMap%d.txt", menuScreen.chosenMap());
    std::FILE* file = std::fopen(path, "rt");
    if (file == nullptr) return;

    CourseReader reader(file);
    bool stopped = false;
    // Rows beyond the grid are ignored, like values beyond a row's width.
    while (!reader.atEnd() && !stopped && rowCount < GRID_ROWS) {
        columnCursor = 0;
        while (!reader.atEnd()) {
            int32_t value = 0;
            if (!reader.next(value)) {
                stopped = true;
                break;
            }
            if (value == ROW_END) break;
            if (columnCursor < GRID_COLUMNS) {
                grid[rowCount][columnCursor] = value;
                lastColumn = columnCursor;
                ++columnCursor;
            }
        }
        ++rowCount;
    }
    std::fclose(file);
}

void Race::paintBackground(Surface&) {
    courseSurface.create(COURSE_LENGTH, COURSE_HEIGHT);
    backgroundSurface.create(COURSE_LENGTH, COURSE_HEIGHT);
    const int w = backgroundPicture.width;
    const int h = backgroundPicture.height;
    if (backgroundPicture.empty()) return;
    for (int k = 0; k < BACKGROUND_COPIES; ++k) {
        copyRect(courseSurface, k * w, 0, w, h, backgroundPicture, 0, 0);
        copyRect(backgroundSurface, k * w, 0, w, h, backgroundPicture, 0, 0);
    }
}

void Race::paintTiles(Surface&) {
    for (int32_t repeat = 0; repeat < TILE_REPEATS; ++repeat) {
        const int32_t offset = repeat * TILE_REPEAT;
        for (int32_t r = 0; r < rowCount; ++r) {
            for (int32_t c = 0; c < lastColumn; ++c) {
                const int32_t v = grid[r][c];
                if (v == 0) continue;
                // Multiples of 10 sit in the last column of the sheet row below their tens.
                const int64_t sourceX = v >= 10 && v % 10 == 0
                                            ? int64_t{TILE_SHEET_LAST_COLUMN} * TILE_SIZE
                                            : int64_t{v % 10} * TILE_SIZE - TILE_SIZE;
                const int64_t sourceY = int64_t{v / 10} * TILE_SIZE;
                if (sourceX + TILE_SIZE <= 0 || sourceX >= tileSheet.width ||
                    sourceY + TILE_SIZE <= 0 || sourceY >= tileSheet.height) {
                    continue;
                }
                copyKeyed(courseSurface, offset + TILE_SIZE * c, TILE_SIZE * r, TILE_SIZE,
                          TILE_SIZE, tileSheet, static_cast<int>(sourceX),
                          static_cast<int>(sourceY), TILE_KEY);
            }
        }
    }
}
