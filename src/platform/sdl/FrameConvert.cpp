/*
 * Writes a picture, or places of it, into a frame buffer whose rows lie pitch bytes apart,
 * swapping red and blue or copying as the pixel format asks. The functions that look for changes
 * compare with what the buffer holds and collect rectangles around the differences, so they need
 * the last picture still in it; the others write without looking. Enlarging widens a row once and
 * copies it to the rows below. Places are clipped to the picture first, and reported rectangles
 * count picture pixels whatever the factor.
 */
#include "platform/sdl/FrameConvert.h"

#include <algorithm>
#include <cstring>

#include "platform/PictureFit.h"

// Our 0x00BBGGRR rows into rows of the window's format: a byte shuffle for X11's usual
// 0x00RRGGBB, a plain copy where the format is ours, SDL's general conversion for anything else.
void convertPicture(const Surface& picture, void* to, int pitch, uint32_t format) {
    const auto* from = picture.pixels.data();
    auto* out = static_cast<uint8_t*>(to);
    const size_t width = static_cast<size_t>(picture.width);
    // The two formats keep red, green and blue in the same bits and differ only in whether the top
    // byte is alpha, so one swap serves both.
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        for (int y = 0; y < picture.height; ++y) {
            // pitch counts bytes and width counts pixels: the step down the buffer is taken on the
            // byte pointer, before the cast, and may be longer than the row written.
            swapRedBlue(from + width * y, reinterpret_cast<uint32_t*>(out + pitch * y), width);
        }
    } else if (format == SDL_PIXELFORMAT_XBGR8888 || format == SDL_PIXELFORMAT_ABGR8888) {
        for (int y = 0; y < picture.height; ++y) {
            std::memcpy(out + pitch * y, from + width * y, width * sizeof(Colour));
        }
    } else {
        SDL_ConvertPixels(picture.width, picture.height, SDL_PIXELFORMAT_XBGR8888, from,
                          static_cast<int>(width * sizeof(Colour)), format, to, pitch);
    }
}

void streamPicture(const Surface& picture, void* to, int pitch, uint32_t format) {
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
        convertPicture(picture, to, pitch, format);
        return;
    }
    const auto* from = picture.pixels.data();
    auto* out = static_cast<uint8_t*>(to);
    const size_t width = static_cast<size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        streamRedBlue(from + width * y, reinterpret_cast<uint32_t*>(out + pitch * y), width);
    }
    // Stores that go past the caches are weakly ordered, so they are closed once after the last
    // row, before anyone else reads the image.
    endStreamedPixels();
}

bool convertChangedPlaces(const Surface& picture, uint8_t* out, int pitch, uint32_t format,
                          const std::vector<PixelRect>* damage, std::vector<SDL_Rect>& changed) {
    const bool swap = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    // Refused before a pixel is written or a rectangle added, so the caller can still convert
    // another way.
    if (!swap && format != SDL_PIXELFORMAT_XBGR8888 && format != SDL_PIXELFORMAT_ABGR8888) {
        return false;
    }
    const size_t width = static_cast<size_t>(picture.width);
    auto convert = [&](const PixelRect& place) {
        const int x0 = std::max(place.x, 0);
        const int y0 = std::max(place.y, 0);
        // Added in 64 bits, as x + w may pass the range of int. A place at x -5, 20 wide, in a
        // picture 320 wide gives x0 = 0 and x1 = 15.
        const int x1 =
            static_cast<int>(std::min<int64_t>(int64_t{place.x} + place.w, picture.width));
        const int y1 =
            static_cast<int>(std::min<int64_t>(int64_t{place.y} + place.h, picture.height));
        if (x0 >= x1 || y0 >= y1) return;
        const size_t n = static_cast<size_t>(x1 - x0);
        // The two start crossed, so a place without a change reports nothing. If rows 12 and 15 of
        // the rows 10 to 17 differ, top ends at 12 and bottom at 16: one rectangle of four rows,
        // the equal ones between included, at the full width of the place.
        int top = y1;
        int bottom = y0;
        for (int y = y0; y < y1; ++y) {
            const Colour* from = picture.pixels.data() + width * y + x0;
            auto* to = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(pitch) * y) + x0;
            bool rowChanged = false;
            if (swap) {
                rowChanged = swapRedBlueChanged(from, to, n);
            } else if (std::memcmp(to, from, n * sizeof(Colour)) != 0) {
                std::memcpy(to, from, n * sizeof(Colour));
                rowChanged = true;
            }
            if (rowChanged) {
                top = std::min(top, y);
                bottom = y + 1;
            }
        }
        if (top < bottom) changed.push_back(SDL_Rect{x0, top, x1 - x0, bottom - top});
    };
    // Null means that the damage is unknown and the whole picture is compared; an empty list means
    // that no place is looked at.
    if (damage == nullptr) {
        convert(PixelRect{0, 0, picture.width, picture.height});
    } else {
        // Where places overlap, the later one finds the shared pixels already up to date and does
        // not count them as changed again.
        for (const PixelRect& place : *damage) convert(place);
    }
    return true;
}

