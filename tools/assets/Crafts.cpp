/*
 * Draws three aircraft out of hand-placed vector shapes and composes them into sprite frames and
 * an emblem. Each craft has its own drawing function in a shared local frame, with the nose
 * towards +x and y growing downwards; drawCraft() picks one by number. The frame functions create
 * a fresh canvas, place a pen on it by offset, scale and angle, and pass the frame number on as
 * the animation phase. Painting order does the layering, since later shapes cover earlier ones, so
 * moving a call changes what is hidden. No state is kept between calls, so frames can be made in
 * any order.
 */
#include "Crafts.h"

namespace gen {

namespace {

const Col INK = col(28, 22, 38);
constexpr float LINE = 1.25f;

// The outline goes down first, so an opaque fill hides whatever part of it lies inside the shape
// and the edge stays crisp.
void part(Pen& pen, const std::vector<V2>& pts, const Paint& fill) {
    pen.polygonOutline(pts, LINE, INK);
    pen.polygon(pts, fill);
}

void partEllipse(Pen& pen, V2 c, float rx, float ry, const Paint& fill) {
    pen.ellipseOutline(c, rx, ry, LINE, INK);
    pen.ellipse(c, rx, ry, fill);
}

void partCircle(Pen& pen, V2 c, float r, const Paint& fill) {
    pen.circleOutline(c, r, LINE, INK);
    pen.circle(c, r, fill);
}

// The rim comes from a wider ink capsule underneath: a radius of 1.0 is inked at 2.25. The ink
// lies under the whole shape, so a translucent fill would be darkened by it.
void partCapsule(Pen& pen, V2 a, V2 b, float r, const Paint& fill) {
    pen.capsule(a, b, r + LINE, solid(INK));
    pen.capsule(a, b, r, fill);
}

// Rotates the points about pivot and then puts the pivot at the position given by at. With an
// angle of PI / 2, no pivot offset and at in the origin, (0, -30) becomes (30, 0): a positive
// angle turns clockwise on screen because y grows downwards.
std::vector<V2> transformed(const std::vector<V2>& pts, V2 pivot, float angle, V2 at) {
    float c = std::cos(angle), s = std::sin(angle);
    std::vector<V2> out;
    for (auto p : pts) {
        V2 q = p - pivot;
        out.push_back(V2{q.x * c - q.y * s + at.x, q.x * s + q.y * c + at.y});
    }
    return out;
}

// A flame pointing towards -x from its base at (x, y); length and flicker change its look.
void flame(Pen& pen, V2 base, float length, float width, int flicker) {
    // The remainder is 0, 1 or 2, so the width is scaled by 0.88, 1 or 1.12.
    float w = width * (1 + 0.12f * ((flicker * 7) % 3 - 1));
    // The remainder runs over 0 to 3, which scales the length by 0.85, 0.95, 1.05 or 1.15. Width
    // repeats after three steps and length after four, so the whole flame repeats only after
    // twelve.
    float l = length * (1 + 0.15f * ((flicker * 5) % 4 - 1.5f) / 1.5f);
    // The middle point is the tip; it sways by a fifth of the width above, level with or below the
    // base.
    std::vector<V2> outer{{base.x, base.y - w},
                          {base.x - l * 0.45f, base.y - w * 0.8f},
                          {base.x - l, base.y + 0.2f * ((flicker % 3) - 1) * w},
                          {base.x - l * 0.45f, base.y + w * 0.8f},
                          {base.x, base.y + w}};
    pen.polygon(outer, linear(base, col(255, 170, 40), V2{base.x - l, base.y}, col(230, 60, 30)));
    // The bright core ends at 0.7 of the length and 0.6 of the width, which leaves an orange
    // border around it.
    std::vector<V2> inner{{base.x, base.y - w * 0.6f},
                          {base.x - l * 0.55f, base.y - w * 0.35f},
                          {base.x - l * 0.7f, base.y},
                          {base.x - l * 0.55f, base.y + w * 0.35f},
                          {base.x, base.y + w * 0.6f}};
    pen.polygon(inner,
                linear(base, col(255, 250, 215), V2{base.x - l * 0.7f, base.y}, col(255, 200, 60)));
}

// Parts are painted from back to front: flame and struts, lower wing, tail, fuselage, pilot, upper
// wing, then wheel, engine and propeller. The flame comes first so that the tail covers its root.
void drawBiplane(Pen& pen, int phase, bool boosting) {
    const Col red = col(222, 52, 44), redLight = col(255, 128, 100), redDark = col(138, 22, 30);
    const Col cream = col(248, 230, 180), wood = col(150, 92, 44);
    if (boosting) flame(pen, V2{-33, 1}, 24, 5.5f, phase);
    // struts behind the wings
    partCapsule(pen, V2{-9, -17}, V2{-8, 10}, 1.0f, solid(col(110, 70, 45)));
    partCapsule(pen, V2{9, -17}, V2{8, 10}, 1.0f, solid(col(110, 70, 45)));
    // lower wing
    part(pen, {{-19, 9}, {14, 9}, {18, 11.5f}, {14, 15}, {-19, 15}, {-22, 12}},
         linear(V2{0, 9}, redLight, V2{0, 15}, redDark));
    // tail
    partEllipse(pen, V2{-29, 1.5f}, 8, 2.4f, solid(redDark));
    part(pen, {{-37, -1}, {-33, -16}, {-27, -16}, {-24, -2}},
         linear(V2{-33, -16}, redLight, V2{-28, -1}, red));
    pen.polygon({{-33.5f, -12}, {-32.5f, -15}, {-27.5f, -15}, {-26.8f, -12}}, solid(cream));
    // fuselage
    std::vector<V2> body{{-37, -2}, {-28, -5.5f}, {-10, -8.5f}, {10, -9.5f}, {20, -8.5f}, {24, -5},
                         {24, 6},   {18, 9},      {0, 9.5f},    {-20, 6.5f}, {-37, 2}};
    part(pen, body, linear(V2{0, -9}, redLight, V2{0, 9}, redDark));
    pen.capsule(V2{-30, 0.5f}, V2{20, 1}, 1.6f, solid(cream));
    pen.capsule(V2{-20, -5.5f}, V2{16, -7}, 1.2f, solid(withAlpha(col(255, 200, 180), 0.7f)));
    // the number roundel
    partCircle(pen, V2{-13, 1}, 4.2f, solid(cream));
    pen.circle(V2{-13, 1}, 2.2f, solid(col(40, 80, 190)));
    // pilot and windscreen
    partCircle(pen, V2{-2, -12}, 4.3f, solid(col(120, 72, 40)));
    pen.capsule(V2{-5.5f, -12.5f}, V2{1.5f, -12.5f}, 1.2f, solid(col(60, 60, 70)));
    pen.circle(V2{1.4f, -12.4f}, 1.6f, solid(col(160, 230, 255)));
    pen.capsule(V2{-6, -9}, V2{-12, -8}, 1.0f, solid(cream));  // scarf
    part(pen, {{4, -9}, {7, -15}, {9, -9}}, solid(withAlpha(col(170, 225, 255), 0.95f)));
    // upper wing
    part(pen, {{-17, -22}, {17, -22}, {21, -19.5f}, {17, -17}, {-17, -17}, {-20, -19.5f}},
         linear(V2{0, -22}, redLight, V2{0, -17}, red));
    pen.polygon({{11, -21.2f}, {17, -21.2f}, {20, -19.5f}, {17, -17.8f}, {11, -17.8f}},
                solid(cream));
    // wheel
    partCapsule(pen, V2{3, 9}, V2{6, 16}, 0.9f, solid(col(90, 90, 100)));
    partCircle(pen, V2{6, 17}, 3.4f, solid(col(45, 45, 55)));
    pen.circle(V2{6, 17}, 1.3f, solid(col(190, 190, 200)));
    // engine and spinner
    pen.box(V2{24, 0.5f}, 3.4f, 8.2f, 2, solid(INK));
    // This box is one unit smaller each way than the ink box before it, and the difference is what
    // shows as the outline.
    pen.box(V2{24, 0.5f}, 2.4f, 7.2f, 1.5f,
            linear(V2{24, -7}, col(200, 200, 210), V2{24, 8}, col(90, 90, 105)));
    part(pen, {{27, -4}, {33, 0.5f}, {27, 5}},
         linear(V2{27, -4}, col(240, 240, 245), V2{27, 5}, col(140, 140, 150)));
    // propeller: a two-blade prop seen from the side, a quarter of a turn per step
    float angle = phase * PI / 4;
    // The blade turns in a plane seen edge-on, so only its height changes. Phase 0 gives a reach
    // of 19, phase 1 about 13.4, phase 2 about 0 and phase 3 about -13.4, where top and bottom
    // have swapped sides.
    float reach = 19 * std::cos(angle);
    pen.ellipseRing(V2{32, 0.5f}, 2.5f, 19.5f, 0.8f, solid(withAlpha(col(230, 235, 245), 0.55f)));
    float top = 0.5f - reach, bottom = 0.5f + reach;
    partCapsule(pen, V2{32, top}, V2{32, bottom}, 1.7f, solid(wood));
    // Near zero reach both tips would land on the hub on top of each other, so they are left out;
    // this happens at phases 2 and 6. The two tip colours differ, so the propeller's cycle takes
    // eight steps, not four.
    if (std::fabs(reach) > 2) {
        pen.circle(V2{32, top}, 1.9f, solid(col(255, 210, 60)));
        pen.circle(V2{32, bottom}, 1.9f, solid(col(240, 240, 240)));
    }
}

// Unlike the biplane, the jet has a flame without boost too: its base length steps through 5, 6.5,
// 8 and 9.5 before flame() adds its own flicker. The far wing is painted before the fuselage and
// the near wing after it, which gives the depth.
void drawJet(Pen& pen, int phase, bool boosting) {
    const Col blue = col(48, 108, 222), blueLight = col(130, 190, 255), blueDark = col(20, 44, 120);
    const Col white = col(236, 242, 252), orange = col(255, 150, 40);
    // exhaust
    flame(pen, V2{-38, 0}, boosting ? 24 : 5 + 1.5f * (phase % 4), boosting ? 5.5f : 3.2f, phase);
    // far wing
    part(pen, {{-12, -3}, {2, -3}, {-16, -14}, {-23, -14}}, solid(blueDark));
    // tail fin
    part(pen, {{-35, -3}, {-31, -21}, {-24, -21}, {-18, -3}},
         linear(V2{-30, -21}, blueLight, V2{-26, -3}, blue));
    pen.polygon({{-31.5f, -17}, {-30.8f, -20}, {-25, -20}, {-24, -17}}, solid(orange));
    // nozzle
    pen.box(V2{-37, 0}, 3.5f, 4.6f, 1.2f, solid(INK));
    pen.box(V2{-37, 0}, 2.6f, 3.6f, 1,
            linear(V2{-37, -4}, col(170, 170, 185), V2{-37, 4}, col(70, 70, 85)));
    // fuselage
    std::vector<V2> body{{-36, -4.5f}, {-20, -7.5f}, {8, -8.5f}, {26, -5.5f}, {43, 0.5f},
                         {26, 5.5f},   {6, 8},       {-20, 7},   {-36, 4.5f}};
    part(pen, body, linear(V2{0, -8}, blueLight, V2{0, 8}, blueDark));
    pen.polygon({{-32, 0.2f}, {30, 0.2f}, {40, 0.8f}, {30, 2.4f}, {-32, 2.4f}}, solid(white));
    pen.capsule(V2{-28, -5}, V2{22, -5}, 1.0f, solid(withAlpha(col(210, 235, 255), 0.7f)));
    // canopy
    std::vector<V2> canopy{{-4, -7.5f}, {2, -13}, {12, -14}, {22, -8}, {20, -6.5f}, {-2, -6.5f}};
    // The canopy's lower edge reaches down to -6.5, inside the hull, so it must follow the
    // fuselage or its foot would be covered.
    part(pen, canopy, linear(V2{6, -14}, col(140, 245, 255), V2{6, -6}, col(20, 100, 140)));
    pen.capsule(V2{3, -11.5f}, V2{11, -12.3f}, 0.9f, solid(col(235, 255, 255)));
    // intake and near wing
    partEllipse(pen, V2{-2, 3}, 6, 2.6f, solid(col(30, 34, 50)));
    part(pen, {{-14, 3}, {8, 3}, {-16, 19}, {-25, 19}},
         linear(V2{0, 3}, blueLight, V2{-18, 19}, blue));
    pen.polygon({{-21, 16.5f}, {-13, 16.5f}, {-15.5f, 18.4f}, {-23.5f, 18.4f}}, solid(orange));
    // nose light blinking with the flame
    pen.circle(V2{38.5f, 0.5f}, 1.1f, solid(phase % 2 ? col(255, 90, 90) : col(255, 220, 120)));
}

std::vector<V2> wingShape() {
    // A feathered wing in its own frame: root at the origin, reaching towards -y.
    return {{-3, 0},    {-9, -6},  {-16, -14}, {-22, -22}, {-18, -23}, {-19, -27}, {-12, -28},
            {-11, -32}, {-4, -31}, {0, -33},   {4, -28},   {7, -18},   {6, -6},    {4, 0}};
}

// Places the wing shape with its root at the given point and turned by angle. The flag called near
// only changes how dark the feather lines are; the caller makes the depth by drawing one wing
// before the body and the other after it.
void drawWing(Pen& pen, float angle, V2 root, const Col& base, const Col& tip, bool near) {
    auto shape = transformed(wingShape(), V2{0, 0}, angle, root);
    // The gradient's end point is turned together with the wing, so the tip colour stays at the
    // tip in any pose.
    V2 far = transformed({{0, -30}}, V2{0, 0}, angle, root)[0];
    part(pen, shape, linear(root, base, far, tip));
    // feather lines
    for (int i = 0; i < 3; ++i) {
        // The three lines start at (-2, -4), (-7, -8) and (-12, -12) in the wing's own frame, then
        // go through the same rotation as the outline.
        auto l = transformed({{-2.0f - 5 * i, -4.0f - 4 * i}, {-7.0f - 4 * i, -22.0f - 2 * i}},
                             V2{0, 0}, angle, root);
        pen.capsule(l[0], l[1], 0.55f, solid(shade(base, near ? 0.62f : 0.55f)));
    }
}

void drawOrnithopter(Pen& pen, int phase, bool boosting) {
    const Col green = col(62, 170, 84), greenLight = col(150, 232, 126),
              greenDark = col(24, 96, 48);
    const Col belly = col(250, 222, 120), beak = col(250, 150, 40);
    // up, level, down, level
    const float angles[4] = {-0.35f, 0.95f, 2.05f, 0.95f};
    // The remainder is used as an index, so phase must not be negative. Phase 4 shows the same
    // pose as phase 0.
    float a = angles[phase % 4];
    // Boosting replaces the flapping angle from the table with a small flutter between 1.25 and
    // 1.37.
    if (boosting) {
        flame(pen, V2{-33, 3}, 22, 5, phase);
        a = 1.25f + 0.12f * (phase % 2);  // wings swept back for speed
    }
    // The far wing lags the near one by 0.25 radians, so the two don't coincide: at phase 0 they
    // stand at -0.60 and -0.35.
    drawWing(pen, a - 0.25f, V2{-3, -6}, greenDark, shade(greenDark, 0.8f), false);
    // tail feathers
    for (int i = -1; i <= 1; ++i) {
        // Three copies of one feather are fanned out by -0.32, 0 and 0.32 radians about (-19, 3).
        // That point lies inside the body ellipse, which is painted later and hides the roots.
        auto f = transformed({{0, -2.2f}, {-14, -3.2f}, {-17, 0}, {-14, 3.2f}, {0, 2.2f}}, V2{0, 0},
                             i * 0.32f, V2{-19, 3});
        part(pen, f, linear(V2{-19, 3}, green, V2{-34, 3}, col(40, 120, 160)));
    }
    // body and belly
    partEllipse(pen, V2{0, 2}, 22, 11.5f, linear(V2{0, -9}, greenLight, V2{0, 13}, greenDark));
    pen.ellipse(V2{3, 7}, 15, 4.6f, solid(belly));
    // legs
    partCapsule(pen, V2{-2, 12}, V2{-5, 17}, 1.0f, solid(beak));
    partCapsule(pen, V2{5, 12}, V2{3, 17}, 1.0f, solid(beak));
    // canopy on the back
    std::vector<V2> canopy{{-12, -8}, {-8, -14}, {2, -15}, {6, -9}};
    part(pen, canopy, linear(V2{-3, -15}, col(200, 250, 255), V2{-3, -8}, col(60, 140, 170)));
    partCircle(pen, V2{-4, -10.8f}, 2.6f, solid(col(150, 90, 50)));  // pilot
    // head, beak and eye
    partCircle(pen, V2{18, -3}, 8.5f, linear(V2{18, -11}, greenLight, V2{18, 5}, green));
    part(pen, {{24, -6.5f}, {36, -2}, {24, 1.5f}},
         linear(V2{24, -6}, col(255, 200, 90), V2{24, 1}, beak));
    pen.capsule(V2{25, -2.4f}, V2{33, -2}, 0.5f, solid(col(180, 90, 20)));
    partCircle(pen, V2{19.5f, -5}, 3.2f, solid(col(250, 250, 245)));
    pen.circle(V2{20.6f, -5}, 1.6f, solid(col(30, 30, 60)));
    pen.circle(V2{21.1f, -5.7f}, 0.6f, solid(col(255, 255, 255)));
    // crest
    part(pen, {{12, -10}, {8, -17}, {15, -11.5f}}, solid(col(230, 70, 60)));
    drawWing(pen, a, V2{-1, -4}, green, greenLight, true);
}

void shieldBubble(Canvas& cv) {
    Pen pen(cv);
    V2 c{45, 35};
    pen.ellipse(c, 43, 33, solid(withAlpha(col(120, 220, 255), 0.18f)));
    pen.ellipseRing(c, 42, 32, 2.2f, solid(col(110, 225, 255)));
    pen.ellipseRing(c, 39.5f, 29.5f, 1.0f, solid(withAlpha(col(230, 250, 255), 0.8f)));
    // glints
    pen.capsule(V2{20, 14}, V2{28, 9}, 1.2f, solid(col(240, 252, 255)));
    pen.circle(V2{70, 57}, 1.6f, solid(col(240, 252, 255)));
}

void speedLines(Canvas& cv, int frame) {
    // streaks rushing backwards, further along in each frame
    Pen pen(cv);
    // The heights leave a gap between 24 and 47, around the middle line where the craft flies.
    const float ys[7] = {9, 16, 24, 47, 54, 61, 66};
    for (int i = 0; i < 7; ++i) {
        float length = 16 + (i * 7) % 15;
        // Each frame moves a streak 17 pixels to the left, and the remainder wraps it round within
        // 60. The first streak's front is at 70, 53, 36 and 19 in frames 0 to 3, then back at 62
        // in frame 4.
        float x1 = 70 - static_cast<float>((frame * 17 + i * 23) % 60);
        float x0 = x1 - length;
        Col c = i % 2 ? col(255, 255, 255, 0.95f) : col(180, 225, 255, 0.95f);
        // The tail end is held at the left edge: in frame 0 the third streak has its front at 24
        // and a length of 30, so its tail would be at -6 and is drawn from 1.
        pen.capsule(V2{std::max(x0, 1.0f), ys[i]}, V2{std::max(x1, 3.0f), ys[i]},
                    i % 3 == 0 ? 1.3f : 0.9f, solid(c));
    }
}

}  // namespace

// These values repeat the main body colours in the three drawing functions and have to be changed
// together with them. Any number other than 0 or 1 gives the third craft's colour, matching
// drawCraft().
Col craftColour(int craft) {
    switch (craft) {
        case 0:
            return col(222, 52, 44);
        case 1:
            return col(48, 108, 222);
        default:
            return col(62, 170, 84);
    }
}

// Any craft number other than 0 or 1 draws the ornithopter, so a bad number isn't reported. The
// phase may run past a cycle, because each drawing function wraps it by a remainder or a cosine.
void drawCraft(Pen& pen, int craft, int phase, bool boosting) {
    switch (craft) {
        case 0:
            drawBiplane(pen, phase, boosting);
            break;
        case 1:
            drawJet(pen, phase, boosting);
            break;
        default:
            drawOrnithopter(pen, phase, boosting);
            break;
    }
}

Canvas flyingFrame(int craft, int frame) {
    Canvas cv(SPRITE_W, SPRITE_H);
    // a gentle bob makes the hover visible
    const float bob[5] = {0, -0.6f, 0, 0.6f, 0};
    Pen pen(cv, Xform::make(45, 35 + bob[frame % 5], 1, 0));
    drawCraft(pen, craft, frame, false);
    // Painted last so that the bubble lies over the craft; the bob is zero in this frame, so the
    // craft sits in its centre.
    if (frame == 4) shieldBubble(cv);
    return cv;
}

Canvas boostFrame(int craft, int frame) {
    Canvas cv(SPRITE_W, SPRITE_H);
    // The streaks come before the craft so that it covers them where they cross.
    speedLines(cv, frame);
    // a little smaller and further forward, so the flame behind fits in the picture
    Pen pen(cv, Xform::make(52, 35, 0.86f, -0.03f));
    drawCraft(pen, craft, frame, true);
    if (frame == 6) shieldBubble(cv);
    return cv;
}

Canvas spinFrame(int craft, int frame) {
    Canvas cv(SPRITE_W, SPRITE_H);
    Pen flat(cv);
    // smoke puffs trail the tumble
    for (int i = 0; i < 4; ++i) {
        // The step of 1.57 is about a quarter turn, so the four puffs are spread evenly, and the
        // ring advances by 1.3 radians a frame.
        float ang = (frame * 1.3f + i * 1.57f);
        // The ring is flattened to suit the sprite: the largest puff has a radius of 7 with its
        // rim, so it reaches at most x = 82 and y = 64 within 90 x 70.
        V2 c{45 + 30 * std::cos(ang), 35 + 22 * std::sin(ang)};
        float r = 4.5f + (i % 2) * 1.5f;
        flat.circle(c, r + 1, solid(col(90, 90, 100)));
        flat.circle(c, r, solid(col(185, 185, 195)));
        flat.circle(V2{c.x - r * 0.3f, c.y - r * 0.3f}, r * 0.45f, solid(col(225, 225, 232)));
    }
    // Frames 1 to 4 turn by 0, 90, 180 and 270 degrees. Frame 5 would be a full turn and look like
    // frame 1, so it gets another 45 degrees.
    float angle = -(frame - 1) * PI / 2 - (frame == 5 ? PI / 4 : 0);
    // The scale leaves room for a craft standing upright in a picture 70 high: the jet's nose at
    // 43 comes to about 32 from the centre, under the 35 available.
    Pen pen(cv, Xform::make(45, 35, 0.74f, angle));
    drawCraft(pen, craft, frame, false);
    // dizzy stars
    for (int i = 0; i < 3; ++i) {
        // About a third of a turn lies between the three stars, which circle on a flat ellipse
        // near the top edge.
        float ang = frame * 0.9f + i * 2.09f;
        V2 c{45 + 16 * std::cos(ang), 10 + 4 * std::sin(ang)};
        std::vector<V2> star;
        for (int k = 0; k < 8; ++k) {
            // Alternating long and short radii over eight points give a star with four tips.
            float r = k % 2 ? 1.6f : 4.2f;
            float t = k * PI / 4;
            star.push_back(V2{c.x + r * std::cos(t), c.y + r * std::sin(t)});
        }
        flat.polygonOutline(star, 0.9f, col(120, 70, 10));
        flat.polygon(star, solid(col(255, 225, 70)));
    }
    return cv;
}

// The design is laid out for a radius of 50, the reach of the wing tips, and each coordinate is
// multiplied by s. A radius of 15.5 gives s = 0.31.
void drawEmblem(Pen& pen, float radius) {
    float s = radius / 50;
    // wings behind the ring
    for (int side = -1; side <= 1; side += 2) {
        std::vector<V2> wing;
        // The upper edge is traced outwards and the lower edge back inwards, so the points form
        // one closed loop that doesn't cross itself. The inner ends at x = 30 lie under the disc
        // of radius 38, which hides the joint.
        for (int k = 0; k <= 4; ++k) {
            float t = k / 4.0f;
            wing.push_back(V2{side * (30 + 20 * t) * s, (-12 - 18 * t + 26 * t * t) * s});
        }
        for (int k = 4; k >= 0; --k) {
            float t = k / 4.0f;
            wing.push_back(V2{side * (30 + 16 * t) * s, (10 + 4 * t) * s});
        }
        pen.polygonOutline(wing, 2 * s, INK);
        pen.polygon(wing,
                    linear(V2{0, -24 * s}, col(255, 236, 160), V2{0, 14 * s}, col(220, 150, 40)));
        for (int f = 0; f < 3; ++f) {
            float x = side * (36 + f * 4.5f) * s;
            pen.capsule(V2{x, (-6 - f * 3.0f) * s}, V2{x + side * 3 * s, (9 + f * 1.0f) * s},
                        0.9f * s, solid(col(170, 100, 30)));
        }
    }
    // Three discs of falling size build the ring: 38 for ink, 36 for gold and 30 for sky, leaving
    // an ink rim 2 wide and a gold band 6 wide.
    pen.circle(V2{0, 0}, 38 * s, solid(INK));
    pen.circle(V2{0, 0}, 36 * s,
               linear(V2{0, -36 * s}, col(255, 226, 120), V2{0, 36 * s}, col(200, 120, 30)));
    pen.circle(V2{0, 0}, 30 * s,
               linear(V2{0, -30 * s}, col(90, 170, 255), V2{0, 30 * s}, col(30, 60, 160)));
    // a small cloud and the biplane across the disc
    pen.ellipse(V2{-9 * s, 17 * s}, 16 * s, 6 * s, solid(col(235, 245, 255)));
    pen.ellipse(V2{8 * s, 19 * s}, 12 * s, 5 * s, solid(col(220, 235, 255)));
    // Placed relative to the emblem's own pen, so the biplane follows any scale or offset the
    // caller has set.
    Pen craft = pen.moved(Xform::make(0, -1 * s, 0.72f * s, -0.12f));
    // Phase 1 puts the propeller at 45 degrees, where both coloured tips are visible.
    drawCraft(craft, 0, 1, false);
}

}  // namespace gen
