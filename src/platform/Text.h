#pragma once
#include "platform/Surface.h"

// Text in the platform's default user-interface font (UTF-8 in), top-left at (x, y).
// Transparent text leaves the pixels between the glyphs as they were.
void drawText(Surface& dst, int x, int y, const char* utf8, Colour colour, bool opaque,
              Colour background);
// How far a line of the text advances, in pixels (0 without a font); its glyphs may reach a
// pixel or two beyond.
int textWidth(const char* utf8);
// Where a line drawn at (x, y) may touch, whatever the font: from a little left of x to the
// right edge, a band well over the tallest line any backend draws. For callers that restore only
// what they drew.
inline PixelRect textPlace(int x, int y, int surfaceWidth) {
    constexpr int MARGIN = 4;
    constexpr int BAND = 40;
    return PixelRect{x - MARGIN, y - MARGIN, surfaceWidth - (x - MARGIN), BAND};
}
