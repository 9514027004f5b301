#pragma once
// Item icons, drawn centred on the pen's origin within about 22 units of it.
#include "Canvas.h"
#include "protocol/GameTables.h"

namespace gen {

// health, speed up, slow down, energy, shield
constexpr int ITEM_KINDS = ITEM_KIND_COUNT;

void drawHeart(Pen& pen, Col colour, bool outline);
void drawItemIcon(Pen& pen, int kind);

}  // namespace gen
