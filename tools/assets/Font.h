#pragma once
// A 5 x 7 pixel font, drawn scaled as anti-aliased blocks with an outline and a drop shadow.
#include <string>

#include "Canvas.h"

namespace gen {

struct TextStyle {
    float cell = 4;  // size of one font pixel
    Paint fill = solid(col(250, 250, 250));
    Col outline = col(20, 20, 30);
    float outlineWidth = 0;  // in canvas pixels
    Col shadow = col(0, 0, 0, 0);
    V2 shadowOffset{0, 0};
    float spacing = 1;  // font pixels between letters
    float slant = 0;    // x shift per font pixel of height (italic)
};

float textWidth(const std::string& text, const TextStyle& style);
float textHeight(const TextStyle& style);
void drawText(Pen& pen, const std::string& text, V2 topLeft, const TextStyle& style);
void drawTextCentred(Pen& pen, const std::string& text, V2 centre, const TextStyle& style);

}  // namespace gen
