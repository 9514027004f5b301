/*
 * Paints backdrops and interface parts straight onto a Canvas: skies, clouds, mountains, stars,
 * buttons and panels. Colour ramps go through gradientAt(), and shapes are mostly signed
 * distances, negative inside, handed to a Pen. Each function paints over what is already there, so
 * callers work from back to front. Random detail depends only on the seed passed in, and a
 * positive wrap makes clouds and mountains continue across the left and right edges.
 */
#include "Scenery.h"

namespace gen {

// Stops must be sorted by position. Values outside the range take the nearest end colour, and an
// empty list gives black. Two stops at the same position make a hard edge.
Col gradientAt(const Stops& stops, float t) {
    if (stops.empty()) return col(0, 0, 0);
    if (t <= stops.front().first) return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            float span = stops[i].first - stops[i - 1].first;
            float u = span > 0 ? (t - stops[i - 1].first) / span : 0;
            // The easing flattens the ramp near each stop to hide banding: a quarter of the way
            // between two stops mixes in only about 16 percent of the second.
            return mix(stops[i - 1].second, stops[i].second, smoothstep(0, 1, u));
        }
    }
    return stops.back().second;
}

void skyGradient(Canvas& cv, int y0, int y1, const Stops& stops) {
    for (int y = std::max(0, y0); y < std::min(cv.height(), y1); ++y) {
        // Measured from the real y0 even when the band starts above the canvas, so clipping cuts
        // the gradient instead of squeezing it.
        float t = y1 > y0 ? (y + 0.5f - y0) / (y1 - y0) : 0;
        Col c = gradientAt(stops, t);
        for (int x = 0; x < cv.width(); ++x) cv.set(x, y, c);
    }
}

void drawCloud(Canvas& cv, V2 centre, float width, Col light, Col shadow, uint32_t seed, int wrap) {
    Rng rng(seed);
    struct Puff {
        V2 c;
        float r;
    };
    std::vector<Puff> puffs;
    // Wider clouds get more puffs: a width of 120 gives 7.
    int n = 5 + static_cast<int>(width / 60);
    float bottom = centre.y + width * 0.12f;
    for (int i = 0; i < n; ++i) {
        float t = n > 1 ? static_cast<float>(i) / (n - 1) : 0.5f;
        float x = centre.x + (t - 0.5f) * width * 0.78f;
        float bulge = std::sin(t * PI);
        float r = width * (0.10f + 0.13f * bulge) * rng.range(0.8f, 1.2f);
        // Each puff's centre sits less than one radius above the base line, so its lower part
        // hangs below and is cut off flat later.
        puffs.push_back(Puff{V2{x, bottom - r * rng.range(0.55f, 0.95f)}, r});
    }
    float half = width * 0.62f;
    // The copies one wrap to the left and right supply the part of a cloud that crosses an edge.
    // The puffs are made once, before this loop, so the copies match.
    for (int k = -1; k <= 1; ++k) {
        if (k != 0 && wrap <= 0) continue;
        float dx = static_cast<float>(k * wrap);
        Pen pen(cv, Xform::make(dx, 0, 1, 0));
        auto sdf = [&](V2 q, float shrink, V2 off) {
            float d = 1e9f;
            for (auto& p : puffs) d = std::min(d, sdCircle(q, p.c + off, p.r - shrink));
            // The minimum above joins the puffs, and this maximum keeps only what lies above the
            // base line.
            return std::max(d, q.y - bottom + shrink * 0.5f);
        };
        float top = centre.y - width * 0.4f;
        pen.fill(
            centre.x - half, top, centre.x + half, bottom + 2,
            [&](V2 q) {
                return sdf(q, 0, V2{0, 0});
            },
            linear(V2{0, top + width * 0.1f}, light, V2{0, bottom}, shadow));
        pen.fill(
            centre.x - half, top, centre.x + half, bottom + 2,
            [&](V2 q) {
                return sdf(q, width * 0.05f, V2{-width * 0.02f, -width * 0.03f});
            },
            solid(withAlpha(shade(light, 1.08f), 0.55f)));
    }
}

