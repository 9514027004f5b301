#pragma once
// The three flyers: a red biplane (craft 0), a blue jet (craft 1) and a green ornithopter
// (craft 2), drawn as vector shapes so that any frame, size or angle can be made.
#include "Canvas.h"
#include "protocol/GameTables.h"

namespace gen {

constexpr int SPRITE_W = 90;
constexpr int SPRITE_H = 70;
// The game's craft numbers and names.
using ::CRAFT_COUNT;
using ::craftName;

Col craftColour(int craft);

// The craft centred on the pen's origin, nose towards +x; phase counts animation steps.
void drawCraft(Pen& pen, int craft, int phase, bool boosting);

Canvas flyingFrame(int craft, int frame);  // frames 0..4; 4 is the shield look
Canvas boostFrame(int craft, int frame);   // frames 0..6; 6 is the shield look
Canvas spinFrame(int craft, int frame);    // frames 1..5, a quarter turn each
// The game's emblem: a winged ring with the red biplane (icon and intro).
void drawEmblem(Pen& pen, float radius);

}  // namespace gen