namespace {

// A widened row goes to the first of its factor rows, and is copied to the others.
uint32_t* widenedRow(uint8_t* out, int pitch, int factor, int y) {
    // At factor 3, picture row 2 starts at buffer row 6.
    return reinterpret_cast<uint32_t*>(out + static_cast<size_t>(pitch) * factor * y);
}

// Here y is a picture row, but x and n are buffer pixels, already multiplied by the factor.
void copyToRowsBelow(uint8_t* out, int pitch, int factor, int y, int x, int n) {
    const auto* first = reinterpret_cast<const uint8_t*>(widenedRow(out, pitch, factor, y) + x);
    const size_t bytes = static_cast<size_t>(n) * sizeof(uint32_t);
    // Row 0 of the block is the source, so the copies start at 1, and factor 1 copies nothing.
    for (int k = 1; k < factor; ++k) {
        std::memcpy(const_cast<uint8_t*>(first) + static_cast<size_t>(pitch) * k, first, bytes);
    }
}

}  // namespace

void widenPicture(const Surface& picture, int factor, uint8_t* out, int pitch, bool swap) {
    const size_t width = static_cast<size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        // The buffer needs height * factor rows, each with room for width * factor pixels.
        widenRow(picture.pixels.data() + width * y, widenedRow(out, pitch, factor, y), width,
                 factor, swap);
        copyToRowsBelow(out, pitch, factor, y, 0, picture.width * factor);
    }
}

void widenChangedPlaces(const Surface& picture, int factor, uint8_t* out, int pitch, bool swap,
                        const std::vector<PixelRect>* damage, std::vector<SDL_Rect>& changed) {
    const size_t width = static_cast<size_t>(picture.width);
    auto widen = [&](const PixelRect& place) {
        const int x0 = std::max(place.x, 0);
        const int y0 = std::max(place.y, 0);
        const int x1 =
            static_cast<int>(std::min<int64_t>(int64_t{place.x} + place.w, picture.width));
        const int y1 =
            static_cast<int>(std::min<int64_t>(int64_t{place.y} + place.h, picture.height));
        if (x0 >= x1 || y0 >= y1) return;
        int top = y1;
        int bottom = y0;
        for (int y = y0; y < y1; ++y) {
            uint32_t* to = widenedRow(out, pitch, factor, y) + static_cast<size_t>(x0) * factor;
            // Only the first row of each block is compared. The rows below are taken to be copies
            // of it, so the buffer must have been filled at this same factor; otherwise stale rows
            // would stay unnoticed.
            if (widenRowChanged(picture.pixels.data() + width * y + x0, to,
                                static_cast<size_t>(x1 - x0), factor, swap)) {
                // Start and length are both scaled: 5 pixels from x 4 at factor 3 are 15 buffer
                // pixels from 12.
                copyToRowsBelow(out, pitch, factor, y, x0 * factor, (x1 - x0) * factor);
                top = std::min(top, y);
                bottom = y + 1;
            }
        }
        // Not scaled: a caller working in buffer pixels has to multiply by the factor.
        if (top < bottom) changed.push_back(SDL_Rect{x0, top, x1 - x0, bottom - top});
    };
    if (damage == nullptr) {
        widen(PixelRect{0, 0, picture.width, picture.height});
    } else {
        for (const PixelRect& place : *damage) widen(place);
    }
}

bool convertPlaces(const Surface& picture, int factor, uint8_t* out, int pitch, uint32_t format,
                   const std::vector<PixelRect>& places, std::vector<SDL_Rect>& written) {
    const bool swap = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    if ((!swap && format != SDL_PIXELFORMAT_XBGR8888 && format != SDL_PIXELFORMAT_ABGR8888) ||
        factor < 1) {
        return false;
    }
    const size_t width = static_cast<size_t>(picture.width);
    for (const PixelRect& place : places) {
        const int x0 = std::max(place.x, 0);
        const int y0 = std::max(place.y, 0);
        const int x1 =
            static_cast<int>(std::min<int64_t>(int64_t{place.x} + place.w, picture.width));
        const int y1 =
            static_cast<int>(std::min<int64_t>(int64_t{place.y} + place.h, picture.height));
        // A place wholly outside the picture, or an empty one, is left out, so written can be
        // shorter than places.
        if (x0 >= x1 || y0 >= y1) continue;
        const size_t n = static_cast<size_t>(x1 - x0);
        for (int y = y0; y < y1; ++y) {
            const Colour* from = picture.pixels.data() + width * y + x0;
            if (factor > 1) {
                widenRow(from, widenedRow(out, pitch, factor, y) + static_cast<size_t>(x0) * factor,
                         n, factor, swap);
                copyToRowsBelow(out, pitch, factor, y, x0 * factor, (x1 - x0) * factor);
                continue;
            }
            auto* to = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(pitch) * y) + x0;
            if (swap) {
                swapRedBlue(from, to, n);
            } else {
                std::memcpy(to, from, n * sizeof(Colour));
            }
        }
        // Nothing was compared, so the whole clipped place is reported, even where the pixels were
        // the same.
        written.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
    }
    return true;
}

std::vector<SDL_Rect> barsAround(const FitRect& fit, int width, int height) {
    std::vector<SDL_Rect> bars;
    // Top and bottom bars take the full width and the side bars only the picture's height, so none
    // overlap. A 640x480 fit at x 80 in an 800x480 area leaves two bars 80 wide, at x 0 and 720.
    const SDL_Rect all[4] = {
        {0, 0, width, fit.y},
        {0, fit.y + fit.height, width, height - fit.y - fit.height},
        {0, fit.y, fit.x, fit.height},
        {fit.x + fit.width, fit.y, width - fit.x - fit.width, fit.height},
    };
    for (const SDL_Rect& bar : all) {
        // A picture that touches or passes an edge gives a size of zero or less there, and no bar.
        if (bar.w > 0 && bar.h > 0) bars.push_back(bar);
    }
    return bars;
}