void mountainRange(Canvas& cv, float baseY, float amplitude, float wavelength, const Stops& colour,
                   uint32_t seed, int wrap, float snowLine) {
    // The noise repeats after this many wavelengths. Choose a wavelength that divides wrap, such
    // as 100 for 800, so that x / wavelength reaches the period exactly at the seam.
    int period = wrap > 0 ? static_cast<int>(std::lround(wrap / wavelength)) : 0;
    int w = cv.width();
    std::vector<float> skyline(w);
    for (int x = 0; x < w; ++x) {
        float n = fbm(x / wavelength, 0.5f, 4, seed, period);
        float ridge = 1 - std::fabs(2 * n - 1);  // sharp peaks
        // Heights run from 0.35 of the amplitude in the valleys to 1.25 at the summits. Squaring
        // widens the valleys and narrows the peaks.
        skyline[x] = baseY - amplitude * (0.35f + 0.9f * ridge * ridge);
    }
    auto at = [&](int x) {
        // The double modulo is needed because % keeps the sign, and x - k is often negative.
        if (wrap > 0) return skyline[((x % w) + w) % w];
        return skyline[std::clamp(x, 0, w - 1)];
    };
    for (int x = 0; x < w; ++x) {
        float h = skyline[x];
        for (int y = std::max(0, static_cast<int>(h) - 1); y < cv.height(); ++y) {
            // Softens the skyline. With h = 40.3, row 39 is skipped, row 40 is blended at 0.7 and
            // row 41 is solid.
            float cover = clamp01(y + 1 - h);
            if (cover <= 0) continue;
            float depth = y - h;
            // light from the left: the faces that rise to the right are lit; looking further
            // aside with depth makes the faces run down from each peak
            int k = 3 + static_cast<int>(depth * 0.8f);
            float slope = (at(x + k) - at(x - k)) / (2.0f * k);
            // y grows downwards, so a negative slope is ground rising to the right and comes out
            // brighter. The effect tops out at 20 percent, reached at a slope of 0.125.
            float light = 1 - std::clamp(slope * 1.6f, -0.2f, 0.2f);
            float t = clamp01(depth / std::max(1.0f, cv.height() - h));
            Col c = gradientAt(colour, t);
            float grainy =
                fbm(x / 30.0f, y / 18.0f, 3, seed + 5, wrap > 0 ? std::max(1, wrap / 30) : 0);
            float fade = 1 - smoothstep(40, 200, depth);  // the shading fades into the haze below
            c = shade(c, 1 + (light - 1) * fade + (grainy - 0.5f) * 0.08f);
            // Reverses the skyline formula above, so the constants 0.35 and 0.9 must change in
            // both places.
            float peak =
                (baseY - h - amplitude * 0.35f) / (amplitude * 0.9f);  // 0 valley .. 1 summit
            // A negative snowLine turns snow off. Otherwise the cap deepens with height: 40 at a
            // peak of 0.9 gives 40 pixels, give or take up to 5 for the wavy lower edge.
            if (snowLine >= 0 && peak > 0.5f) {
                float snow = snowLine * 2.5f * (peak - 0.5f) + 3 * std::sin(x * 0.21f) +
                             2 * std::sin(x * 0.57f);
                if (depth < snow) c = mix(c, col(240, 244, 250), light >= 1 ? 0.9f : 0.7f);
            }
            cv.blend(x, y, c, cover);
        }
    }
}

void starField(Canvas& cv, int y0, int y1, int count, uint32_t seed, float brightness) {
    Rng rng(seed);
    Pen pen(cv);
    for (int i = 0; i < count; ++i) {
        float x = rng.range(0, static_cast<float>(cv.width()));
        float y = rng.range(static_cast<float>(y0), static_cast<float>(y1));
        float r = rng.range(0.5f, 1.4f);
        // All four random values are drawn before the size test, so the glints do not disturb
        // later stars and a larger count only adds to the same field.
        float a = rng.range(0.4f, 1.0f) * brightness;
        pen.circle(V2{x, y}, r, solid(col(255, 250, 235, a)));
        if (r > 1.25f) {
            pen.capsule(V2{x - 4, y}, V2{x + 4, y}, 0.35f, solid(col(255, 250, 235, a * 0.6f)));
            pen.capsule(V2{x, y - 4}, V2{x, y + 4}, 0.35f, solid(col(255, 250, 235, a * 0.6f)));
        }
    }
}

// The colours are matched to ButtonTheme's fields by position, so their order here must follow the
// order of its declaration.
ButtonTheme themeBlue() {
    return {col(96, 160, 250), col(30, 70, 170), col(14, 24, 60), col(250, 250, 245)};
}
ButtonTheme themeGreen() {
    return {col(110, 220, 120), col(30, 130, 60), col(10, 45, 20), col(250, 252, 240)};
}
ButtonTheme themeRed() {
    return {col(250, 120, 100), col(170, 40, 40), col(60, 12, 14), col(252, 245, 240)};
}
ButtonTheme themeGold() {
    return {col(255, 214, 110), col(205, 120, 30), col(70, 36, 8), col(255, 252, 235)};
}

