#pragma once
#include "platform/Surface.h"

// Colour keys are left transparent when a picture is copied; tested colours are what the
// collision scan looks for in the composed frame. Each key colour has one name: white is the key
// of the tiles, the crash mark, the read-out's pictures and the item pictures.
constexpr Colour TILE_KEY = rgb(255, 255, 255);
constexpr Colour COURSE_KEY = rgb(255, 0, 255);
constexpr Colour WALL_COLOUR = rgb(0, 0, 0);
constexpr Colour HAZARD_COLOUR = rgb(255, 219, 115);
constexpr Colour ITEM_COLOUR = rgb(255, 255, 0);
constexpr Colour EXPLOSION_KEY = rgb(0, 128, 128);
// Set on a pixel already acted on, so the rest of the scan does not see it again.
constexpr Colour SCAN_CONSUMED = rgb(255, 0, 0);

// The key of the craft pictures, in the race and in the menus, and of the menus' highlights.
constexpr Colour FLYER_KEY = rgb(1, 0, 0);
constexpr Colour LIFE_KEY = rgb(0, 0, 255);
