// The two courses. Walls are found by colour: rock tiles carry wall black (outlines and the
// mortar between stones), hazard tiles the hazard colour (spikes, fire, lava), decoration tiles
// neither, and the backgrounds none of the colours the collision scan looks for.
#include "Course.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Assets.h"
#include "Scenery.h"

namespace gen {

namespace {

const Rgb8 BLACK{0, 0, 0};
const Rgb8 HAZARD{255, 219, 115};
const Rgb8 ITEM_YELLOW{255, 255, 0};
const Rgb8 MAGENTA{255, 0, 255};
const Col HAZARD_COL = col(255, 219, 115);

// Course maps. The race lays every map row four times, 7800 pixels apart, the later copies over
// the earlier; so the map is written as four layers of 122 columns, and layer k (grid columns
// from 122 k on, the last one shorter) shows from stretch k of the course to the goal, shifted by
// 8 k pixels. Each stretch thus shows the gates of the stretches before it and adds its own,
// between them: the course grows harder towards the goal without repeating a stretch. A gate is
// a wall from the top and one from the bottom with an opening between; gates stand only between
// the item boxes (every 300 pixels of a stretch from x 100), so the boxes stay in the open.
//   # rock   ^ spikes or fire standing on rock   v the same hanging from rock
//   ~ lava   o mine   f h c > decoration (plants, hangings, clouds or crystals, a sign)
constexpr int MAP_ROWS = 10;
constexpr int LAYER_COLUMNS = 122;
constexpr int LAYERS = 4;
constexpr int GRID_COLUMNS = 469;  // 30016 pixels: the last layer ends at the course's end
constexpr int BOX_PERIOD = 300;    // item boxes stand at x 100 + 300 j of every stretch
constexpr int WINDOWS = COURSE_REPEAT / BOX_PERIOD;

struct Gate {
    int window;  // between the boxes at 100 + 300 j and 100 + 300 (j + 1) of a stretch
    int layer;   // the stretch it first shows in
    int top;     // first open row
    int rows;    // open rows
    int width;   // tiles
    bool hazards;
};

// The gate in window j of a stretch belongs to layer LAYER_OF[j % 4]; windows 0 and 1 of the
// first stretch are the open start.
const int LAYER_OF[4] = {0, 2, 1, 3};

std::vector<Gate> gates(int map) {
    const bool cave = map == 3;
    std::vector<Gate> out;
    for (int j = 2; j < WINDOWS; ++j) {
        Gate g;
        g.window = j;
        g.layer = LAYER_OF[j % 4];
        // openings wander up and down in a long slow wave with a quicker one over it
        const float wave =
            std::sin(j * 0.55f) * (cave ? 2.2f : 2.0f) + std::sin(j * 1.7f + 1) * 0.8f;
        if (!cave) {
            g.rows = g.layer < 2 ? 4 : 3;
            const float middle = 4.0f + wave;  // rows 1 .. 8 are open sky
            g.top =
                std::clamp(static_cast<int>(std::lround(middle - g.rows / 2.0f)), 1, 9 - g.rows);
            g.width = 2;
            g.hazards = g.layer >= 2;
        } else {
            g.rows = g.layer < 2 ? 3 : 2;
            const float middle =
                4.0f + wave * 0.7f;  // rows 1 .. 7 lie between the ceiling and the lava
            g.top =
                std::clamp(static_cast<int>(std::lround(middle - g.rows / 2.0f)), 1, 8 - g.rows);
            g.width = g.layer < 3 ? 2 : 3;
            g.hazards = g.layer >= 1;
        }
        out.push_back(g);
    }
    return out;
}

using Layer = std::vector<std::string>;

std::vector<Layer> layersOf(int map) {
    const bool cave = map == 3;
    std::vector<Layer> layers(LAYERS, Layer(MAP_ROWS, std::string(LAYER_COLUMNS, '.')));
    for (Layer& l : layers) {
        l[MAP_ROWS - 1] = std::string(LAYER_COLUMNS, '#');
        if (cave) {
            l[0] = std::string(LAYER_COLUMNS, '#');
            l[MAP_ROWS - 2] = std::string(LAYER_COLUMNS, '~');
        }
    }
    // the start is open down to the floor
    if (cave) layers[0][MAP_ROWS - 2].replace(0, 11, 11, '.');
    layers[0][2][1] = '>';
    for (const Gate& g : gates(map)) {
        Layer& l = layers[g.layer];
        // tile j of layer k starts at 64 j + 8 k of a stretch; the gate is centred in its window
        const int centre = BOX_PERIOD * g.window + 100 + 50 + BOX_PERIOD / 2 - 25;
        const int first =
            static_cast<int>(std::lround((centre - TILE * g.width / 2.0f - 8 * g.layer) / TILE));
        for (int c = first; c < first + g.width && c < LAYER_COLUMNS; ++c) {
            const int lowest = cave ? MAP_ROWS - 2 : MAP_ROWS - 1;
            for (int r = cave ? 1 : 0; r < g.top; ++r) l[r][c] = '#';
            for (int r = g.top + g.rows; r < lowest; ++r) l[r][c] = '#';
            if (g.hazards) {
                if (g.top > (cave ? 1 : 0)) l[g.top - 1][c] = 'v';
                if (g.top + g.rows < lowest) l[g.top + g.rows][c] = '^';
            }
        }
        // a little life on the walls: plants on the bottom wall, hangings under the top one
        const int c = first + (g.window % 2);
        if (!g.hazards && g.top + g.rows < (cave ? MAP_ROWS - 2 : MAP_ROWS - 1) && g.rows >= 3)
            l[g.top + g.rows - 1][c] = 'f';
        if (!g.hazards && g.top > 1 && g.rows >= 4) l[g.top][c] = 'h';
    }
    // floating decoration in the open between the gates of the first stretch
    for (int j = 3; j < WINDOWS; j += 4) {
        const int c = (BOX_PERIOD * j + 100 + 25) / TILE;
        const int r = (j / 4) % 2 == 0 ? 1 : 6;
        if (layers[0][r][c] == '.' && c < LAYER_COLUMNS) layers[0][r][c] = 'c';
    }
    return layers;
}

const std::vector<Layer>& mapLayers(int map) {
    static const std::vector<Layer> sky = layersOf(2), cave = layersOf(3);
    return map == 3 ? cave : sky;
}

// Rock tiles by the sides that face open space: up 1, right 2, down 4, left 8.
const int ROCK_TILE[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17};
constexpr int TILE_SPIKES_UP = 18, TILE_SPIKES_DOWN = 19, TILE_GROUND_DECOR = 21, TILE_HANGING = 22,
              TILE_FLOATING = 23, TILE_SIGN = 24, TILE_LAVA = 25, TILE_MINE = 26;
constexpr int SHEET_ROWS = 3;

enum class TileKind { WALL, HAZARD, DECORATION };

bool isRock(const Layer& l, int r, int c) {
    if (r < 0 || r >= MAP_ROWS) return true;
    if (c < 0 || c >= LAYER_COLUMNS) return l[r][std::clamp(c, 0, LAYER_COLUMNS - 1)] == '#';
    return l[r][c] == '#';
}

// ---------------------------------------------------------------- tiles

struct Stone {
    float d1, d2;
    int id;
    V2 toCentre;
};

// Cobblestones that repeat every 64 pixels, so neighbouring tiles meet seamlessly.
Stone stoneAt(V2 p, uint32_t seed) {
    Stone s{1e9f, 1e9f, 0, V2{0, 0}};
    for (int gy = 0; gy < 3; ++gy)
        for (int gx = 0; gx < 3; ++gx) {
            V2 f{(gx + 0.2f + 0.6f * hashUnit(gx, gy, seed)) * 64 / 3.0f,
                 (gy + 0.2f + 0.6f * hashUnit(gx, gy, seed + 7)) * 64 / 3.0f};
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    V2 q{f.x + ox * 64.0f, f.y + oy * 64.0f};
                    V2 d = p - q;
                    // squashed distance makes the stones wider than high
                    float dist = std::sqrt(d.x * d.x * 0.8f + d.y * d.y * 1.25f);
                    if (dist < s.d1) {
                        s.d2 = s.d1;
                        s.d1 = dist;
                        s.id = gy * 3 + gx;
                        s.toCentre = d;
                    } else if (dist < s.d2) {
                        s.d2 = dist;
                    }
                }
        }
    return s;
}

// Distance from p to the open side(s) of a rock cell, with rounded outer corners.
float openSideDistance(V2 p, int mask, float radius, bool& outside) {
    bool up = mask & 1, right = mask & 2, down = mask & 4, left = mask & 8;
    outside = false;
    float d = 1e9f;
    if (up) d = std::min(d, p.y);
    if (down) d = std::min(d, 64 - p.y);
    if (left) d = std::min(d, p.x);
    if (right) d = std::min(d, 64 - p.x);
    auto corner = [&](bool a, bool b, V2 c) {
        if (!(a && b)) return;
        V2 q = p - c;
        bool inQuadrant = (c.x < 32 ? p.x < c.x : p.x > c.x) && (c.y < 32 ? p.y < c.y : p.y > c.y);
        if (!inQuadrant) return;
        float r = len(q);
        if (r > radius) outside = true;
        d = std::min(d, radius - r);
    };
    corner(up, left, V2{radius, radius});
    corner(up, right, V2{64 - radius, radius});
    corner(down, left, V2{radius, 64 - radius});
    corner(down, right, V2{64 - radius, 64 - radius});
    return d;
}

void rockTile(Canvas& cv, int ox, int oy, int map, int mask) {
    const bool sky = map != 3;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            V2 p{x + 0.5f, y + 0.5f};
            bool outside = false;
            float edge = openSideDistance(p, mask, 14, outside);
            if (outside) continue;
            Col c;
            if (edge < 3) {
                c = col(0, 0, 0);
            } else {
                Stone s = stoneAt(p, sky ? 101 : 202);
                float border = s.d2 - s.d1;
                float n = fbm(x / 9.0f, y / 9.0f, 3, sky ? 5 : 6, 7);
                if (border < 2.2f) {
                    c = col(0, 0, 0);
                } else {
                    float tone = hashUnit(s.id, 3, sky ? 11 : 12);
                    Col base = sky ? mix(col(150, 118, 88), col(190, 160, 120), tone)
                                   : mix(col(52, 40, 78), col(78, 62, 110), tone);
                    // light from the top left bevels each stone
                    float light = -(s.toCentre.x * 0.6f + s.toCentre.y * 0.8f) / 14.0f;
                    float rim = smoothstep(2.2f, 6.0f, border);
                    c = shade(base,
                              0.82f + 0.3f * clamp01(0.5f + light * 0.5f) + (n - 0.5f) * 0.25f);
                    c = mix(shade(base, 0.55f), c, rim);
                }
                if (!sky && edge < 6)
                    c = mix(col(40, 230, 255), col(200, 120, 255), clamp01(y / 64.0f));
            }
            // a grass cap on open tops of the sky course, moss below its overhangs
            if (sky && (mask & 1) && edge >= 3) {
                float blades = 10 + 3 * std::sin(x * 1.7f) + 2 * std::sin(x * 0.9f + 1);
                if (y < blades)
                    c = mix(col(120, 210, 80), col(60, 150, 50), y / blades);
                else if (y < blades + 2.5f)
                    c = col(40, 96, 36);
            }
            if (sky && (mask & 4) && !(mask & 1) && edge >= 3 &&
                64 - y < 9 + 3 * std::sin(x * 0.7f))
                c = mix(c, col(70, 120, 60), 0.6f);
            cv.set(ox + x, oy + y, c);
        }
}

