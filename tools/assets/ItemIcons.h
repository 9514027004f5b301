#pragma once
// Item icons, drawn centred on the pen's origin within about 22 units of it.
#include "Canvas.h"

namespace gen {

constexpr int ITEM_KINDS = 5;  // health, speed up, slow down, energy, shield

void drawHeart(Pen& pen, Col colour, bool outline);
void drawItemIcon(Pen& pen, int kind);

}  // namespace gen
