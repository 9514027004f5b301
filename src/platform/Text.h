#pragma once
#include "platform/Surface.h"

// Text in the platform's default user-interface font (UTF-8 in), top-left at (x, y).
// Transparent text leaves the pixels between the glyphs as they were.
void drawText(Surface& dst, int x, int y, const char* utf8, Colour colour, bool opaque,
              Colour background);
