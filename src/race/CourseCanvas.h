#pragma once
// The course as the race sees it, 30000 x 600 pixels, without holding them: the background, the
// tile passes and the stamps (crash marks) drawn onto it are kept as a list, and the pixels of
// the columns around the camera are composed from it into a few chunks on demand. A pixel comes
// out exactly as on a surface painted with the same operations in the same order.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Surface.h"
#include "protocol/GameTables.h"

constexpr int32_t COURSE_HEIGHT = 600;
constexpr int32_t GRID_ROWS = 19;
constexpr int32_t GRID_COLUMNS = 1000;
constexpr int32_t TILE_SIZE = 64;
constexpr int32_t TILE_REPEAT = 7800;
constexpr int32_t TILE_REPEATS = 4;
constexpr int32_t TILE_SHEET_LAST_COLUMN = 9;
constexpr int32_t BACKGROUND_COPIES = 40;
constexpr int32_t KEY_BLOCK = 64;
constexpr int32_t CHUNK_WIDTH = 4 * KEY_BLOCK;
constexpr int32_t CHUNK_COUNT = (COURSE_LENGTH + CHUNK_WIDTH - 1) / CHUNK_WIDTH;
constexpr int32_t KEY_BLOCK_ROWS = (COURSE_HEIGHT + KEY_BLOCK - 1) / KEY_BLOCK;
// A view of 1000 pixels touches at most five chunks; two more keep a pan from rebuilding.
constexpr size_t CHUNKS_KEPT = 8;

using TileGrid = std::array<std::array<int32_t, GRID_COLUMNS>, GRID_ROWS>;

class CourseCanvas {
public:
    // One composed piece of the course: width (CHUNK_WIDTH, fewer at the end) columns of all
    // COURSE_HEIGHT rows, row after row, and for each 64 x 64 block whether it holds the key
    // colour the frame looks through.
    struct Chunk {
        int32_t index = -1;
        uint64_t lastUse = 0;
        const Colour* pixels = nullptr;
        int32_t width = 0;
        std::array<std::array<bool, 4>, KEY_BLOCK_ROWS> keyed{};
    };

    CourseCanvas() = default;
    // A copy holds the same course; its chunks are composed again as they are asked for, since
    // a chunk points into the store of the canvas that composed it.
    CourseCanvas(const CourseCanvas& other);
    CourseCanvas& operator=(const CourseCanvas& other);

    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }

    // A course of the background laid copies times from x 0, black where the copies end.
    void paintBackground(const Surface& background, Colour viewKey);
    // The tiles of the grid, each copied with the key left transparent, repeat after repeat.
    void paintTiles(const Surface& sheet, const TileGrid& grid, int32_t rows, int32_t lastColumn,
                    Colour key);
    // A picture drawn onto the course, with the key transparent unless keyed is false.
    void stamp(int dx, int dy, int w, int h, const Surface& src, int sx, int sy, bool keyed,
               Colour key);
    void release();

    Colour pixel(int x, int y);
    // The chunk holding course x, composed if it is not kept. It stays at its address until a
    // stamp over it, or until CHUNKS_KEPT other chunks were asked for since.
    const Chunk& chunkAt(int32_t x);
    size_t stampCount() const;
    // Moves on with every change of what the course shows (a paint, a stamp, a release, an
    // assignment); composing chunks leaves it.
    uint64_t changes() const { return changeCount; }

private:
    struct Tiles {
        Surface sheet;
        TileGrid grid{};
        int32_t rows = 0;
        int32_t lastColumn = 0;
        Colour key = 0;
    };
    struct Layer {
        std::shared_ptr<const Tiles> tiles;  // a tile pass, or else a stamp:
        std::shared_ptr<const Surface> picture;
        int dx = 0, dy = 0, w = 0, h = 0, sx = 0, sy = 0;
        bool keyed = false;
        Colour key = 0;
    };

    void compose(Chunk& chunk, int32_t index);
    void forget(int64_t x0, int64_t x1);
    std::shared_ptr<const Surface> share(const Surface& src);

    Surface background;
    Colour viewKey = 0;
    std::vector<Layer> layers;
    std::vector<Chunk> chunks;
    // The kept chunks' pixels in one block (on large pages where the system has them: every
    // frame copies most of it), each chunk composed in the scratch surface first.
    Pixels store;
    Surface scratch;
    uint64_t useClock = 0;
    uint64_t changeCount = 0;
};

// The surface operations that draw onto a course, and its pixel read (COLOUR_INVALID outside).
void copyRect(CourseCanvas& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy);
void copyKeyed(CourseCanvas& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
               Colour key);
Colour pixelAt(CourseCanvas& course, int x, int y);
