#include "platform/Surface.h"

#include "platform/PixelRows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/FileSystem.h"

// Only the .bmp reader is wanted. Files are read by the platform's reader (which takes UTF-8
// paths on every system) and decoded from memory.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_NO_STDIO
#include <stb_image.h>

void Surface::create(int w, int h, Colour fill) {
    if (w <= 0 || h <= 0) {
        release();
        return;
    }
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
}

void Surface::release() {
    width = 0;
    height = 0;
    Pixels().swap(pixels);
}

namespace {

bool usable(const Surface& s) {
    return s.width > 0 && s.height > 0 &&
           s.pixels.size() >= static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
}

// The part of a w x h transfer that lies inside both surfaces, after moving the corners that
// start outside either of them.
struct Span {
    int dx, dy, sx, sy, w, h;
};

bool clipTransfer(const Surface& dst, const Surface& src, Span& t) {
    if (!usable(dst) || !usable(src) || t.w <= 0 || t.h <= 0) {
        return false;
    }
    // 64-bit arithmetic: offsets near the int limits must not overflow while clipping.
    int64_t dx = t.dx, dy = t.dy, sx = t.sx, sy = t.sy, w = t.w, h = t.h;
    int64_t shiftX = std::max<int64_t>({0, -dx, -sx});
    int64_t shiftY = std::max<int64_t>({0, -dy, -sy});
    dx += shiftX, sx += shiftX, w -= shiftX;
    dy += shiftY, sy += shiftY, h -= shiftY;
    w = std::min<int64_t>({w, dst.width - dx, src.width - sx});
    h = std::min<int64_t>({h, dst.height - dy, src.height - sy});
    if (w <= 0 || h <= 0) {
        return false;
    }
    t = Span{static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(sx),
             static_cast<int>(sy), static_cast<int>(w),  static_cast<int>(h)};
    return true;
}

// A copy within one surface whose rectangles overlap reads what it has not written yet: the
// rows run bottom-up when the destination is below, and each row moves with memmove.
template <typename RowOp>
void forEachRow(Surface& dst, const Surface& src, const Span& t, RowOp op) {
    bool upwards = &dst == &src && t.dy > t.sy;
    for (int i = 0; i < t.h; ++i) {
        int row = upwards ? t.h - 1 - i : i;
        Colour* d = dst.pixels.data() + static_cast<size_t>(t.dy + row) * dst.width + t.dx;
        const Colour* s = src.pixels.data() + static_cast<size_t>(t.sy + row) * src.width + t.sx;
        op(d, s, t.w);
    }
}

bool overlapsOnOneRow(const Surface& dst, const Surface& src, const Span& t) {
    return &dst == &src && t.dy == t.sy && std::abs(t.dx - t.sx) < t.w;
}

}  // namespace

void copyRect(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy) {
    Span t{dx, dy, sx, sy, w, h};
    if (!clipTransfer(dst, src, t)) {
        return;
    }
    noteDrawn(dst, PixelRect{t.dx, t.dy, t.w, t.h});
    if (&dst == &src) {
        forEachRow(dst, src, t, [](Colour* d, const Colour* s, int n) {
            std::memmove(d, s, static_cast<size_t>(n) * sizeof(Colour));
        });
        return;
    }
    forEachRow(dst, src, t, [](Colour* d, const Colour* s, int n) { copyRow(d, s, n); });
}

void copyKeyed(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
               Colour key) {
    Span t{dx, dy, sx, sy, w, h};
    if (!clipTransfer(dst, src, t)) {
        return;
    }
    noteDrawn(dst, PixelRect{t.dx, t.dy, t.w, t.h});
    if (overlapsOnOneRow(dst, src, t)) {
        Surface copy;
        copy.create(t.w, t.h);
        copyRect(copy, 0, 0, t.w, t.h, src, t.sx, t.sy);
        copyKeyed(dst, t.dx, t.dy, t.w, t.h, copy, 0, 0, key);
        return;
    }
    forEachRow(dst, src, t, [key](Colour* d, const Colour* s, int n) { keyedRow(d, s, n, key); });
}

void blendConstant(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
                   uint8_t alpha) {
    Span t{dx, dy, sx, sy, w, h};
    if (!clipTransfer(dst, src, t)) {
        return;
    }
    noteDrawn(dst, PixelRect{t.dx, t.dy, t.w, t.h});
    if (overlapsOnOneRow(dst, src, t)) {
        Surface copy;
        copy.create(t.w, t.h);
        copyRect(copy, 0, 0, t.w, t.h, src, t.sx, t.sy);
        blendConstant(dst, t.dx, t.dy, t.w, t.h, copy, 0, 0, alpha);
        return;
    }
    forEachRow(dst, src, t,
               [alpha](Colour* d, const Colour* s, int n) { blendRow(d, s, n, alpha); });
}

Colour pixelAt(const Surface& surface, int x, int y) {
    if (!usable(surface) || x < 0 || y < 0 || x >= surface.width || y >= surface.height) {
        return COLOUR_INVALID;
    }
    return surface.pixels[static_cast<size_t>(y) * surface.width + x];
}

namespace {

void fillBox(Surface& dst, int64_t left, int64_t top, int64_t right, int64_t bottom,
             Colour colour) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, dst.width);
    bottom = std::min<int64_t>(bottom, dst.height);
    for (int64_t y = top; y < bottom; ++y) {
        Colour* row = dst.pixels.data() + static_cast<size_t>(y) * dst.width;
        std::fill(row + left, row + std::max(left, right), colour);
    }
}

}  // namespace

