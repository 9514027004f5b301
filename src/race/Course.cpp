#include <algorithm>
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

namespace {

// The picture laid copies times side by side from x 0, on a width x height surface whose
// uncovered part is black, as on a new surface. Built row by row, so that every pixel of the
// 72 MB is written once.
Surface repeatedAcross(const Surface& picture, int copies, int width, int height) {
    Surface s;
    s.width = width;
    s.height = height;
    s.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    const int64_t covered =
        picture.empty() ? 0 : std::min<int64_t>(int64_t{picture.width} * copies, width);
    for (int y = 0; y < height; ++y) {
        int64_t x = 0;
        if (y < picture.height) {
            const Colour* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
            while (x < covered) {
                const int64_t n = std::min<int64_t>(picture.width, covered - x);
                s.pixels.insert(s.pixels.end(), row, row + n);
                x += n;
            }
        }
        s.pixels.insert(s.pixels.end(), static_cast<size_t>(width - x), Colour{0});
    }
    return s;
}

}  // namespace

void Race::paintBackground(Surface&) {
    // The old surface goes before the new one is made.
    courseSurface.release();
    backgroundSurface.release();
    courseSurface =
        repeatedAcross(backgroundPicture, BACKGROUND_COPIES, COURSE_LENGTH, COURSE_HEIGHT);
    keyBlocks.assign(static_cast<size_t>(KEY_BLOCK_COLUMNS) * KEY_BLOCK_ROWS, KeyBlock::Unknown);
}

Colour Race::backgroundAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= COURSE_LENGTH || y >= COURSE_HEIGHT) return COLOUR_INVALID;
    const int64_t w = backgroundPicture.width;
    if (backgroundPicture.empty() || x >= w * BACKGROUND_COPIES || y >= backgroundPicture.height) {
        return rgb(0, 0, 0);
    }
    return pixelAt(backgroundPicture, static_cast<int>(x % w), y);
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

void Race::courseChanged(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (keyBlocks.empty() || w <= 0 || h <= 0) return;
    const int64_t left = std::max<int64_t>(x, 0) / KEY_BLOCK;
    const int64_t top = std::max<int64_t>(y, 0) / KEY_BLOCK;
    const int64_t right = std::min<int64_t>(int64_t{x} + w - 1, COURSE_LENGTH - 1) / KEY_BLOCK;
    const int64_t bottom = std::min<int64_t>(int64_t{y} + h - 1, COURSE_HEIGHT - 1) / KEY_BLOCK;
    for (int64_t row = top; row <= bottom; ++row) {
        for (int64_t column = left; column <= right; ++column) {
            keyBlocks[static_cast<size_t>(row * KEY_BLOCK_COLUMNS + column)] = KeyBlock::Unknown;
        }
    }
}

bool Race::blockKeyed(int32_t column, int32_t row) {
    KeyBlock& block = keyBlocks[static_cast<size_t>(row) * KEY_BLOCK_COLUMNS + column];
    if (block == KeyBlock::Unknown) {
        block = KeyBlock::Plain;
        const int x0 = column * KEY_BLOCK;
        const int x1 = std::min(x0 + KEY_BLOCK, COURSE_LENGTH);
        const int y1 = std::min((row + 1) * KEY_BLOCK, COURSE_HEIGHT);
        for (int y = row * KEY_BLOCK; y < y1 && block == KeyBlock::Plain; ++y) {
            const Colour* p = courseSurface.pixels.data() + static_cast<size_t>(y) * COURSE_LENGTH;
            if (std::find(p + x0, p + x1, COURSE_KEY) != p + x1) block = KeyBlock::Keyed;
        }
    }
    return block == KeyBlock::Keyed;
}

// The background, then the course with COURSE_KEY transparent, at the camera.
void Race::copyCourseView() {
    const bool whole = courseSurface.width == COURSE_LENGTH &&
                       courseSurface.height == COURSE_HEIGHT &&
                       keyBlocks.size() == static_cast<size_t>(KEY_BLOCK_COLUMNS) * KEY_BLOCK_ROWS;
    if (!whole || cameraX < 0 || cameraX > COURSE_LENGTH - VIEW_WIDTH) {
        copyBackgroundView(cameraX, cameraX + VIEW_WIDTH, 0, VIEW_HEIGHT);
        copyKeyed(backBuffer, 0, 0, VIEW_WIDTH, VIEW_HEIGHT, courseSurface, cameraX, 0, COURSE_KEY);
        return;
    }
    const int32_t first = cameraX / KEY_BLOCK;
    const int32_t last = (cameraX + VIEW_WIDTH - 1) / KEY_BLOCK;
    for (int32_t row = 0; row < KEY_BLOCK_ROWS; ++row) {
        const int y = row * KEY_BLOCK;
        const int h = std::min(KEY_BLOCK, COURSE_HEIGHT - y);
        // Runs of blocks alike, each run in one or two copies.
        int32_t column = first;
        while (column <= last) {
            const bool keyed = blockKeyed(column, row);
            int32_t end = column + 1;
            while (end <= last && blockKeyed(end, row) == keyed) ++end;
            const int x0 = std::max(column * KEY_BLOCK, cameraX);
            const int x1 = std::min(end * KEY_BLOCK, cameraX + VIEW_WIDTH);
            if (keyed) {
                copyBackgroundView(x0, x1, y, h);
                copyKeyed(backBuffer, x0 - cameraX, y, x1 - x0, h, courseSurface, x0, y,
                          COURSE_KEY);
            } else {
                copyRect(backBuffer, x0 - cameraX, y, x1 - x0, h, courseSurface, x0, y);
            }
            column = end;
        }
    }
}

// Course x from x0 to x1 (excluded) and rows y to y + h of the background, to the back buffer
// under the camera: what a copy from a surface of the 40 copies would give.
void Race::copyBackgroundView(int32_t x0, int32_t x1, int32_t y, int32_t h) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, COURSE_LENGTH);
    const int32_t y1 = std::min(y + h, COURSE_HEIGHT);
    y = std::max(y, 0);
    if (x0 >= x1 || y >= y1) return;
    const int32_t w = backgroundPicture.width;
    const int32_t pictureRows = std::clamp(backgroundPicture.height - y, 0, y1 - y);
    const int32_t covered =
        backgroundPicture.empty()
            ? 0
            : static_cast<int32_t>(std::min<int64_t>(int64_t{w} * BACKGROUND_COPIES, x1));
    for (int32_t x = x0; x < std::min(x1, covered);) {
        const int32_t inPicture = x % w;
        const int32_t n = std::min(w - inPicture, std::min(x1, covered) - x);
        copyRect(backBuffer, x - cameraX, y, n, pictureRows, backgroundPicture, inPicture, y);
        x += n;
    }
    // What the copies do not reach is the black of a new surface.
    if (pictureRows < y1 - y) {
        drawRectangle(backBuffer, x0 - cameraX, y + pictureRows, x1 - cameraX, y1, 0, 1, 0);
    }
    if (std::max(covered, x0) < x1) {
        drawRectangle(backBuffer, std::max(covered, x0) - cameraX, y, x1 - cameraX, y + pictureRows,
                      0, 1, 0);
    }
}