void drawButton(Canvas& cv, float x0, float y0, float x1, float y1, const std::string& label,
                float cell, const ButtonTheme& theme, ButtonLook look, float glow) {
    Pen pen(cv);
    bool hi = look == ButtonLook::HIGHLIGHT;
    V2 c{(x0 + x1) / 2, (y0 + y1) / 2};
    float hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    // The corner radius follows the height on low buttons: a half height of 20 gives 9, and 14 is
    // the limit.
    float r = std::min(14.0f, hh * 0.45f);
    pen.box(V2{c.x, c.y + 4}, hw, hh, r, solid(col(10, 10, 30, 0.35f)));
    if (hi) {
        pen.box(c, hw + glow, hh + glow, r + glow, solid(col(255, 230, 120, 0.22f)));
        pen.box(c, hw + glow * 0.55f, hh + glow * 0.55f, r + glow * 0.55f,
                solid(col(255, 220, 110, 0.4f)));
    }
    pen.box(c, hw, hh, r, solid(hi ? col(120, 70, 10) : theme.edge));
    Col top = hi ? shade(theme.top, 1.25f) : theme.top;
    Col bottom = hi ? shade(theme.bottom, 1.2f) : theme.bottom;
    pen.box(c, hw - 2.5f, hh - 2.5f, r - 2, linear(V2{0, y0}, top, V2{0, y1}, bottom));
    pen.box(V2{c.x, y0 + hh * 0.45f}, hw - 7, hh * 0.32f, r * 0.6f,
            solid(col(255, 255, 255, hi ? 0.32f : 0.22f)));
    pen.fill(
        x0, y0, x1, y1,
        [&](V2 q) { return std::fabs(sdBox(q, c, hw - 3.5f, hh - 3.5f, r - 3)) - 0.6f; },
        solid(col(255, 255, 255, hi ? 0.6f : 0.35f)));
    if (hi)
        pen.fill(
            x0 - 3, y0 - 3, x1 + 3, y1 + 3,
            [&](V2 q) { return std::fabs(sdBox(q, c, hw - 1.2f, hh - 1.2f, r)) - 1.3f; },
            solid(col(255, 214, 90)));
    TextStyle s;
    s.cell = cell;
    Col text = hi ? col(255, 244, 160) : theme.text;
    // The gradient spans exactly the seven rows of the centred label.
    s.fill = linear(V2{0, c.y - 3.5f * cell}, text, V2{0, c.y + 3.5f * cell}, shade(text, 0.82f));
    s.outline = hi ? col(90, 45, 5) : theme.edge;
    s.outlineWidth = std::max(1.5f, cell * 0.45f);
    s.shadow = col(0, 0, 20, 0.45f);
    s.shadowOffset = V2{0, cell * 0.6f};
    drawTextCentred(pen, label, V2{c.x, c.y + 0.5f}, s);
}

void drawPanel(Canvas& cv, float x0, float y0, float x1, float y1, float radius, float opacity) {
    Pen pen(cv);
    V2 c{(x0 + x1) / 2, (y0 + y1) / 2};
    float hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    pen.box(V2{c.x + 3, c.y + 5}, hw, hh, radius, solid(col(0, 0, 10, opacity * 0.5f)));
    pen.box(c, hw, hh, radius,
            linear(V2{0, y0}, col(30, 40, 80, opacity), V2{0, y1}, col(12, 16, 40, opacity)));
    pen.fill(
        x0 - 2, y0 - 2, x1 + 2, y1 + 2,
        [&](V2 q) { return std::fabs(sdBox(q, c, hw - 1, hh - 1, radius)) - 0.9f; },
        solid(col(170, 200, 255, 0.55f)));
}

// y must be the top of the text as it will be drawn, because the gradient is fixed to the canvas
// and does not follow the letters.
TextStyle titleStyle(float cell, float y, Col top, Col bottom) {
    TextStyle s;
    s.cell = cell;
    s.fill = linear(V2{0, y}, top, V2{0, y + 7 * cell}, bottom);
    s.outline = col(30, 18, 40);
    s.outlineWidth = std::max(2.0f, cell * 0.5f);
    s.shadow = col(10, 5, 30, 0.5f);
    s.shadowOffset = V2{cell * 0.35f, cell * 0.55f};
    return s;
}

}  // namespace gen