void spikesTile(Pen& pen, bool up) {
    for (int i = 0; i < 4; ++i) {
        float x = 8 + i * 16.0f;
        float base = up ? 64.0f : 0.0f;
        float tip = up ? 22.0f : 42.0f;
        std::vector<V2> spike{{x - 7.5f, base}, {x, tip}, {x + 7.5f, base}};
        pen.polygonOutline(spike, 1.3f, col(120, 64, 20));
        pen.polygon(spike, solid(HAZARD_COL));
        pen.capsule(V2{x - 5, up ? base - 4 : base + 4}, V2{x - 1, up ? tip + 10 : tip - 10}, 0.8f,
                    solid(col(255, 246, 210)));
    }
    // the bolts that hold the spikes to the rock
    float y = up ? 61.0f : 3.0f;
    pen.box(V2{32, y}, 31, 3, 1.5f, solid(col(150, 100, 40)));
}

void fireTile(Pen& pen, bool up) {
    // a vent with a jet of fire; the fire's core is the hazard colour
    float dir = up ? 1.0f : -1.0f;
    float base = up ? 64.0f : 0.0f;
    pen.box(V2{32, base - dir * 4}, 20, 5, 2, solid(col(60, 56, 70)));
    pen.box(V2{32, base - dir * 4}, 17, 3, 1, solid(col(110, 100, 120)));
    auto flameShape = [&](float w, float h, float lean) {
        std::vector<V2> out;
        out.push_back(V2{32 - w, base - dir * 8});
        for (int i = 1; i < 12; ++i) {
            float t = i / 12.0f;
            float hw = w * (1 - t) * (0.8f + 0.2f * std::sin(t * 9));
            out.push_back(V2{32 - hw + lean * t, base - dir * (8 + h * t)});
        }
        out.push_back(V2{32 + lean, base - dir * (8 + h)});
        for (int i = 11; i >= 1; --i) {
            float t = i / 12.0f;
            float hw = w * (1 - t) * (0.8f + 0.2f * std::cos(t * 7));
            out.push_back(V2{32 + hw + lean * t, base - dir * (8 + h * t)});
        }
        out.push_back(V2{32 + w, base - dir * 8});
        return out;
    };
    pen.polygon(flameShape(17, 54, 3), solid(col(230, 70, 40)));
    pen.polygon(flameShape(14, 48, 2), solid(col(255, 150, 50)));
    pen.polygon(flameShape(11, 40, 1), solid(HAZARD_COL));
    pen.polygon(flameShape(5, 22, 0), solid(col(255, 246, 220)));
}

