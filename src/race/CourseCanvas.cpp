/*
 * Painting only appends to an ordered list of layers over one background; pixels are worked out
 * when pixel() or chunkAt() asks for a column, by replaying the list into a chunk 256 pixels wide.
 * paintBackground() has to come first, because paintTiles() and stamp() do nothing on an empty
 * canvas. Each new layer makes forget() invalidate the chunks it overlaps, so they are composed
 * again with it. Chunks point into the store, so the two must be dropped together.
 */
#include "race/CourseCanvas.h"

#include <algorithm>

namespace {

// Where a tile value lies on the sheet; false when no pixel of it does.
bool tileSource(int32_t v, const Surface& sheet, int& sourceX, int& sourceY) {
    // Multiples of 10 sit in the last column of the sheet row below their tens.
    const int64_t x = v >= 10 && v % 10 == 0 ? int64_t{TILE_SHEET_LAST_COLUMN} * TILE_SIZE
                                             : int64_t{v % 10} * TILE_SIZE - TILE_SIZE;
    // Value 10 gives x 576, y 64 and value 11 gives x 0, y 64. Zero and negative values give an x
    // of -64 or less, so the test below rejects them.
    const int64_t y = int64_t{v / 10} * TILE_SIZE;
    if (x + TILE_SIZE <= 0 || x >= sheet.width || y + TILE_SIZE <= 0 || y >= sheet.height) {
        return false;
    }
    sourceX = static_cast<int>(x);
    sourceY = static_cast<int>(y);
    return true;
}

}  // namespace

// Layers share their pictures and tile passes with the source, which works because they are held
// as const. The change count starts at 0 again.
CourseCanvas::CourseCanvas(const CourseCanvas& other)
    : width(other.width),
      height(other.height),
      background(other.background),
      viewKey(other.viewKey),
      layers(other.layers) {}

CourseCanvas& CourseCanvas::operator=(const CourseCanvas& other) {
    // Without this test release() would empty the very canvas being copied from.
    if (this != &other) {
        release();
        ++changeCount;
        width = other.width;
        height = other.height;
        background = other.background;
        viewKey = other.viewKey;
        layers = other.layers;
    }
    return *this;
}

void CourseCanvas::paintBackground(const Surface& picture, Colour key) {
    release();
    width = COURSE_LENGTH;
    height = COURSE_HEIGHT;
    background = picture;
    viewKey = key;
    ++changeCount;
}

void CourseCanvas::paintTiles(const Surface& sheet, const TileGrid& grid, int32_t rows,
                              int32_t lastColumn, Colour key) {
    if (empty()) return;
    auto tiles = std::make_shared<Tiles>();
    tiles->sheet = sheet;
    tiles->grid = grid;
    // compose() indexes the grid with these limits unchecked, so they are held to its 19 rows and
    // 1000 columns; lastColumn is exclusive.
    tiles->rows = std::clamp(rows, 0, GRID_ROWS);
    tiles->lastColumn = std::clamp(lastColumn, 0, GRID_COLUMNS);
    tiles->key = key;
    Layer layer;
    layer.tiles = std::move(tiles);
    layers.push_back(std::move(layer));
    forget(0, COURSE_LENGTH);
    ++changeCount;
}

// Tile passes count towards the eight layers searched. A picture last stamped further back is
// simply copied again.
std::shared_ptr<const Surface> CourseCanvas::share(const Surface& src) {
    // The same crash mark is stamped again and again: its pixels are kept once.
    for (auto it = layers.rbegin(); it != layers.rend() && it - layers.rbegin() < 8; ++it) {
        const std::shared_ptr<const Surface>& p = it->picture;
        if (p && p->width == src.width && p->height == src.height && p->pixels == src.pixels) {
            return p;
        }
    }
    return std::make_shared<const Surface>(src);
}

