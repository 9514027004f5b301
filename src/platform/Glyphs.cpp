/*
 * Lays a mask of coverage bytes over a surface pixel by pixel, mixing colours where the coverage
 * is partial.
 */
#include "platform/Glyphs.h"

#include <algorithm>

namespace {

// Each 8-bit channel is weighted by a out of 255 and rounded, with shifts in place of a division:
// 255 over 0 at a = 128 gives 32768, then 128. The top byte of the result stays 0.
Colour mix(Colour over, Colour under, uint32_t a) {
    uint32_t na = 255 - a;
    Colour out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t c = ((over >> shift) & 0xFFu) * a + ((under >> shift) & 0xFFu) * na + 128;
        out |= ((c + (c >> 8)) >> 8 & 0xFFu) << shift;
    }
    return out;
}

}  // namespace

void drawCoverage(Surface& dst, int x, int y, int width, int height, const uint8_t* coverage,
                  int stride, Colour colour, bool opaque, Colour background) {
    if (coverage == nullptr || width <= 0 || height <= 0 || dst.empty() ||
        dst.pixels.size() < static_cast<size_t>(dst.width) * static_cast<size_t>(dst.height)) {
        return;
    }
    int left = std::max(x, 0);
    int top = std::max(y, 0);
    // The sum is made in 64 bits, so a position near the largest int cannot overflow before it is
    // clipped to the surface.
    int right = static_cast<int>(std::min<int64_t>(int64_t{x} + width, dst.width));
    int bottom = static_cast<int>(std::min<int64_t>(int64_t{y} + height, dst.height));
    if (left < right && top < bottom)
        noteDrawn(dst, PixelRect{left, top, right - left, bottom - top});
    for (int py = top; py < bottom; ++py) {
        Colour* row = dst.pixels.data() + static_cast<size_t>(py) * dst.width;
        const uint8_t* cover = coverage + static_cast<size_t>(py - y) * stride;
        for (int px = left; px < right; ++px) {
            Colour under = opaque ? background : row[px];
            uint8_t a = cover[px - x];
            row[px] = a == 0 ? under : a == 255 ? colour : mix(colour, under, a);
        }
    }
}