void lavaTile(Canvas& cv, int ox, int oy) {
    const float k = 2 * PI / 64;  // every wave repeats within the tile, so lava cells join up
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float surface = 6 + 2.5f * std::sin(x * 2 * k) + 1.5f * std::sin(x * 4 * k + 1);
            if (y < surface - 1) continue;
            // slow wavy bands of cooler molten rock below a glowing crust
            float band = std::sin(y * 0.32f + 1.6f * std::sin(x * k * 2 + y * 0.05f) +
                                  0.8f * std::sin(x * k * 3));
            Col c = HAZARD_COL;
            if (band > 0.78f)
                c = col(255, 168, 70);
            else if (band > 0.55f)
                c = col(255, 196, 96);
            if (y > 48 && band < -0.7f) c = col(242, 128, 52);
            if (y < surface + 2)
                c = col(255, 248, 214);
            else if (y < surface + 3.5f)
                c = col(255, 184, 84);
            cv.set(ox + x, oy + y, c);
        }
    Pen pen(cv, Xform::make(static_cast<float>(ox), static_cast<float>(oy), 1, 0));
    pen.ring(V2{18, 30}, 3.5f, 1.3f, solid(col(255, 246, 210)));
    pen.ring(V2{46, 44}, 2.5f, 1.3f, solid(col(255, 246, 210)));
    pen.circle(V2{40, 22}, 1.5f, solid(col(255, 246, 210)));
}