void CourseCanvas::stamp(int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
                         bool keyed, Colour key) {
    if (empty() || src.empty() || w <= 0 || h <= 0 ||
        src.pixels.size() < static_cast<size_t>(src.width) * static_cast<size_t>(src.height)) {
        return;
    }
    // Only the part inside both the course and the picture is kept, so that composing a chunk
    // later clips the same way a copy onto the whole course would.
    int64_t x = dx, y = dy, fromX = sx, fromY = sy, cw = w, ch = h;
    // The larger overhang on the left moves both origins together: dx -10, sx 0, w 50 becomes x 0,
    // fromX 10, cw 40. In 64 bits the negation cannot overflow.
    const int64_t shiftX = std::max<int64_t>({0, -x, -fromX});
    const int64_t shiftY = std::max<int64_t>({0, -y, -fromY});
    x += shiftX, fromX += shiftX, cw -= shiftX;
    y += shiftY, fromY += shiftY, ch -= shiftY;
    // Both origins are at least 0 by now, so only the right and bottom ends are left to cut.
    cw = std::min<int64_t>({cw, COURSE_LENGTH - x, src.width - fromX});
    ch = std::min<int64_t>({ch, COURSE_HEIGHT - y, src.height - fromY});
    if (cw <= 0 || ch <= 0) return;
    Layer layer;
    layer.picture = share(src);
    layer.dx = static_cast<int>(x);
    layer.dy = static_cast<int>(y);
    layer.w = static_cast<int>(cw);
    layer.h = static_cast<int>(ch);
    layer.sx = static_cast<int>(fromX);
    layer.sy = static_cast<int>(fromY);
    layer.keyed = keyed;
    layer.key = key;
    layers.push_back(std::move(layer));
    forget(x, x + cw);
    ++changeCount;
}

void CourseCanvas::release() {
    width = 0;
    height = 0;
    background.release();
    layers.clear();
    layers.shrink_to_fit();
    chunks.clear();
    chunks.shrink_to_fit();
    Pixels().swap(store);
    scratch.release();
    ++changeCount;
}

size_t CourseCanvas::stampCount() const {
    return static_cast<size_t>(std::count_if(layers.begin(), layers.end(),
                                             [](const Layer& l) { return l.picture != nullptr; }));
}

void CourseCanvas::forget(int64_t x0, int64_t x1) {
    for (Chunk& chunk : chunks) {
        const int64_t left = int64_t{chunk.index} * CHUNK_WIDTH;
        // The range is half-open: 250 to 260 hits chunks 0 and 1. The entry stays in the list with
        // index -1, since its position decides its slot in the store.
        if (chunk.index >= 0 && left < x1 && left + CHUNK_WIDTH > x0) chunk.index = -1;
    }
}

Colour pixelAt(CourseCanvas& course, int x, int y) { return course.pixel(x, y); }

Colour CourseCanvas::pixel(int x, int y) {
    if (empty() || x < 0 || y < 0 || x >= COURSE_LENGTH || y >= COURSE_HEIGHT) {
        return COLOUR_INVALID;
    }
    const Chunk& chunk = chunkAt(x);
    // The row stride is the chunk's own width, not CHUNK_WIDTH: the last chunk starts at 29952 and
    // is only 48 wide.
    return chunk.pixels[static_cast<size_t>(y) * chunk.width + (x - chunk.index * CHUNK_WIDTH)];
}

// A hit only refreshes lastUse. On a miss a new entry is added while fewer than CHUNKS_KEPT exist;
// after that an invalidated chunk is overwritten first, or else the one unused longest. An x
// outside the course gives the chunk at the nearer end.
const CourseCanvas::Chunk& CourseCanvas::chunkAt(int32_t x) {
    const int32_t index = std::clamp(x, 0, COURSE_LENGTH - 1) / CHUNK_WIDTH;
    ++useClock;
    Chunk* reuse = nullptr;
    for (Chunk& chunk : chunks) {
        if (chunk.index == index) {
            chunk.lastUse = useClock;
            return chunk;
        }
        if (reuse == nullptr || chunk.index < 0 ||
            (reuse->index >= 0 && chunk.lastUse < reuse->lastUse)) {
            reuse = &chunk;
        }
    }
    if (chunks.size() < CHUNKS_KEPT) {
        // The chunks of a view are held by address while the view is copied.
        chunks.reserve(CHUNKS_KEPT);
        chunks.emplace_back();
        reuse = &chunks.back();
    }
    compose(*reuse, index);
    reuse->lastUse = useClock;
    return *reuse;
}

