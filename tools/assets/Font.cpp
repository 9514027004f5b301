/*
 * Turns a string into shapes on a Pen by looking up each character in a table of 5 x 7 bitmaps and
 * testing sampled points against the lit blocks. drawText() places the glyphs from left to right,
 * then paints them in up to three passes through drawGlyph(), which hands the Pen a point test
 * instead of a list of squares. textWidth() walks the string by the same rules as drawText(), so a
 * change to the advance or to skipping in one must be made in the other, or centred text drifts.
 */
#include "Font.h"

#include <cstring>

namespace gen {

namespace {

struct Glyph {
    char ch;
    const char* rows[7];
};

// Each row must have five characters, because lit() indexes columns 0 to 4 without looking at the
// string's length. There are no lower-case letters, so callers pass capitals.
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
    // Null means the character has no glyph. Both text loops then skip it without advancing, so
    // "AbC" measures and draws exactly like "AC".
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
        // The '!' has its ink in column 2 only. Starting at column 1 puts that ink in the middle
        // of its three-block advance.
        return g->ch == '!' ? 1 : 0;
    }
    return 0;
}

// A placed glyph: its 5 x 7 blocks from an origin, in unslanted block coordinates.
struct Placed {
    const Glyph* glyph;
    int first;  // first column used
    V2 origin;
    bool lit(int c, int r) const {
        c += first;
        // The range checks come first and guard the array access: drawGlyph() asks about
        // neighbouring blocks too, so c and r can lie outside the bitmap.
        return r >= 0 && r < 7 && c >= 0 && c < 5 && glyph->rows[r][c] == '#';
    }
};

void drawGlyph(Pen& pen, const Placed& g, const TextStyle& s, const Paint& paint, float grow,
               V2 offset) {
    const float cell = s.cell;
    // How many blocks away a lit block can still touch the grown shape. With cell 4, a grow of 3
    // gives 1 and a grow of 5 gives 2.
    const int reach = static_cast<int>(std::ceil(grow / cell));
    // slanted letters lean to the right, their baseline stays put
    auto toBlocks = [&](V2 q, float& u, float& v) {
        q = q - offset - g.origin;
        // This undoes the slant for the sample point instead of moving the blocks. At the
        // baseline, q.y = 7 * cell, the shift is zero; at the top it is 7 * cell * slant, which is
        // 5.6 units for cell 4 and slant 0.2.
        u = (q.x + (q.y - 7 * cell) * s.slant) / cell;
        v = q.y / cell;
    };
    auto inside = [&](V2 q) {
        float u, v;
        toBlocks(q, u, v);
        // floor() is needed before the cast, which rounds towards zero: a point at -0.3 would
        // otherwise count as block 0 and widen the glyph to the left.
        int cu = static_cast<int>(std::floor(u)), cv = static_cast<int>(std::floor(v));
        if (grow <= 0) return g.lit(cu, cv);
        for (int r = cv - reach; r <= cv + reach; ++r)
            for (int c = cu - reach; c <= cu + reach; ++c) {
                if (!g.lit(c, r)) continue;
                // Distance from the point to the nearest edge of block c, zero when it is within
                // the block. Together with dy this gives round corners to the outline, as only
                // points within a circle of radius grow pass.
                float dx = std::max({c - u, 0.0f, u - (c + 1)}) * cell;
                float dy = std::max({r - v, 0.0f, v - (r + 1)}) * cell;
                if (dx * dx + dy * dy <= grow * grow) return true;
            }
        return false;
    };
    // The sampled area is widened by the full lean on both sides, so it covers a slant of either
    // sign.
    float w = 5 * cell, h = 7 * cell, lean = 7 * cell * std::fabs(s.slant);
    V2 o = g.origin + offset;
    pen.fillSampled(o.x - grow - lean - 1, o.y - grow - 1, o.x + w + grow + lean + 1,
                    o.y + h + grow + 1, inside, paint);
}

}  // namespace

float textWidth(const std::string& text, const TextStyle& s) {
    float w = 0;
    int n = 0;
    for (char ch : text) {
        const Glyph* g = find(ch);
        if (!g) continue;
        // Spacing goes between glyphs only. "A!" with cell 4 and spacing 1 is 20 + 4 + 12 = 36
        // wide.
        if (n++) w += s.spacing * s.cell;
        w += glyphWidth(g) * s.cell;
    }
    return w;
}

float textHeight(const TextStyle& s) { return 7 * s.cell; }

void drawText(Pen& pen, const std::string& text, V2 topLeft, const TextStyle& s) {
    std::vector<Placed> glyphs;
    float x = topLeft.x;
    for (char ch : text) {
        const Glyph* g = find(ch);
        if (!g) continue;
        glyphs.push_back(Placed{g, glyphFirstColumn(g), V2{x, topLeft.y}});
        x += (glyphWidth(g) + s.spacing) * s.cell;
    }
    // The outline width is given in canvas pixels but drawGlyph() works in pen units, so a width
    // of 3 under a scale of 2 becomes 1.5. The lower bound avoids dividing by zero.
    float grow = s.outlineWidth / std::max(pen.xform().scale(), 1e-3f);
    // Each pass covers the whole string before the next one starts. Done letter by letter, the
    // outline or shadow of one letter would paint over the fill of the letter before it. The
    // shadow is grown as well, so it matches the outlined shape.
    if (s.shadow.a > 0)
        for (auto& g : glyphs) drawGlyph(pen, g, s, solid(s.shadow), grow, s.shadowOffset);
    if (s.outlineWidth > 0)
        for (auto& g : glyphs) drawGlyph(pen, g, s, solid(s.outline), grow, V2{0, 0});
    for (auto& g : glyphs) drawGlyph(pen, g, s, s.fill, 0, V2{0, 0});
}

void drawTextCentred(Pen& pen, const std::string& text, V2 centre, const TextStyle& s) {
    drawText(pen, text, V2{centre.x - textWidth(text, s) / 2, centre.y - textHeight(s) / 2}, s);
}

}  // namespace gen