void mineTile(Pen& pen) {
    V2 c{32, 32};
    for (int i = 0; i < 8; ++i) {
        float a = i * PI / 4 + PI / 8;
        V2 dir{std::cos(a), std::sin(a)};
        V2 side{-dir.y, dir.x};
        std::vector<V2> spike{c + dir * 12 + side * 5, c + dir * 27, c + dir * 12 - side * 5};
        pen.polygonOutline(spike, 1.2f, col(120, 60, 20));
        pen.polygon(spike, solid(HAZARD_COL));
    }
    pen.circle(c, 16, solid(col(0, 0, 0)));
    pen.circle(c, 13, radial(V2{27, 27}, 16, col(160, 70, 90), col(70, 20, 40)));
    pen.circle(V2{27, 26}, 3.5f, solid(col(240, 180, 200)));
    pen.circle(c, 4, solid(col(255, 90, 80)));
}

void groundDecor(Pen& pen, bool sky) {
    if (sky) {
        pen.ellipse(V2{32, 58}, 26, 10, solid(col(30, 90, 40)));
        pen.ellipse(V2{32, 57}, 24, 8.5f,
                    linear(V2{0, 48}, col(110, 200, 90), V2{0, 64}, col(50, 130, 50)));
        pen.ellipse(V2{20, 52}, 11, 8,
                    linear(V2{0, 44}, col(130, 215, 100), V2{0, 60}, col(60, 140, 55)));
        pen.ellipse(V2{42, 50}, 12, 9,
                    linear(V2{0, 41}, col(130, 215, 100), V2{0, 59}, col(60, 140, 55)));
        const V2 flowers[5] = {{14, 48}, {24, 44}, {36, 42}, {47, 46}, {31, 52}};
        for (int i = 0; i < 5; ++i) {
            Col petal = i % 2 ? col(255, 120, 160) : col(250, 240, 250);
            for (int k = 0; k < 5; ++k) {
                float a = k * 2 * PI / 5;
                pen.circle(flowers[i] + V2{std::cos(a) * 2.6f, std::sin(a) * 2.6f}, 2,
                           solid(petal));
            }
            pen.circle(flowers[i], 1.6f, solid(col(250, 170, 40)));
        }
    } else {
        // glowing mushrooms
        const float xs[3] = {16, 34, 50};
        const float hs[3] = {22, 34, 18};
        for (int i = 0; i < 3; ++i) {
            float x = xs[i], h = hs[i];
            pen.capsule(V2{x, 64}, V2{x + 1, 64 - h}, 2.5f, solid(col(200, 190, 220)));
            pen.ellipse(V2{x + 1, 64 - h}, 10 - i * 1.5f, 6, solid(col(30, 120, 150)));
            pen.ellipse(
                V2{x + 1, 64 - h - 1}, 9 - i * 1.5f, 5,
                linear(V2{0, 58 - h}, col(150, 255, 250), V2{0, 66 - h}, col(40, 190, 220)));
            pen.circle(V2{x - 3, 63 - h}, 1.3f, solid(col(230, 255, 255)));
            pen.circle(V2{x + 4, 62 - h}, 1.0f, solid(col(230, 255, 255)));
        }
    }
}

