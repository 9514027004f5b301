#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/FileSystem.h"
#include "platform/PixelRows.h"
#include "race/BestRun.h"
#include "race/Colours.h"
#include "race/Race.h"

namespace {

// Reads integers as "%d" does, and notices the end of the file the same way: only when a read
// runs into it (a number that ends the file, or white space up to it).
class CourseReader {
public:
    explicit CourseReader(const std::string& text) : text(text) {}

    bool atEnd() const { return endSeen; }

    // False at the end of the file or at anything that is not a number.
    bool next(int32_t& value) {
        int c = getc();
        while (c != EOF && std::isspace(c)) c = getc();
        if (c == EOF) {
            endSeen = true;
            return false;
        }
        bool negative = false;
        if (c == '+' || c == '-') {
            negative = c == '-';
            c = getc();
        }
        if (c == EOF) endSeen = true;
        if (c == EOF || !std::isdigit(c)) return false;
        int64_t magnitude = 0;
        while (c != EOF && std::isdigit(c)) {
            // Saturate: a number too large for a tile is no tile at all, but must not overflow.
            if (magnitude < INT32_MAX) magnitude = magnitude * 10 + (c - '0');
            c = getc();
        }
        if (c == EOF) {
            endSeen = true;
        } else {
            ungetc();
        }
        if (magnitude > INT32_MAX) magnitude = INT32_MAX;
        value = static_cast<int32_t>(negative ? -magnitude : magnitude);
        return true;
    }

private:
    int getc() { return at < text.size() ? static_cast<unsigned char>(text[at++]) : EOF; }
    void ungetc() { --at; }

    const std::string& text;
    size_t at = 0;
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
    std::snprintf(path, sizeof path, "./TileMap/TileMap%d.txt", door.chosenMap(door.context));
    std::string text;
    if (readGameFile(path, COURSE_MAP_MAX_FILE_BYTES, text) != FileRead::Read) return;

    CourseReader reader(text);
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
    door.loaded(door.context, path);
}

void Race::paintBackground(Surface&) {
    courseSurface.paintBackground(backgroundPicture, COURSE_KEY);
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
    courseSurface.paintTiles(tileSheet, grid, rowCount, lastColumn, TILE_KEY);
}

// The background, then the course with COURSE_KEY transparent, at the camera. Most blocks of
// the course hold no COURSE_KEY pixel, and there the two copies come to one plain copy. The
// view goes row by row across the chunks: the whole picture is written in one sweep, which
// moves memory at nearly the speed of one plain copy, where a chunk's column at a time walks
// every row of the picture five times over.
void Race::copyCourseView(int32_t camera) {
    const int32_t x0 = std::max(camera, 0);
    const int32_t x1 =
        static_cast<int32_t>(std::min<int64_t>(int64_t{camera} + VIEW_WIDTH, COURSE_LENGTH));
    if (courseSurface.empty()) {
        copyBackgroundView(camera, camera + VIEW_WIDTH, 0, VIEW_HEIGHT, camera);
        return;
    }
    // Rows are written straight into the back buffer, which must hold the view's rows.
    if (backBuffer.width != VIEW_WIDTH || backBuffer.height < COURSE_HEIGHT ||
        backBuffer.pixels.size() < static_cast<size_t>(VIEW_WIDTH) * COURSE_HEIGHT) {
        return;
    }
    struct Run {
        const CourseCanvas::Chunk* chunk;
        int32_t from;  // in the chunk
        int32_t x;     // in the course
        int32_t n;
        int32_t at;  // in the view
        bool keyed;
    };
    // Chunks are composed as they are first asked for and stay put while the view is copied.
    std::array<const CourseCanvas::Chunk*, VIEW_WIDTH / CHUNK_WIDTH + 2> chunks{};
    size_t chunkCount = 0;
    for (int32_t chunkX = x0 - x0 % CHUNK_WIDTH; chunkX < x1 && chunkCount < chunks.size();
         chunkX += CHUNK_WIDTH) {
        chunks[chunkCount++] = &courseSurface.chunkAt(chunkX);
    }
    std::array<Run, (VIEW_WIDTH / CHUNK_WIDTH + 2) * 4> runs{};
    for (int32_t row = 0; row < KEY_BLOCK_ROWS; ++row) {
        size_t runCount = 0;
        for (size_t c = 0; c < chunkCount; ++c) {
            const CourseCanvas::Chunk& chunk = *chunks[c];
            const int32_t chunkX = chunk.index * CHUNK_WIDTH;
            // Runs of blocks alike, each run in one or two copies.
            int32_t block = 0;
            while (block < 4) {
                const bool keyed = chunk.keyed[row][block];
                int32_t end = block + 1;
                while (end < 4 && chunk.keyed[row][end] == keyed) ++end;
                const int bx0 = std::max(chunkX + block * KEY_BLOCK, x0);
                const int bx1 = std::min({chunkX + end * KEY_BLOCK, x1, chunkX + chunk.width});
                if (bx0 < bx1) {
                    runs[runCount++] =
                        Run{&chunk, bx0 - chunkX, bx0, bx1 - bx0, bx0 - camera, keyed};
                }
                block = end;
            }
        }
        const int y0 = row * KEY_BLOCK;
        const int y1 = std::min(y0 + KEY_BLOCK, COURSE_HEIGHT);
        for (size_t r = 0; r < runCount; ++r) {
            if (runs[r].keyed)
                copyBackgroundView(runs[r].x, runs[r].x + runs[r].n, y0, y1 - y0, camera);
        }
        for (int y = y0; y < y1; ++y) {
            Colour* to = backBuffer.pixels.data() + static_cast<size_t>(y) * VIEW_WIDTH;
            for (size_t r = 0; r < runCount; ++r) {
                const Run& run = runs[r];
                const Colour* from =
                    run.chunk->pixels + static_cast<size_t>(y) * run.chunk->width + run.from;
                if (run.keyed) {
                    keyedRow(to + run.at, from, run.n, COURSE_KEY);
                } else {
                    copyRow(to + run.at, from, run.n);
                }
            }
        }
    }
}

// Course x from x0 to x1 (excluded) and rows y to y + h of the background, to the back buffer
// under the camera: what a copy from a surface of the 40 copies would give.
void Race::copyBackgroundView(int32_t x0, int32_t x1, int32_t y, int32_t h, int32_t camera) {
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
        copyRect(backBuffer, x - camera, y, n, pictureRows, backgroundPicture, inPicture, y);
        x += n;
    }
    // What the copies do not reach is the black of a new surface.
    if (pictureRows < y1 - y) {
        drawRectangle(backBuffer, x0 - camera, y + pictureRows, x1 - camera, y1, 0, 1, 0);
    }
    if (std::max(covered, x0) < x1) {
        drawRectangle(backBuffer, std::max(covered, x0) - camera, y, x1 - camera, y + pictureRows,
                      0, 1, 0);
    }
}
