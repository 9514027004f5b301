#pragma once
#include <cstdio>
#include <string>

#include "platform/Surface.h"

// The first pixel of a w x h region of `shown` at (x, y) that differs from `picture` at (sx, sy),
// or an empty text when the region matches.
inline std::string regionMismatch(const Surface& shown, int x, int y, const Surface& picture,
                                  int sx, int sy, int w, int h) {
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const Colour got = pixelAt(shown, x + col, y + row);
            const Colour want = pixelAt(picture, sx + col, sy + row);
            if (got != want) {
                char text[160];
                std::snprintf(text, sizeof text, "at (%d, %d): shown %06X, expected %06X", x + col,
                              y + row, got, want);
                return text;
            }
        }
    }
    return {};
}

// The same for a keyed copy: where the picture holds the key, `under` (at the same place as the
// region) must show through.
inline std::string keyedMismatch(const Surface& shown, int x, int y, const Surface& picture, int sx,
                                 int sy, int w, int h, Colour key, const Surface& under) {
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const Colour source = pixelAt(picture, sx + col, sy + row);
            const Colour want = source == key || source == COLOUR_INVALID
                                    ? pixelAt(under, x + col, y + row)
                                    : source;
            const Colour got = pixelAt(shown, x + col, y + row);
            if (got != want) {
                char text[160];
                std::snprintf(text, sizeof text, "at (%d, %d): shown %06X, expected %06X", x + col,
                              y + row, got, want);
                return text;
            }
        }
    }
    return {};
}

inline bool allPixels(const Surface& shown, Colour colour) {
    for (Colour pixel : shown.pixels) {
        if (pixel != colour) {
            return false;
        }
    }
    return !shown.empty();
}