void hangingDecor(Pen& pen, bool sky) {
    if (sky) {
        const float xs[4] = {10, 24, 38, 52};
        const float ls[4] = {40, 56, 30, 48};
        for (int i = 0; i < 4; ++i) {
            std::vector<V2> vine;
            for (int k = 0; k <= 8; ++k) {
                float t = k / 8.0f;
                vine.push_back(V2{xs[i] + 3 * std::sin(t * 5 + i), t * ls[i]});
            }
            pen.polyline(vine, 1.6f, solid(col(40, 110, 45)));
            for (int k = 1; k < 8; k += 2) {
                V2 p = vine[k];
                pen.ellipse(V2{p.x + 3, p.y}, 3.2f, 1.8f, solid(col(110, 200, 90)));
            }
        }
    } else {
        pen.capsule(V2{32, 0}, V2{32, 26}, 1.4f, solid(col(110, 100, 130)));
        for (int k = 0; k < 5; ++k)
            pen.ellipseRing(V2{32, 3.0f + k * 5}, 1.6f, 2.6f, 1, solid(col(150, 140, 170)));
        pen.circle(V2{32, 42}, 18,
                   radial(V2{32, 42}, 18, col(255, 200, 120, 0.5f), col(255, 160, 90, 0)));
        pen.box(V2{32, 28}, 8, 2.5f, 1, solid(col(90, 80, 100)));
        pen.box(V2{32, 40}, 7, 10, 3,
                linear(V2{0, 30}, col(255, 236, 170), V2{0, 50}, col(255, 160, 70)));
        pen.box(V2{32, 52}, 8, 2.5f, 1, solid(col(90, 80, 100)));
        pen.capsule(V2{27, 32}, V2{27, 48}, 0.8f, solid(col(110, 90, 80)));
        pen.capsule(V2{37, 32}, V2{37, 48}, 0.8f, solid(col(110, 90, 80)));
    }
}

void floatingDecor(Pen& pen, bool sky) {
    if (sky) {
        std::vector<std::pair<V2, float>> puffs{
            {{18, 38}, 11}, {{30, 30}, 14}, {{44, 34}, 12}, {{52, 40}, 8}};
        for (auto& p : puffs) pen.circle(p.first, p.second, solid(col(196, 210, 238)));
        for (auto& p : puffs)
            pen.circle(p.first + V2{-1, -1.5f}, p.second - 1.5f, solid(col(244, 248, 255)));
        pen.box(V2{34, 44}, 24, 4, 4, solid(col(214, 226, 246)));
    } else {
        const V2 base{32, 40};
        const float angles[4] = {-0.6f, -0.15f, 0.3f, 0.75f};
        const float lengths[4] = {18, 28, 22, 14};
        for (int i = 0; i < 4; ++i) {
            V2 dir{std::sin(angles[i]), -std::cos(angles[i])};
            V2 side{-dir.y, dir.x};
            std::vector<V2> crystal{base + side * 5, base + side * 5 + dir * lengths[i] * 0.8f,
                                    base + dir * lengths[i],
                                    base - side * 5 + dir * lengths[i] * 0.8f, base - side * 5};
            pen.polygonOutline(crystal, 1.2f, col(40, 20, 80));
            pen.polygon(crystal, linear(base, col(110, 60, 200), base + dir * lengths[i],
                                        col(200, 160, 255)));
            pen.capsule(base + side * 2, base + side * 2 + dir * lengths[i] * 0.7f, 0.8f,
                        solid(col(235, 220, 255)));
        }
        pen.ellipse(V2{32, 44}, 14, 5, solid(col(70, 56, 100)));
    }
}

