/*
 * Draws the item icons as layered vector shapes around the pen's origin, with y growing downwards.
 * drawItemIcon() picks one routine by number, and the order of calls inside each routine is the
 * stacking order, dark ink first and colour on top. Rims come either from outlined() or from
 * drawing the same shape twice, the second time smaller. drawHeart() can also be called by itself,
 * in another colour and without the rim.
 */
#include "ItemIcons.h"

namespace gen {

namespace {

const Col ICON_INK = col(30, 20, 40);

std::vector<V2> heartShape(float s) {
    std::vector<V2> pts;
    for (int i = 0; i < 48; ++i) {
        float t = i * 2 * PI / 48;
        // The odd power keeps the sign of the sine, so the curve swings to both sides, 16 units
        // each way before scaling.
        float x = 16 * std::pow(std::sin(t), 3.0f);
        // The leading minus turns the curve upright for a y axis that points down. At t = 0 the
        // notch is at -5 + 1.5 = -3.5 and at t = PI the tip is at 17 + 1.5 = 18.5, both before
        // scaling by s.
        float y = -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
        pts.push_back(V2{x * s, (y + 1.5f) * s});
    }
    return pts;
}

// The fill goes on after the outline, so the ink cannot cover the colour inside the shape.
void outlined(Pen& pen, const std::vector<V2>& pts, const Paint& p, float w = 2) {
    pen.polygonOutline(pts, w, ICON_INK);
    pen.polygon(pts, p);
}

void speedUp(Pen& pen) {
    // two forward chevrons with speed lines
    for (int i = 0; i < 2; ++i) {
        // The 12-unit step nests the chevrons: the tip of the first ends at x = 6, just short of
        // the notch of the second at x = 7.
        float x = -10 + i * 12;
        std::vector<V2> chev{{x - 6, -17}, {x + 4, -17}, {x + 16, 0},
                             {x + 4, 17},  {x - 6, 17},  {x + 5, 0}};
        outlined(pen, chev, linear(V2{0, -17}, col(150, 255, 130), V2{0, 17}, col(30, 160, 60)));
    }
    for (int i = 0; i < 3; ++i) {
        float y = -9.0f + i * 9;
        pen.capsule(V2{-22, y}, V2{-15, y}, 2.2f, solid(ICON_INK));
        pen.capsule(V2{-22, y}, V2{-15, y}, 1.2f, solid(col(200, 255, 200)));
    }
}

void slowDown(Pen& pen) {
    // a snail: body, shell with a spiral, eye stalks
    std::vector<V2> body{{-20, 14}, {16, 14}, {21, 10}, {20, 2}, {14, 2}, {12, 8}, {-16, 9}};
    outlined(pen, body, linear(V2{0, 2}, col(255, 200, 160), V2{0, 14}, col(210, 130, 100)));
    pen.capsule(V2{16, 3}, V2{13, -10}, 2.6f, solid(ICON_INK));
    pen.capsule(V2{16, 3}, V2{13, -10}, 1.5f, solid(col(240, 170, 130)));
    pen.capsule(V2{19, 3}, V2{21, -9}, 2.6f, solid(ICON_INK));
    pen.capsule(V2{19, 3}, V2{21, -9}, 1.5f, solid(col(240, 170, 130)));
    pen.circle(V2{13, -11}, 2.6f, solid(col(40, 30, 50)));
    pen.circle(V2{21, -10}, 2.6f, solid(col(40, 30, 50)));
    // The shell comes after the body so that it hides the body's back. Radii of 14.5 and 12.5
    // leave an ink rim 2 units wide.
    pen.circle(V2{-3, -2}, 14.5f, solid(ICON_INK));
    pen.circle(V2{-3, -2}, 12.5f, radial(V2{-6, -6}, 15, col(150, 170, 255), col(70, 60, 190)));
    std::vector<V2> spiral;
    for (int i = 0; i <= 40; ++i) {
        float t = i * 0.32f;
        // The last point has t = 12.8, about two turns, and a radius of about 12.0, which keeps
        // the line's centre within the 12.5 disc.
        float r = 1.5f + t * 0.82f;
        spiral.push_back(V2{-3 + r * std::cos(t), -2 + r * std::sin(t)});
    }
    pen.polyline(spiral, 1.1f, solid(col(230, 235, 255)));
}

void energy(Pen& pen) {
    pen.box(V2{0, 2}, 13, 19, 4, solid(ICON_INK));
    pen.box(V2{0, -18.5f}, 6, 3, 1.5f, solid(ICON_INK));
    pen.box(V2{0, -18}, 4.5f, 2, 1, solid(col(200, 200, 210)));
    pen.box(V2{0, 2}, 11, 17, 3,
            linear(V2{-11, 0}, col(130, 240, 140), V2{11, 0}, col(20, 140, 70)));
    std::vector<V2> bolt{{3, -13}, {-7, 4}, {-1, 4}, {-4, 17}, {7, -1}, {1, -1}};
    outlined(pen, bolt, solid(col(255, 236, 90)), 1.6f);
}

void shield(Pen& pen) {
    std::vector<V2> crest{{0, -20}, {17, -14}, {16, 2},  {10, 12},
                          {0, 20},  {-10, 12}, {-16, 2}, {-17, -14}};
    outlined(pen, crest, linear(V2{0, -20}, col(130, 210, 255), V2{0, 20}, col(30, 70, 190)));
    // Only the right half is brightened. The straight edge at x = 0 is then hidden by the upright
    // bar drawn after it.
    std::vector<V2> inner{{0, -15}, {12, -10.5f}, {11, 1}, {7, 8.5f}, {0, 14}};
    pen.polygon(inner, solid(withAlpha(col(200, 240, 255), 0.55f)));
    pen.capsule(V2{0, -14}, V2{0, 14}, 1.2f, solid(col(240, 220, 120)));
    pen.capsule(V2{-12, -4}, V2{12, -4}, 1.2f, solid(col(240, 220, 120)));
}

}  // namespace

void drawHeart(Pen& pen, Col colour, bool outline) {
    auto pts = heartShape(1.15f);
    if (outline) pen.polygonOutline(pts, 2.2f, ICON_INK);
    pen.polygon(pts, linear(V2{0, -16}, shade(colour, 1.35f), V2{0, 16}, shade(colour, 0.7f)));
    pen.ellipse(V2{-8, -7}, 4.5f, 3, solid(withAlpha(col(255, 235, 240), 0.85f)));
}

void drawItemIcon(Pen& pen, int kind) {
    switch (kind) {
        case 0: {
            drawHeart(pen, col(235, 45, 70), true);
            pen.box(V2{1, 1}, 8, 2.6f, 1, solid(col(250, 250, 250)));
            pen.box(V2{1, 1}, 2.6f, 8, 1, solid(col(250, 250, 250)));
            break;
        }
        case 1:
            speedUp(pen);
            break;
        case 2:
            slowDown(pen);
            break;
        case 3:
            energy(pen);
            break;
        // Any number other than 0 to 3, negative ones included, ends up as the shield.
        default:
            shield(pen);
            break;
    }
}

}  // namespace gen