void drawRectangle(Surface& dst, int left, int top, int right, int bottom, Colour pen, int penWidth,
                   Colour brush) {
    if (!usable(dst)) {
        return;
    }
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
    noteDrawn(dst, PixelRect{left, top, right - left, bottom - top});
    int64_t pw = std::max(penWidth, 1);
    // The pen fills the whole box, the brush what is left inside the pen's frame.
    fillBox(dst, left, top, right, bottom, pen);
    fillBox(dst, left + pw, top + pw, right - pw, bottom - pw, brush);
}

namespace {

uint32_t readLittle(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

constexpr int64_t MAX_PICTURE_PIXELS = PICTURE_MAX_PIXELS;

struct BitmapFacts {
    int64_t dataOffset = 0;
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;  // negative for rows stored from the top
    int64_t planes = 0;
    int64_t bits = 0;
    int64_t compression = 0;
};

// Only a bitmap file is a picture, and only one whose file can hold the pixels it declares:
// a few bytes must not make the decoder fill gigabytes.
bool plausibleBitmap(const unsigned char* data, size_t size, BitmapFacts& facts) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    facts.dataOffset = readLittle(data + 10, 4);
    facts.headerSize = readLittle(data + 14, 4);
    if (facts.headerSize == 12) {
        facts.width = static_cast<int16_t>(readLittle(data + 18, 2));
        facts.height = static_cast<int16_t>(readLittle(data + 20, 2));
        facts.planes = readLittle(data + 22, 2);
        facts.bits = readLittle(data + 24, 2);
    } else {
        if (size < 34) return false;
        facts.width = static_cast<int32_t>(readLittle(data + 18, 4));
        facts.height = static_cast<int32_t>(readLittle(data + 22, 4));
        facts.planes = readLittle(data + 26, 2);
        facts.bits = readLittle(data + 28, 2);
        facts.compression = readLittle(data + 30, 4);
    }
    const int64_t rows = facts.height < 0 ? -facts.height : facts.height;
    if (facts.width <= 0 || rows <= 0 || facts.width * rows > MAX_PICTURE_PIXELS) {
        return false;
    }
    // Only plain rows (with or without bit fields) are read, so their size is known; another
    // compression value would be read as plain rows padded from nothing.
    if (facts.compression != 0 && facts.compression != 3) return false;
    const int64_t stride = (facts.width * facts.bits + 31) / 32 * 4;
    return facts.dataOffset + stride * rows <= static_cast<int64_t>(size);
}

}  // namespace

// The game's own pictures: 24 bits a pixel, uncompressed, rows padded to 4 bytes.
bool decodeBitmapDirect(const unsigned char* data, size_t size, Surface& picture) {
    BitmapFacts facts;
    if (!plausibleBitmap(data, size, facts)) return false;
    // Pixels right after the 40-byte header, as stb_image wants them too; no side longer than
    // stb_image takes.
    constexpr int64_t MAX_SIDE = int64_t{1} << 24;
    if (facts.headerSize != 40 || facts.planes != 1 || facts.bits != 24 || facts.compression != 0 ||
        facts.dataOffset != 14 + 40 || facts.width > MAX_SIDE || facts.height > MAX_SIDE ||
        facts.height < -MAX_SIDE) {
        return false;
    }
    const int w = static_cast<int>(facts.width);
    const int h = static_cast<int>(facts.height < 0 ? -facts.height : facts.height);
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    picture.create(w, h);
    for (int y = 0; y < h; ++y) {
        // Rows are stored from the bottom unless the height is negative.
        const int fileRow = facts.height < 0 ? y : h - 1 - y;
        const unsigned char* p =
            data + static_cast<size_t>(facts.dataOffset) + stride * static_cast<size_t>(fileRow);
        Colour* out = picture.pixels.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x, p += 3) {
            out[x] = static_cast<Colour>(p[2]) | static_cast<Colour>(p[1]) << 8 |
                     static_cast<Colour>(p[0]) << 16;
        }
    }
    return true;
}

bool decodeBitmapGeneral(const unsigned char* data, size_t size, Surface& picture) {
    BitmapFacts facts;
    if (!plausibleBitmap(data, size, facts) || size > static_cast<size_t>(INT32_MAX)) {
        return false;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 3);
    if (!decoded) return false;
    const bool ok = w > 0 && h > 0;
    if (ok) {
        picture.create(w, h);
        const stbi_uc* p = decoded;
        for (Colour& c : picture.pixels) {
            c = static_cast<Colour>(p[0]) | static_cast<Colour>(p[1]) << 8 |
                static_cast<Colour>(p[2]) << 16;
            p += 3;
        }
    }
    stbi_image_free(decoded);
    return ok;
}

Surface decodePicture(const unsigned char* data, size_t size) {
    Surface picture;
    if (data == nullptr || size == 0) return picture;
    if (!decodeBitmapDirect(data, size, picture) && !decodeBitmapGeneral(data, size, picture)) {
        picture.release();
    }
    return picture;
}

// The whole file, or nothing when it cannot be read or is larger than any picture; decoded from
// the bytes as read.
Surface loadPicture(const char* path) {
    if (!path) return Surface();
    std::string bytes;
    if (readGameFile(path, PICTURE_MAX_FILE_BYTES, bytes) != FileRead::Read) return Surface();
    return decodePicture(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