void signDecor(Pen& pen, bool sky) {
    if (sky) {
        pen.capsule(V2{20, 0}, V2{20, 22}, 1, solid(col(90, 60, 40)));
        pen.capsule(V2{44, 0}, V2{44, 22}, 1, solid(col(90, 60, 40)));
        pen.box(V2{32, 34}, 26, 13, 3, solid(col(90, 52, 30)));
        pen.box(V2{32, 34}, 24, 11, 2,
                linear(V2{0, 23}, col(220, 170, 110), V2{0, 45}, col(170, 115, 70)));
        std::vector<V2> arrow{{14, 31}, {34, 31}, {34, 25}, {48, 34}, {34, 43}, {34, 37}, {14, 37}};
        pen.polygonOutline(arrow, 1.2f, col(110, 20, 20));
        pen.polygon(arrow, solid(col(230, 60, 50)));
    } else {
        pen.box(V2{32, 32}, 27, 15, 5, solid(col(40, 20, 70)));
        pen.fill(
            0, 0, 64, 64,
            [&](V2 q) {
                return std::fabs(sdBox(q, V2{32, 32}, 25, 13, 4)) - 1.2f;
            },
            solid(col(255, 80, 210)));
        std::vector<V2> arrow{{14, 29}, {32, 29}, {32, 23}, {47, 32}, {32, 41}, {32, 35}, {14, 35}};
        pen.polygon(arrow, solid(col(90, 250, 255)));
    }
}

// Keeps each tile to its role: walls may be black, hazards use the hazard colour, decoration
// uses neither; nothing is item yellow or the course's see-through magenta.
void enforceKinds(Picture& sheet, const std::vector<std::pair<int, TileKind>>& kinds) {
    for (auto& [tile, kind] : kinds) {
        int cx = tile % 10 == 0 ? 9 : tile % 10 - 1, cy = tile / 10;
        Picture cell = cropPicture(sheet, cx * 64, cy * 64, 64, 64);
        std::vector<Rgb8> forbidden{ITEM_YELLOW, MAGENTA};
        if (kind != TileKind::HAZARD) forbidden.push_back(HAZARD);
        if (kind == TileKind::DECORATION) forbidden.push_back(BLACK);
        avoidColours(cell, forbidden);
        paste(sheet, cell, cx * 64, cy * 64);
    }
}

V2 tileOrigin(int tile) {
    int cx = tile % 10 == 0 ? 9 : tile % 10 - 1, cy = tile / 10;
    return V2{cx * 64.0f, cy * 64.0f};
}

Canvas buildSheet(int map) {
    Canvas cv(640, 64 * SHEET_ROWS);
    bool sky = map != 3;
    for (int mask = 0; mask < 16; ++mask) {
        V2 o = tileOrigin(ROCK_TILE[mask]);
        rockTile(cv, static_cast<int>(o.x), static_cast<int>(o.y), map, mask);
    }
    // each drawn tile gets a canvas of its own, so nothing spills into its neighbours
    auto draw = [&](int tile, auto painter) {
        Canvas one(64, 64);
        Pen p(one);
        painter(p);
        V2 o = tileOrigin(tile);
        cv.draw(one, static_cast<int>(o.x), static_cast<int>(o.y));
    };
    draw(TILE_SPIKES_UP, [&](Pen& p) { sky ? spikesTile(p, true) : fireTile(p, true); });
    draw(TILE_SPIKES_DOWN, [&](Pen& p) { sky ? spikesTile(p, false) : fireTile(p, false); });
    draw(TILE_GROUND_DECOR, [&](Pen& p) { groundDecor(p, sky); });
    draw(TILE_HANGING, [&](Pen& p) { hangingDecor(p, sky); });
    draw(TILE_FLOATING, [&](Pen& p) { floatingDecor(p, sky); });
    draw(TILE_SIGN, [&](Pen& p) { signDecor(p, sky); });
    draw(TILE_MINE, [&](Pen& p) { mineTile(p); });
    V2 lava = tileOrigin(TILE_LAVA);
    lavaTile(cv, static_cast<int>(lava.x), static_cast<int>(lava.y));
    return cv;
}

Picture sheetPicture(int map) {
    Picture p = toKeyed(buildSheet(map), WHITE_KEY);
    std::vector<std::pair<int, TileKind>> kinds;
    for (int t : ROCK_TILE) kinds.push_back({t, TileKind::WALL});
    for (int t : {TILE_SPIKES_UP, TILE_SPIKES_DOWN, TILE_LAVA, TILE_MINE})
        kinds.push_back({t, TileKind::HAZARD});
    for (int t : {TILE_GROUND_DECOR, TILE_HANGING, TILE_FLOATING, TILE_SIGN})
        kinds.push_back({t, TileKind::DECORATION});
    enforceKinds(p, kinds);
    return p;
}

