#include "platform/Surface.h"

#include "platform/PixelRows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Only the .bmp reader is wanted; on Windows stb opens the UTF-8 path through the wide API, so
// the Hangul file names work on a system of any language.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_WINDOWS_UTF8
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
    std::vector<Colour>().swap(pixels);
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
    forEachRow(dst, src, t, [](Colour* d, const Colour* s, int n) {
        std::memmove(d, s, static_cast<size_t>(n) * sizeof(Colour));
    });
}

void copyKeyed(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
               Colour key) {
    Span t{dx, dy, sx, sy, w, h};
    if (!clipTransfer(dst, src, t)) {
        return;
    }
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

// The largest picture we decode; the game's largest is 2000 x 600.
constexpr int64_t MAX_PICTURE_PIXELS = int64_t{1} << 25;

// Only a bitmap file is a picture, and only one whose file can hold the pixels it declares:
// a few bytes must not make the decoder fill gigabytes.
bool plausibleBitmap(const char* path) {
    std::FILE* file = stbi__fopen(path, "rb");
    if (!file) {
        return false;
    }
    unsigned char head[34] = {};
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fclose(file);
    if (got < 26 || head[0] != 'B' || head[1] != 'M' || size <= 0) {
        return false;
    }
    const int64_t dataOffset = readLittle(head + 10, 4);
    const uint32_t headerSize = readLittle(head + 14, 4);
    int64_t width = 0, height = 0, bits = 0, compression = 0;
    if (headerSize == 12) {
        width = static_cast<int16_t>(readLittle(head + 18, 2));
        height = static_cast<int16_t>(readLittle(head + 20, 2));
        bits = readLittle(head + 24, 2);
    } else {
        if (got < 34) return false;
        width = static_cast<int32_t>(readLittle(head + 18, 4));
        height = static_cast<int32_t>(readLittle(head + 22, 4));
        bits = readLittle(head + 28, 2);
        compression = readLittle(head + 30, 4);
    }
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || width * height > MAX_PICTURE_PIXELS) {
        return false;
    }
    // Uncompressed rows have a known size; run-length data is bounded by the pixel cap alone.
    if (compression == 0 || compression == 3) {
        const int64_t stride = (width * bits + 31) / 32 * 4;
        if (dataOffset + stride * height > size) return false;
    }
    return true;
}

}  // namespace

Surface loadPicture(const char* path) {
    Surface picture;
    if (!path || !plausibleBitmap(path)) {
        return picture;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(path, &w, &h, &channels, 3);
    if (!data) {
        return picture;
    }
    if (w > 0 && h > 0) {
        picture.create(w, h);
        const stbi_uc* p = data;
        for (Colour& c : picture.pixels) {
            c = static_cast<Colour>(p[0]) | static_cast<Colour>(p[1]) << 8 |
                static_cast<Colour>(p[2]) << 16;
            p += 3;
        }
    }
    stbi_image_free(data);
    return picture;
}
