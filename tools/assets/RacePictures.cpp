// The race's own pictures: the item box, the crash mark, the explosion and the distance read-out.
#include "Assets.h"
#include "Font.h"
#include "Scenery.h"

namespace gen {

namespace {

const Rgb8 EXPLOSION_KEY{0, 128, 128};
// Colours the collision scan reacts to; pictures that must not act on a flyer avoid them.
const std::vector<Rgb8> COURSE_COLOURS{{0, 0, 0}, {255, 219, 115}, {255, 255, 0}, {255, 0, 255}};

Picture itemBox() {
    // Drawn without a key, so it is a whole block; its face is the item yellow.
    Canvas cv(50, 50);
    Pen pen(cv);
    // The stacked boxes share one centre and shrink from 25 to 23 to 19 units of half size, so
    // each leaves a rim of the one below. The yellow face covers 6 to 44 on both axes, which is
    // where the bevel polygons start.
    pen.box(V2{25, 25}, 25, 25, 7, solid(col(150, 70, 12)));
    pen.box(V2{25, 25}, 23, 23, 6,
            linear(V2{0, 2}, col(255, 200, 60), V2{0, 48}, col(220, 120, 20)));
    pen.box(V2{25, 25}, 19, 19, 4, solid(col(255, 255, 0)));
    pen.polygon({{6, 6}, {44, 6}, {40, 10}, {10, 10}}, solid(col(255, 250, 190)));
    pen.polygon({{6, 6}, {10, 10}, {10, 40}, {6, 44}}, solid(col(255, 236, 150)));
    for (V2 r : {V2{9.5f, 9.5f}, V2{40.5f, 9.5f}, V2{9.5f, 40.5f}, V2{40.5f, 40.5f}}) {
        pen.circle(r, 2.2f, solid(col(170, 90, 20)));
        pen.circle(V2{r.x - 0.5f, r.y - 0.5f}, 1.1f, solid(col(255, 230, 160)));
    }
    TextStyle q;
    q.cell = 4;
    q.fill = solid(col(170, 80, 10));
    q.shadow = col(255, 250, 220);
    q.shadowOffset = V2{1.5f, 1.5f};
    drawTextCentred(pen, "?", V2{25, 26}, q);
    // The rounded corners are still empty here. They are filled with the frame's own brown, which
    // makes the block square.
    cv.flatten(col(150, 70, 12));
    Picture p = toPicture(cv);
    // the face keeps its exact yellow; the rest must not read as a wall, a hazard or a hole
    std::vector<Rgb8> others{{0, 0, 0}, {255, 219, 115}, {255, 0, 255}};
    avoidColours(p, others);
    return p;
}

Picture crashMark() {
    // A scorch mark: dark, but never wall black nor hazard, so it does not trip whoever follows.
    Canvas cv(60, 60);
    Pen pen(cv);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            float dx = x + 0.5f - 30, dy = y + 0.5f - 30;
            float a = std::atan2(dy, dx);
            float r = std::sqrt(dx * dx + dy * dy);
            // The sine has a whole number of waves per turn and the noise is read along a circle,
            // so the edge meets itself where the angle jumps from PI to -PI.
            float edge = 20 + 7 * std::sin(a * 7 + 1) * 0.5f +
                         8 * (fbm(std::cos(a) * 2 + 3, std::sin(a) * 2 + 3, 3, 7) - 0.5f);
            // The absolute value gives 11 evenly spaced spikes despite the half wave count. The
            // high power makes them thin: a cosine of 0.9 leaves only about 0.7 of the 9 pixels.
            float spikes = std::pow(std::fabs(std::cos(a * 5.5f)), 24.0f) * 9;
            float limit = edge + spikes;
            if (r > limit) continue;
            float t = r / limit;
            float n = fbm(x / 6.0f, y / 6.0f, 3, 8);
            Col c = mix(col(38, 30, 28), col(92, 74, 60), clamp01(t * 0.9f + (n - 0.5f) * 0.6f));
            cv.set(x, y, c);
        }
    // A fixed seed gives the same embers on every run.
    Rng rng(3);
    for (int i = 0; i < 7; ++i) {
        V2 c{rng.range(18, 42), rng.range(18, 42)};
        pen.circle(c, rng.range(1.2f, 2.2f), solid(col(255, 120, 40)));
        pen.circle(c, 0.8f, solid(col(255, 200, 120)));
    }
    Picture p = toKeyed(cv, WHITE_KEY);
    // This has to come last, since blending and the embers can produce new colours right up to the
    // conversion.
    avoidColours(p, COURSE_COLOURS);
    return p;
}

Picture explosion() {
    Canvas cv(864, 96);
    const float radius[9] = {12, 22, 32, 39, 43, 45, 46, 46, 46};
    for (int k = 0; k < 9; ++k) {
        float t = k / 8.0f;
        float R = radius[k];
        float smoke = smoothstep(0.25f, 0.95f, t);
        // Frames 0 to 5 stay whole. Frames 6, 7 and 8 get 0.14, 0.28 and 0.42, the noise level
        // below which smoke is removed.
        float dissolve = k < 6 ? 0 : (k - 5) * 0.14f;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                float dx = x + 0.5f - 48, dy = y + 0.5f - 48;
                float r = std::sqrt(dx * dx + dy * dy);
                float a = std::atan2(dy, dx);
                float bumps =
                    fbm(std::cos(a) * 1.6f + k * 0.7f, std::sin(a) * 1.6f + k * 0.3f, 3, 17);
                // The noise varies the radius from frame to frame, as its sampling circle moves
                // with k. The x and y loops keep a bulge inside its own 96-pixel frame.
                float edge = R * (0.78f + 0.4f * bumps);
                if (r > edge) continue;
                float d = r / edge;
                float n = fbm((x + k * 31) / 9.0f, y / 9.0f, 3, 19);
                // The threshold rises towards the rim, so the cloud is eaten from the outside in:
                // in the last frame it runs from 0.42 at the centre to 0.67 at the edge.
                if (dissolve > 0 && n < dissolve + d * 0.25f) continue;
                Col fire = gradientAt({{0, col(255, 252, 220)},
                                       {0.3f, col(255, 230, 110)},
                                       {0.6f, col(255, 140, 40)},
                                       {0.85f, col(220, 60, 30)},
                                       {1, col(120, 30, 30)}},
                                      clamp01(d + (n - 0.5f) * 0.3f + t * 0.35f));
                Col soot = mix(col(70, 62, 66), col(140, 130, 128), n);
                // Soot takes over at the rim first. With smoke at 0.6 the share is 0.3 in the
                // centre and 0.78 at the edge.
                cv.set(k * 96 + x, y, mix(fire, soot, clamp01(smoke * (0.5f + d * 0.8f))));
            }
        // sparks flying out during the blast
        if (k >= 1 && k <= 5) {
            Pen pen(cv);
            Rng rng(100 + k);
            for (int i = 0; i < 10; ++i) {
                float a = rng.range(0, 2 * PI);
                float r0 = R * 0.9f + 2, r1 = r0 + 4 + k;
                V2 c{k * 96 + 48.0f, 48.0f};
                pen.capsule(c + V2{std::cos(a) * r0, std::sin(a) * r0},
                            c + V2{std::cos(a) * r1, std::sin(a) * r1}, 1.1f,
                            solid(col(255, 220, 120)));
            }
        }
    }
    return toKeyed(cv, EXPLOSION_KEY);
}