// ---------------------------------------------------------------- backgrounds

Canvas skyBackground() {
    Canvas cv(1000, 600);
    skyGradient(cv, 0, 600,
                {{0, col(70, 140, 232)},
                 {0.5f, col(140, 196, 250)},
                 {0.8f, col(206, 230, 252)},
                 {1, col(236, 238, 240)}});
    Pen pen(cv);
    // faint sun glow that wraps with the picture
    for (int k = -1; k <= 1; ++k)
        pen.circle(V2{640.0f + k * 1000, 120}, 160,
                   radial(V2{640.0f + k * 1000, 120}, 160, col(255, 252, 230, 0.5f),
                          col(255, 250, 230, 0)));
    drawCloud(cv, V2{120, 90}, 260, col(250, 252, 255), col(214, 226, 246), 71, 1000);
    drawCloud(cv, V2{560, 60}, 200, col(250, 252, 255), col(214, 226, 246), 72, 1000);
    drawCloud(cv, V2{860, 150}, 300, col(250, 252, 255), col(210, 222, 244), 73, 1000);
    mountainRange(cv, 470, 120, 250, {{0, col(150, 170, 220)}, {1, col(130, 160, 210)}}, 74, 1000,
                  18);
    drawCloud(cv, V2{330, 330}, 240, col(240, 244, 252), col(200, 212, 236), 75, 1000);
    mountainRange(cv, 560, 90, 125, {{0, col(110, 170, 140)}, {1, col(80, 140, 120)}}, 76, 1000);
    drawCloud(cv, V2{760, 470}, 360, col(244, 248, 255), col(206, 218, 240), 77, 1000);
    drawCloud(cv, V2{200, 540}, 320, col(244, 248, 255), col(206, 218, 240), 78, 1000);
    return cv;
}

Canvas caveBackground() {
    Canvas cv(1000, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x) {
            float t = y / 600.0f;
            Col c = gradientAt(
                {{0, col(22, 12, 40)}, {0.5f, col(44, 24, 72)}, {1, col(30, 16, 50)}}, t);
            float n = fbm(x / 125.0f, y / 125.0f, 5, 81, 8);
            c = shade(c, 0.8f + 0.45f * n);
            cv.set(x, y, c);
        }
    Pen pen(cv);
    // far stalactites and stalagmites, wrapping with the picture
    Rng rng(82);
    for (int i = 0; i < 22; ++i) {
        float x = rng.range(0, 1000), w = rng.range(18, 46), h = rng.range(60, 190);
        bool top = i % 2 == 0;
        Col c = top ? col(56, 34, 86) : col(60, 36, 90);
        for (int k = -1; k <= 1; ++k) {
            float xx = x + k * 1000;
            std::vector<V2> cone = top ? std::vector<V2>{{xx - w, -2},
                                                         {xx + w, -2},
                                                         {xx + w * 0.2f, h},
                                                         {xx - w * 0.1f, h - 6}}
                                       : std::vector<V2>{{xx - w, 602},
                                                         {xx + w, 602},
                                                         {xx + w * 0.15f, 600 - h},
                                                         {xx - w * 0.2f, 606 - h}};
            pen.polygon(cone, linear(V2{0, top ? 0.0f : 600.0f}, shade(c, 0.8f),
                                     V2{0, top ? h : 600 - h}, shade(c, 1.25f)));
        }
    }
    // glowing crystals and light shafts
    for (int i = 0; i < 9; ++i) {
        float x = rng.range(0, 1000), y = rng.range(140, 480);
        Col glow = i % 2 ? col(80, 220, 255) : col(230, 100, 255);
        for (int k = -1; k <= 1; ++k) {
            V2 c{x + k * 1000, y};
            pen.circle(c, 46, radial(c, 46, withAlpha(glow, 0.28f), withAlpha(glow, 0)));
            for (int j = 0; j < 3; ++j) {
                float a = -0.5f + j * 0.5f;
                V2 dir{std::sin(a), -std::cos(a)};
                V2 side{-dir.y, dir.x};
                float l = 14 + j % 2 * 8;
                pen.polygon({c + side * 3.5f, c + dir * l, c - side * 3.5f},
                            solid(withAlpha(shade(glow, 0.8f), 0.75f)));
            }
        }
    }
    for (int k = -1; k <= 1; ++k)
        for (int i = 0; i < 3; ++i) {
            float x = 180 + i * 330 + k * 1000.0f;
            pen.polygon({{x, 0}, {x + 60, 0}, {x + 160, 600}, {x + 60, 600}},
                        solid(col(150, 120, 255, 0.06f)));
        }
    for (int i = 0; i < 120; ++i) {
        float x = rng.range(0, 1000), y = rng.range(0, 600);
        float r = rng.range(0.6f, 1.6f), a = rng.range(0.3f, 0.8f);
        pen.circle(V2{x, y}, r, solid(col(190, 240, 255, a)));
    }
    return cv;
}