void CourseCanvas::compose(Chunk& chunk, int32_t index) {
    const int32_t x0 = index * CHUNK_WIDTH;
    const int32_t x1 = std::min(x0 + CHUNK_WIDTH, COURSE_LENGTH);
    Surface& s = scratch;
    s.create(x1 - x0, COURSE_HEIGHT);
    chunk.index = index;

    // The background copies from x 0; the new surface's black where they do not reach.
    if (!background.empty()) {
        const int32_t w = background.width;
        const int64_t covered = std::min<int64_t>(int64_t{w} * BACKGROUND_COPIES, x1);
        // Each pass copies up to the picture's right edge at most. With w 1000, chunk 3 (768 to
        // 1024) takes 232 columns from 768, then 24 from 0.
        for (int64_t x = x0; x < covered;) {
            const int32_t inPicture = static_cast<int32_t>(x % w);
            const int64_t n = std::min<int64_t>(w - inPicture, covered - x);
            copyRect(s, static_cast<int>(x - x0), 0, static_cast<int>(n), COURSE_HEIGHT, background,
                     inPicture, 0);
            x += n;
        }
    }

    for (const Layer& layer : layers) {
        if (layer.picture) {
            if (layer.dx >= x1 || layer.dx + layer.w <= x0) continue;
            if (layer.keyed) {
                copyKeyed(s, layer.dx - x0, layer.dy, layer.w, layer.h, *layer.picture, layer.sx,
                          layer.sy, layer.key);
            } else {
                copyRect(s, layer.dx - x0, layer.dy, layer.w, layer.h, *layer.picture, layer.sx,
                         layer.sy);
            }
            continue;
        }
        const Tiles& tiles = *layer.tiles;
        // A repeat with more than 121 columns runs past 7800 into the next one, so rising order
        // decides which tile ends on top.
        for (int32_t repeat = 0; repeat < TILE_REPEATS; ++repeat) {
            const int32_t offset = repeat * TILE_REPEAT;
            // The columns whose 64 pixels reach into this chunk.
            const int32_t first = std::max(0, (x0 - offset) / TILE_SIZE);
            const int32_t last = std::min(tiles.lastColumn - 1, (x1 - 1 - offset) / TILE_SIZE);
            // In chunk 30 (7680 to 7936), repeat 1 gives first 0 and last 135 / 64 = 2. Division
            // truncates towards zero, so without this test a repeat starting just right of the
            // chunk would still offer column 0.
            if (x1 - 1 - offset < 0) continue;
            for (int32_t r = 0; r < tiles.rows; ++r) {
                for (int32_t c = first; c <= last; ++c) {
                    const int32_t v = tiles.grid[r][c];
                    int sourceX = 0, sourceY = 0;
                    if (v == 0 || !tileSource(v, tiles.sheet, sourceX, sourceY)) continue;
                    copyKeyed(s, offset + TILE_SIZE * c - x0, TILE_SIZE * r, TILE_SIZE, TILE_SIZE,
                              tiles.sheet, sourceX, sourceY, tiles.key);
                }
            }
        }
    }

    // This scan has to follow the last layer, since a layer can cover or add the key colour. In
    // the 48-wide last chunk, blocks 1 to 3 have bx0 past bx1 and stay false.
    for (int32_t row = 0; row < KEY_BLOCK_ROWS; ++row) {
        const int y1 = std::min((row + 1) * KEY_BLOCK, COURSE_HEIGHT);
        for (int32_t block = 0; block < 4; ++block) {
            const int bx0 = block * KEY_BLOCK;
            const int bx1 = std::min(bx0 + KEY_BLOCK, s.width);
            bool keyed = false;
            for (int y = row * KEY_BLOCK; y < y1 && !keyed && bx0 < bx1; ++y) {
                const Colour* p = s.pixels.data() + static_cast<size_t>(y) * s.width;
                keyed = std::find(p + bx0, p + bx1, viewKey) != p + bx1;
            }
            chunk.keyed[row][block] = keyed;
        }
    }

    // Its place in the store is the chunk's place in the list, which keeps its addresses.
    constexpr size_t SLOT = size_t{CHUNK_WIDTH} * COURSE_HEIGHT;
    // Sized in full at the first compose, because growing it later would move the pixels other
    // kept chunks point to.
    if (store.size() < SLOT * CHUNKS_KEPT) store.assign(SLOT * CHUNKS_KEPT, 0);
    Colour* slot = store.data() + SLOT * static_cast<size_t>(&chunk - chunks.data());
    std::copy(s.pixels.begin(), s.pixels.end(), slot);
    chunk.pixels = slot;
    chunk.width = s.width;
}

// compose() draws into a Surface, so its own copy calls do not come back here. The key of 0 is
// ignored, as keyed is false.
void copyRect(CourseCanvas& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy) {
    dst.stamp(dx, dy, w, h, src, sx, sy, false, 0);
}

void copyKeyed(CourseCanvas& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
               Colour key) {
    dst.stamp(dx, dy, w, h, src, sx, sy, true, key);
}