Picture digits() {
    Canvas cv(640, 64);
    Pen pen(cv);
    for (int d = 0; d < 10; ++d) {
        // The 6 is the y where the colour gradient starts. Seven rows of 7.2 are 50.4 high, so
        // digits centred on y = 31 begin at 5.8 and the gradient fits them. Change size, centre
        // and this value together.
        TextStyle s = titleStyle(7.2f, 6, col(255, 244, 150), col(255, 140, 30));
        s.outlineWidth = 3.5f;
        s.shadow = col(40, 20, 10, 0.9f);
        s.shadowOffset = V2{2, 2.5f};
        std::string text(1, static_cast<char>('0' + d));
        drawTextCentred(pen, text, V2{d * 64 + 31.0f, 31}, s);
    }
    return toKeyed(cv, WHITE_KEY);
}

Picture unitLabel() {
    Canvas cv(75, 50);
    Pen pen(cv);
    TextStyle s = titleStyle(4.6f, 10, col(200, 240, 255), col(90, 170, 255));
    s.outlineWidth = 3;
    s.shadow = col(10, 20, 40, 0.9f);
    s.shadowOffset = V2{1.5f, 2};
    // At this size the letter is 23 wide and 32.2 high, so it covers x from 38.5 to 61.5, in the
    // right part of the picture.
    drawTextCentred(pen, "M", V2{50, 26}, s);
    return toKeyed(cv, WHITE_KEY);
}

}  // namespace

void writeRacePictures(Output& out) {
    out.picture("image/item.bmp", itemBox());
    out.picture("image/충돌.bmp", crashMark());
    out.picture("image/폭발.bmp", explosion());
    out.picture("image/num.bmp", digits());
    out.picture("image/num2.bmp", unitLabel());
}

}  // namespace gen