Picture backgroundPicture(int map) {
    Picture p = toPicture(courseBackground(map));
    // the background is never a wall, a hazard, an item or a hole
    avoidColours(p, {BLACK, HAZARD, ITEM_YELLOW, MAGENTA});
    return p;
}

int tileOf(const Layer& l, int r, int c) {
    char ch = l[r][c];
    switch (ch) {
        case '#': {
            int mask = 0;
            if (!isRock(l, r - 1, c)) mask |= 1;
            if (!isRock(l, r, c + 1)) mask |= 2;
            if (!isRock(l, r + 1, c)) mask |= 4;
            if (!isRock(l, r, c - 1)) mask |= 8;
            return ROCK_TILE[mask];
        }
        case '^':
            return TILE_SPIKES_UP;
        case 'v':
            return TILE_SPIKES_DOWN;
        case '~':
            return TILE_LAVA;
        case 'o':
            return TILE_MINE;
        case 'f':
            return TILE_GROUND_DECOR;
        case 'h':
            return TILE_HANGING;
        case 'c':
            return TILE_FLOATING;
        case '>':
            return TILE_SIGN;
        default:
            return 0;
    }
}

}  // namespace

const Canvas& courseBackground(int map) {
    static const Canvas sky = skyBackground(), cave = caveBackground();
    return map == 3 ? cave : sky;
}

std::vector<std::vector<int>> courseRows(int map) {
    const std::vector<Layer>& layers = mapLayers(map);
    std::vector<std::vector<int>> rows(MAP_ROWS);
    for (int r = 0; r < MAP_ROWS; ++r) {
        for (int c = 0; c < GRID_COLUMNS; ++c) {
            const int k = std::min(c / LAYER_COLUMNS, LAYERS - 1);
            rows[r].push_back(tileOf(layers[k], r, c - k * LAYER_COLUMNS));
        }
        // the last value of a row is read but never drawn
        rows[r].push_back(0);
    }
    return rows;
}

Canvas courseView(int map, int x0, int width) {
    static const Picture sheets[2] = {sheetPicture(2), sheetPicture(3)};
    const Canvas& bg = courseBackground(map);
    const Picture& sheet = sheets[map == 3 ? 1 : 0];
    Canvas view(width, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < width; ++x) view.set(x, y, bg.get(((x0 + x) % 1000 + 1000) % 1000, y));
    auto rows = courseRows(map);
    for (int repeat = 0; repeat < 4; ++repeat)
        for (int r = 0; r < MAP_ROWS; ++r)
            for (int c = 0; c < GRID_COLUMNS; ++c) {
                int v = rows[r][c];
                if (v == 0) continue;
                int tx = repeat * COURSE_REPEAT + c * TILE - x0;
                if (tx + TILE <= 0 || tx >= width) continue;
                V2 o = tileOrigin(v);
                for (int y = 0; y < TILE; ++y)
                    for (int x = 0; x < TILE; ++x) {
                        const Rgb8& px =
                            sheet.at(static_cast<int>(o.x) + x, static_cast<int>(o.y) + y);
                        if (px == WHITE_KEY) continue;
                        view.set(tx + x, r * TILE + y, col(px.r, px.g, px.b));
                    }
            }
    return view;
}

void writeCourses(Output& out) {
    for (int map = 2; map <= 3; ++map) {
        char name[64];
        std::snprintf(name, sizeof name, "image/field%d.bmp", map);
        out.picture(name, backgroundPicture(map));
        std::snprintf(name, sizeof name, "image/맵칩%d.bmp", map);
        out.picture(name, sheetPicture(map));
        std::string text;
        for (auto& row : courseRows(map)) {
            for (size_t i = 0; i < row.size(); ++i) {
                text += std::to_string(row[i]);
                text += ' ';
            }
            text += std::to_string(ROW_END);
            text += '\n';
        }
        std::snprintf(name, sizeof name, "TileMap/TileMap%d.txt", map);
        out.text(name, text);
    }
}

}  // namespace gen
