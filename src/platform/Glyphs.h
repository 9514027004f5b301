#pragma once
// Drawing rendered text onto a surface, the same on every backend: each backend renders a string
// into a coverage mask with its own font system, and this puts the mask on the picture.
#include <cstdint>

#include "platform/Surface.h"

// A width x height mask (0 uncovered, 255 covered, row after row `stride` bytes apart) with its
// top-left at (x, y), in `colour`: a partly covered pixel mixes the colour with what is under it,
// or with the background for opaque text. Clipped to the surface.
void drawCoverage(Surface& dst, int x, int y, int width, int height, const uint8_t* coverage,
                  int stride, Colour colour, bool opaque, Colour background);
