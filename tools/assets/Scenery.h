#pragma once
// Landscape pieces shared by the menus and the course backgrounds: skies, clouds, mountains,
// stars, buttons and panels.
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "Font.h"

namespace gen {

using Stops = std::vector<std::pair<float, Col>>;
Col gradientAt(const Stops& stops, float t);
// Rows y0..y1 get the gradient from top to bottom.
void skyGradient(Canvas& cv, int y0, int y1, const Stops& stops);

// A puffy cloud of the given width, flat-ish underneath; wrap > 0 also draws it wrapped around.
void drawCloud(Canvas& cv, V2 centre, float width, Col light, Col shadow, uint32_t seed,
               int wrap = 0);
// A ridge of mountains filling everything below a noisy skyline.
void mountainRange(Canvas& cv, float baseY, float amplitude, float wavelength, const Stops& colour,
                   uint32_t seed, int wrap = 0, float snowLine = -1);
void starField(Canvas& cv, int y0, int y1, int count, uint32_t seed, float brightness = 1);

enum class ButtonLook { NORMAL, HIGHLIGHT };
struct ButtonTheme {
    Col top, bottom, edge, text;
};
ButtonTheme themeBlue();
ButtonTheme themeGreen();
ButtonTheme themeRed();
ButtonTheme themeGold();
// A glossy button filling the rectangle (x0, y0) - (x1, y1) with a centred label.
// A lit button glows `glow` pixels around itself.
void drawButton(Canvas& cv, float x0, float y0, float x1, float y1, const std::string& label,
                float cell, const ButtonTheme& theme, ButtonLook look, float glow = 7);
// A dark translucent panel with a light rim.
void drawPanel(Canvas& cv, float x0, float y0, float x1, float y1, float radius,
               float opacity = 0.55f);

// Big outlined letters whose gradient runs over the text's height from y.
TextStyle titleStyle(float cell, float y, Col top, Col bottom);

}  // namespace gen
