#include "Font.h"

#include <cstring>

namespace gen {

namespace {

struct Glyph {
    char ch;
    const char* rows[7];
};

const Glyph GLYPHS[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
    {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

const Glyph* find(char c) {
    for (const auto& g : GLYPHS)
        if (g.ch == c) return &g;
    return nullptr;
}

int glyphWidth(const Glyph* g) {
    if (!g) return 0;
    if (g->ch == ' ') return 3;
    if (g->ch == '.' || g->ch == ':' || g->ch == '!' || g->ch == '\'' || g->ch == ',') {
        return 3;  // narrow glyphs sit in columns 1..2
    }
    return 5;
}

int glyphFirstColumn(const Glyph* g) {
    if (g && (g->ch == '.' || g->ch == ':' || g->ch == '!' || g->ch == '\'' || g->ch == ',')) {
        return g->ch == '!' ? 1 : 0;
    }
    return 0;
}

void glyphCells(const Glyph* g, V2 origin, const TextStyle& s, std::vector<V2>& out) {
    int first = glyphFirstColumn(g);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c)
            if (g->rows[r][c] == '#') {
                float x = origin.x + (c - first + 0.5f) * s.cell + (6.5f - r) * s.slant * s.cell;
                out.push_back(V2{x, origin.y + (r + 0.5f) * s.cell});
            }
}

void drawCells(Pen& pen, const std::vector<V2>& cells, const TextStyle& s, const Paint& paint,
               float grow, V2 offset) {
    if (cells.empty()) return;
    float h = s.cell / 2;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& c : cells) {
        x0 = std::min(x0, c.x - h);
        y0 = std::min(y0, c.y - h);
        x1 = std::max(x1, c.x + h);
        y1 = std::max(y1, c.y + h);
    }
    float slantShear = s.slant;
    auto sdf = [&](V2 q) {
        q = q - offset;
        float d = 1e9f;
        for (auto& c : cells) {
            // Slanted letters shear each block with the slant.
            float dy = q.y - c.y;
            V2 qs{q.x + dy * slantShear, q.y};
            d = std::min(d, sdBox(qs, c, h, h, 0));
        }
        return d;
    };
    pen.fill(x0 + offset.x - s.cell, y0 + offset.y, x1 + offset.x + s.cell, y1 + offset.y, sdf,
             paint, grow);
}

}  // namespace

float textWidth(const std::string& text, const TextStyle& s) {
    float w = 0;
    int n = 0;
    for (char ch : text) {
        const Glyph* g = find(ch);
        if (!g) continue;
        if (n++) w += s.spacing * s.cell;
        w += glyphWidth(g) * s.cell;
    }
    return w;
}

float textHeight(const TextStyle& s) { return 7 * s.cell; }

void drawText(Pen& pen, const std::string& text, V2 topLeft, const TextStyle& s) {
    std::vector<std::vector<V2>> glyphs;
    float x = topLeft.x;
    for (char ch : text) {
        const Glyph* g = find(ch);
        if (!g) continue;
        std::vector<V2> cells;
        glyphCells(g, V2{x, topLeft.y}, s, cells);
        glyphs.push_back(cells);
        x += (glyphWidth(g) + s.spacing) * s.cell;
    }
    float grow = s.outlineWidth / std::max(pen.xform().scale(), 1e-3f);
    if (s.shadow.a > 0)
        for (auto& cells : glyphs) drawCells(pen, cells, s, solid(s.shadow), grow, s.shadowOffset);
    if (s.outlineWidth > 0)
        for (auto& cells : glyphs) drawCells(pen, cells, s, solid(s.outline), grow, V2{0, 0});
    for (auto& cells : glyphs) drawCells(pen, cells, s, s.fill, 0, V2{0, 0});
}

void drawTextCentred(Pen& pen, const std::string& text, V2 centre, const TextStyle& s) {
    drawText(pen, text, V2{centre.x - textWidth(text, s) / 2, centre.y - textHeight(s) / 2}, s);
}

Paint verticalGradient(float top, float bottom, Col c0, Col c1) {
    return linear(V2{0, top}, c0, V2{0, bottom}, c1);
}

}  // namespace gen
