// The intro, the title, the network menu, the room and the result pictures. Every highlight
// picture is cut from the same scene drawn with its button lit, so that drawn at its place it
// covers the button exactly.
#include <cstdio>

#include "Assets.h"
#include "Course.h"
#include "Crafts.h"
#include "Font.h"
#include "ItemIcons.h"
#include "Scenery.h"

namespace gen {

namespace {

// Stands for "no pixel here" in the keyed pictures: the craft highlights, the help lettering and
// the pause panel. It is one step away from pure black, so black artwork does not collide with it.
const Rgb8 MENU_KEY{1, 0, 0};
constexpr int PAUSE_W = 400, PAUSE_H = 250;

// Keeps the pixels where the lit scene differs from the plain one; the rest is the key.
Picture differenceKeyed(const Picture& plain, const Picture& lit, int x, int y, int w, int h) {
    // Both crops use the same rectangle, so index i means the same spot in each. The test below is
    // exact equality, so the two scenes may differ only in what is lit. Any other change between
    // the two drawings would end up in the highlight.
    Picture out = cropPicture(lit, x, y, w, h);
    Picture base = cropPicture(plain, x, y, w, h);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        if (out.pixels[i] == base.pixels[i]) {
            out.pixels[i] = MENU_KEY;
        } else if (out.pixels[i] == MENU_KEY) {
            // A lit pixel that happens to have the key's colour would be taken for a hole. One
            // step of green avoids that without a visible change: (1, 0, 0) becomes (1, 1, 0).
            out.pixels[i].g = 1;
        }
    }
    return out;
}

// ---------------------------------------------------------------- intro

const Stops& introSky() {
    // The positions are fractions of the full 600-row screen, not of the picture being painted,
    // and the list is built only on the first call.
    static const Stops s{{0.0f, col(14, 20, 64)},     {0.30f, col(44, 62, 150)},
                         {0.62f, col(150, 110, 190)}, {0.80f, col(250, 160, 120)},
                         {0.92f, col(255, 205, 140)}, {1.0f, col(255, 225, 170)}};
    return s;
}

// Rows of the intro sky hold one colour each, so that the sliding pictures blend in anywhere.
void introSkyRows(Canvas& cv, int top) {
    for (int y = 0; y < cv.height(); ++y) {
        // `top` is the screen row that the canvas's first row stands for, and the half samples the
        // middle of a row. With top 220, row 0 takes position 220.5 / 600 = 0.3675, exactly what
        // row 220 of the full background takes.
        Col c = gradientAt(introSky(), (y + top + 0.5f) / 600.0f);
        for (int x = 0; x < cv.width(); ++x) cv.set(x, y, c);
    }
}

Canvas introBackground() {
    Canvas cv(1000, 600);
    introSkyRows(cv, 0);
    starField(cv, 2, 42, 70, 11);  // above the rows the sliding pictures pass through
    // The far range goes first, so that the nearer, darker one below is painted over its foot.
    // Only the far one gets a snow line.
    mountainRange(cv, 585, 80, 250, {{0, col(70, 60, 120)}, {1, col(40, 30, 80)}}, 21, 0, 10);
    mountainRange(cv, 610, 45, 125, {{0, col(40, 34, 78)}, {1, col(22, 18, 48)}}, 22);
    return cv;
}

Canvas introLogo() {
    // the emblem slides in over this picture's lowest rows, so everything stays above them
    Canvas cv(500, 200);
    // Row 0 gets the colour of background row 50, so the picture's edges vanish when it lies with
    // its top at that row, whatever its x.
    introSkyRows(cv, 50);
    Pen pen(cv);
    std::vector<V2> swoosh;
    for (int i = 0; i <= 30; ++i) {
        float t = i / 30.0f;
        // The curve runs from (30, 128) to (470, 136). The sine lifts the middle by 22 and the
        // last term lowers the right end by 8, so at t = 0.5 the point is (250, 110).
        swoosh.push_back(V2{30 + 440 * t, 128 - 22 * std::sin(t * PI) + 8 * t});
    }
    // The wide amber stroke goes down first and the thin pale one over it, which leaves a glowing
    // border on both sides of a bright core.
    pen.polyline(swoosh, 5, solid(col(255, 190, 90, 0.9f)));
    pen.polyline(swoosh, 2, solid(col(255, 245, 200)));
    TextStyle s = titleStyle(11, 26, col(255, 244, 170), col(236, 120, 30));
    s.outlineWidth = 5;
    s.slant = 0.12f;
    drawTextCentred(pen, "TALVRIN", V2{250, 64}, s);
    TextStyle sub = titleStyle(3, 138, col(230, 240, 255), col(160, 190, 250));
    sub.outlineWidth = 2;
    drawTextCentred(pen, "A FLYING RACE", V2{250, 150}, sub);
    return cv;
}

Canvas introEmblem() {
    Canvas cv(100, 100);
    // The emblem and the tagline use the same sky with their own first rows, 220 and 350. Moving
    // either picture to another height needs the matching number here, or its rectangle shows
    // against the background.
    introSkyRows(cv, 220);
    Pen pen(cv, Xform::make(50, 52, 1, 0));
    drawEmblem(pen, 47);
    return cv;
}

Canvas introTagline() {
    Canvas cv(558, 127);
    introSkyRows(cv, 350);
    Pen pen(cv);
    TextStyle s = titleStyle(4.5f, 22, col(255, 255, 235), col(255, 200, 120));
    s.outlineWidth = 3;
    drawTextCentred(pen, "RACE ACROSS THE SKY", V2{279, 38}, s);
    // Dark letters without an outline suit the paler lower sky. The half-transparent white shadow,
    // one pixel down and right, keeps their edges readable.
    TextStyle t = titleStyle(2.6f, 78, col(60, 30, 70), col(90, 40, 80));
    t.outlineWidth = 0;
    t.shadow = col(255, 255, 255, 0.35f);
    t.shadowOffset = V2{1, 1};
    drawTextCentred(pen, "ONE PLAYER, OR TWO ON A NETWORK", V2{279, 88}, t);
    return cv;
}

// ---------------------------------------------------------------- title

// The hit rectangle of the title's "?" (HELP_BUTTON_* in screens/HelpScreen.h).
constexpr float HELP_BUTTON_X0 = 931, HELP_BUTTON_Y0 = 22, HELP_BUTTON_X1 = 979,
                HELP_BUTTON_Y1 = 68;

// The flags are independent, so one scene can show all three buttons lit at once. The buttons and
// their glows do not touch, so a single strip serves for every highlight.
struct TitleLit {
    bool solo = false, network = false, exit = false;
};

// Draws the whole title screen for one animation phase. `phase` moves only the glint, the crafts
// and their speed lines, while `lit` changes only the buttons. Everything else has to come out the
// same in each call, because crops of one scene are laid over another. The painting order is back
// to front: sky, sun, clouds, mountains, lettering, crafts, buttons.
Canvas titleScene(int phase, TitleLit lit) {
    Canvas cv(1000, 600);
    skyGradient(cv, 0, 600,
                {{0, col(38, 92, 206)},
                 {0.45f, col(110, 170, 246)},
                 {0.72f, col(250, 210, 180)},
                 {1, col(255, 228, 190)}});
    Pen pen(cv);
    pen.circle(V2{830, 330}, 120,
               radial(V2{830, 330}, 120, col(255, 250, 220, 0.55f), col(255, 240, 200, 0)));
    pen.circle(V2{830, 330}, 42, solid(col(255, 248, 214)));
    drawCloud(cv, V2{90, 120}, 190, col(255, 255, 252), col(200, 210, 240), 3);
    drawCloud(cv, V2{900, 170}, 230, col(255, 255, 252), col(205, 212, 240), 4);
    drawCloud(cv, V2{260, 360}, 160, col(255, 250, 246), col(220, 200, 220), 5);
    drawCloud(cv, V2{700, 400}, 200, col(255, 248, 240), col(225, 200, 210), 6);
    mountainRange(cv, 500, 95, 200, {{0, col(120, 120, 190)}, {1, col(90, 100, 170)}}, 31, 0, 14);
    mountainRange(cv, 585, 70, 125, {{0, col(90, 170, 100)}, {1, col(40, 110, 70)}}, 32);

    // the animated part: everything below stays inside the title animation's window
    TextStyle s = titleStyle(11, 108, col(255, 246, 176), col(240, 122, 34));
    s.outlineWidth = 5;
    s.slant = 0.12f;
    drawTextCentred(pen, "TALVRIN", V2{500, 146}, s);
    TextStyle sub = titleStyle(3, 200, col(255, 255, 255), col(210, 225, 255));
    sub.outlineWidth = 2;
    drawTextCentred(pen, "THE SKY RACE", V2{500, 211}, sub);
    const V2 glints[3] = {{300, 112}, {520, 118}, {700, 128}};
    // The glint jumps to another part of the title in each frame: phase 0 puts it at x 300, phase
    // 1 at 520 and phase 2 at 700. The remainder keeps the index inside the array for larger
    // phases.
    V2 g = glints[phase % 3];
    pen.capsule(V2{g.x - 12, g.y}, V2{g.x + 12, g.y}, 1.4f, solid(col(255, 255, 240)));
    pen.capsule(V2{g.x, g.y - 12}, V2{g.x, g.y + 12}, 1.4f, solid(col(255, 255, 240)));
    pen.circle(g, 3.5f, solid(col(255, 255, 250)));

    const V2 at[3] = {{335, 312}, {520, 270}, {680, 330}};
    const int order[3] = {0, 1, 2};
    for (int i : order) {
        // Three phases make one full turn of the sine, so the loop closes smoothly: craft 0 sits
        // at 0, then about +2.6, then about -2.6 pixels. The offset of 2.1 per craft is roughly a
        // third of a turn and keeps the three from bobbing in step.
        float bob = 3 * std::sin(phase * 2 * PI / 3 + i * 2.1f);
        V2 c{at[i].x, at[i].y + bob};
        for (int k = 0; k < 3; ++k) {
            float y = c.y - 12 + k * 12;
            // Each line ends 72 pixels left of the craft's centre. The starts are staggered by 8
            // pixels per line and move 6 further left per phase, so the top line begins 125, 131
            // and then 137 pixels behind the centre.
            pen.capsule(V2{c.x - 125 + k * 8 - phase * 6, y}, V2{c.x - 72, y}, 1.4f,
                        solid(col(255, 255, 255, 0.6f)));
        }
        // The craft is drawn around its own origin, so the moved pen supplies place, scale and a
        // slight tilt. The speed lines above use the plain pen and stay level.
        Pen craft = pen.moved(Xform::make(c.x, c.y, 1.55f, -0.05f));
        drawCraft(craft, i, phase + i, false);
    }

    drawButton(cv, 102, 442, 298, 511, "SOLO", 4.4f, themeBlue(),
               lit.solo ? ButtonLook::HIGHLIGHT : ButtonLook::NORMAL);
    drawButton(cv, 402, 442, 598, 511, "NETWORK", 4.2f, themeGreen(),
               lit.network ? ButtonLook::HIGHLIGHT : ButtonLook::NORMAL);
    drawButton(cv, 752, 442, 898, 511, "EXIT", 4.4f, themeRed(),
               lit.exit ? ButtonLook::HIGHLIGHT : ButtonLook::NORMAL);
    // the help page's button, in the corner outside the animation
    drawButton(cv, HELP_BUTTON_X0, HELP_BUTTON_Y0, HELP_BUTTON_X1, HELP_BUTTON_Y1, "?", 4,
               themeGold(), ButtonLook::NORMAL, 4);
    return cv;
}

// ---------------------------------------------------------------- network menu

struct NetLit {
    // As on the title, all three can be lit together, so one crop of the right-hand column holds
    // every highlight.
    bool host = false, join = false, back = false;
};

// Draws the network menu. The artwork and help lines do not depend on `lit`; only the three
// buttons do, so a column cut from the lit scene fits over the plain one.
Canvas netScene(NetLit lit) {
    Canvas cv(1000, 600);
    skyGradient(cv, 0, 600,
                {{0, col(8, 12, 42)},
                 {0.5f, col(26, 38, 100)},
                 {0.85f, col(70, 60, 140)},
                 {1, col(110, 80, 150)}});
    starField(cv, 0, 420, 220, 41);
    Pen pen(cv);
    // the globe with two crafts linked around it
    V2 g{300, 330};
    pen.circle(g, 190, radial(g, 190, col(90, 150, 255, 0.25f), col(60, 90, 200, 0)));
    // The gradient's centre lies up and left of the globe's own centre at (300, 330), which makes
    // the disc look like a lit ball. The land below measures its light from the same point, (250,
    // 280), and the two must move together.
    pen.circle(g, 150, radial(V2{250, 280}, 210, col(70, 140, 230), col(14, 30, 90)));
    // parallels and meridians
    for (int i = -2; i <= 2; ++i) {
        float dy = i * 52.0f;
        // The half width is that of the circle's chord at this height: 150 at the equator, about
        // 140.7 at 52 pixels from it and about 108.1 at 104. The root stays real because the
        // largest offset, 104, is below the radius.
        pen.ellipseRing(V2{g.x, g.y + dy}, std::sqrt(150 * 150 - dy * dy), 12, 1.2f,
                        solid(col(140, 200, 255, 0.45f)));
    }
    // The meridians all reach the full height of 150 but have half widths of 37.5, 82.5 and 127.5,
    // which gives the impression of lines curving round a ball.
    for (int i = 0; i < 3; ++i)
        pen.ellipseRing(g, 150 * (0.25f + i * 0.3f), 150, 1.2f, solid(col(140, 200, 255, 0.45f)));
    // land masses, lit like the sea from the upper left
    for (int y = static_cast<int>(g.y) - 148; y <= static_cast<int>(g.y) + 148; ++y)
        for (int x = static_cast<int>(g.x) - 148; x <= static_cast<int>(g.x) + 148; ++x) {
            V2 p{x + 0.5f, y + 0.5f};
            float r = len(p - g);
            // The loops walk a square around the globe, so the corners must be skipped. The limit
            // of 146 keeps the land inside the rim drawn at 150 afterwards.
            if (r > 146) continue;
            float n = fbm(x / 70.0f, y / 70.0f, 4, 91);
            // The noise decides where land is: below 0.56 the sea already painted stays, and above
            // 0.66 the ground turns half sandy, so those patches always lie inside green ones.
            if (n < 0.56f) continue;
            // Full light holds within 23 pixels of the light point and then falls off evenly: at a
            // distance of 138 it is 1.1 - 0.6 = 0.5.
            float light = clamp01(1.1f - len(p - V2{250, 280}) / 230);
            Col land = mix(col(40, 110, 70), col(120, 210, 120), light);
            if (n > 0.66f) land = mix(land, col(200, 190, 140), 0.5f);
            // Two soft edges are multiplied. The coast reaches full cover once the noise is 0.025
            // above the threshold, at 0.585, and the last pixel before radius 146 fades out, so
            // neither border looks jagged.
            cv.blend(x, y, land, clamp01((n - 0.56f) * 40) * clamp01(146 - r));
        }
    pen.ring(g, 150, 3, solid(col(170, 220, 255)));
    // dashed link between the two crafts
    V2 a{140, 170}, b{470, 210};
    for (int i = 0; i < 14; ++i) {
        // Each of the 14 steps is drawn for 55 percent of its length and left empty for the rest,
        // which makes the dashes. The first one covers t from 0 to about 0.039.
        float t0 = i / 14.0f, t1 = (i + 0.55f) / 14.0f;
        auto arc = [&](float t) {
            V2 p = a + (b - a) * t;
            // The straight line between the crafts is lifted by up to 90 pixels. Halfway, (305,
            // 190) becomes (305, 100), while both ends stay on the crafts.
            p.y -= 90 * std::sin(t * PI);
            return p;
        };
        pen.capsule(arc(t0), arc(t1), 2.2f, solid(col(255, 220, 120)));
    }
    Pen c0 = pen.moved(Xform::make(a.x, a.y, 1.15f, 0.15f));
    drawCraft(c0, 0, 1, false);
    Pen c1 = pen.moved(Xform::make(b.x, b.y, 1.15f, -0.1f));
    drawCraft(c1, 1, 2, false);
    for (int k = 1; k <= 3; ++k) {
        pen.fill(
            g.x - 60, 100, g.x + 60, 160,
            [&, k](V2 q) {
                // The wireless waves are arcs around (300, 175) with radii 16, 32 and 48. The
                // first distance describes a ring 3.2 pixels thick, the second an upward wedge.
                // Taking the larger of the two keeps only what lies inside both.
                V2 o{g.x, 175};
                float d = std::fabs(len(q - o) - k * 16.0f) - 1.6f;
                return std::max(d, (q.y - o.y) + std::fabs(q.x - o.x) * 0.9f);
            },
            solid(col(255, 230, 150, 0.85f)));
    }

    TextStyle title = titleStyle(6, 34, col(255, 250, 210), col(255, 170, 70));
    title.outlineWidth = 3;
    drawText(pen, "NETWORK RACE", V2{40, 34}, title);
    TextStyle small;
    small.cell = 2.2f;
    small.fill = solid(col(220, 230, 255));
    small.outline = col(10, 14, 40);
    small.outlineWidth = 1.2f;
    drawText(pen, "HOST: WAIT HERE FOR A FRIEND ON PORT 7777", V2{40, 532}, small);
    drawText(pen, "JOIN: TYPE AN ADDRESS OR PICK A HOST FOUND", V2{40, 556}, small);

    // The panel is translucent and has to be painted before the buttons, or it would darken them.
    drawPanel(cv, 660, 70, 960, 560, 22, 0.45f);
    drawButton(cv, 692, 102, 933, 204, "HOST", 6.5f, themeGold(),
               lit.host ? ButtonLook::HIGHLIGHT : ButtonLook::NORMAL);
    drawButton(cv, 752, 292, 928, 358, "JOIN", 5, themeBlue(),
               lit.join ? ButtonLook::HIGHLIGHT : ButtonLook::NORMAL);
    drawButton(cv, 762, 455, 928, 526, "BACK", 5, themeRed(),
               lit.back ? ButtonLook::HIGHLIGHT : ButtonLook::NORMAL);
    return cv;
}

// ---------------------------------------------------------------- room

struct RoomLit {
    // The default values give the plain room, which is also the base that the craft highlights are
    // compared with. The numbers are button positions, not craft or map numbers; CRAFT_OF_BUTTON
    // and MAP_OF_BUTTON translate them. With watch at -1 no Watch button is drawn at all.
    int craftButton = -1;  // 0 top, 1 middle, 2 lowest
    bool start = false, back = false;
    int mapButton = -1;  // 0 left, 1 right
    int watch = -1;      // the Watch button: -1 none, 0 as it is, 1 lit, 2 with nothing to watch
};

// The Watch button below Back, and the strip of the room that holds it in each of its looks.
constexpr int WATCH_STRIP_X = 748, WATCH_STRIP_Y = 532, WATCH_STRIP_W = 140, WATCH_STRIP_H = 48;

// Greys in the theme's order of top, bottom, edge and text, for a Watch button that cannot be
// used.
ButtonTheme themeIdle() {
    return {col(150, 156, 176), col(74, 80, 100), col(28, 30, 42), col(200, 204, 214)};
}

// What each room button chooses: the middle craft button is craft 2, the lowest craft 1, and
// the left map button is map 3.
const int CRAFT_OF_BUTTON[3] = {0, 2, 1};
const int MAP_OF_BUTTON[2] = {3, 2};
// The buttons are 72 high and 116 apart. The crops in writeScreenPictures are cut at fixed screen
// rows around these places, so moving a button means moving its crop too.
const float CRAFT_BUTTON_TOP[3] = {78, 194, 310};

// Paints the wall shared by the room and the help page. It sets every pixel of a 1000 x 600
// canvas, so it has to run before anything else is drawn there.
void hangarBackground(Canvas& cv) {
    skyGradient(cv, 0, 600, {{0, col(34, 40, 62)}, {0.6f, col(52, 60, 88)}, {1, col(30, 32, 48)}});
    // wall panels with rivets
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x) {
            Col c = cv.get(x, y);
            float n = fbm(x / 90.0f, y / 90.0f, 3, 5);
            // The noise scales the gradient's brightness instead of replacing its colour, so the
            // shading from top to bottom survives under the stains.
            float f = 0.9f + 0.2f * n;
            // A dark line followed by a bright one reads as a groove between plates 125 wide and
            // 150 high. Where the two kinds cross, both factors apply: 0.7 * 1.2 = 0.84.
            if (x % 125 == 0 || y % 150 == 0) f *= 0.7f;
            if (x % 125 == 1 || y % 150 == 1) f *= 1.2f;
            cv.set(x, y, Col{c.r * f, c.g * f, c.b * f, 1});
        }
    Pen pen(cv);
    for (int y = 12; y < 600; y += 150)
        for (int x = 12; x < 1000; x += 125) {
            // Two rivets per plate, 12 and 112 pixels from its left edge. The smaller bright disc
            // is shifted up and left over the dark one, so the light seems to come from there.
            for (V2 p : {V2{static_cast<float>(x), static_cast<float>(y)},
                         V2{static_cast<float>(x + 100), static_cast<float>(y)}}) {
                pen.circle(p, 2.5f, solid(col(20, 22, 34)));
                pen.circle(V2{p.x - 0.6f, p.y - 0.6f}, 1.6f, solid(col(120, 126, 150)));
            }
        }
    // hazard stripes along the floor
    for (int x = -40; x < 1040; x += 40) {
        // Gold and dark stripes lean the same way and are each 20 wide, so a pair repeats every 40
        // pixels. Starting at x -40 fills the slanted gap at the left border.
        pen.polygon(
            {{static_cast<float>(x), 600}, {x + 20.0f, 580}, {x + 40.0f, 580}, {x + 20.0f, 600}},
            solid(col(220, 170, 40)));
        pen.polygon({{x + 20.0f, 600}, {x + 40.0f, 580}, {x + 60.0f, 580}, {x + 40.0f, 600}},
                    solid(col(40, 36, 40)));
    }
    // warm lamp light from the top
    pen.ellipse(V2{250, -20}, 300, 170,
                radial(V2{250, -20}, 300, col(255, 220, 150, 0.22f), col(255, 220, 150, 0)));
    pen.ellipse(V2{700, -20}, 260, 150,
                radial(V2{700, -20}, 260, col(200, 220, 255, 0.18f), col(200, 220, 255, 0)));
}

const Canvas& mapButtonView(int map) {
    // The two course views are rendered and shrunk on the first call only. The room is drawn again
    // for each highlight, and the returned reference stays valid for the whole run. Any map other
    // than 3 gives the view of course 2.
    static const Canvas views[2] = {courseView(2, 1100, 700).scaled(80, 69),
                                    courseView(3, 1100, 700).scaled(80, 69)};
    return views[map == 3 ? 1 : 0];
}

// Paints one craft button in layers: glow, rim, tinted face, gloss and then the craft. `slot`
// counts the buttons from the top, and the craft shown comes from CRAFT_OF_BUTTON.
void craftButton(Canvas& cv, int slot, bool lit) {
    float top = CRAFT_BUTTON_TOP[slot];
    int craft = CRAFT_OF_BUTTON[slot];
    float x0 = 598, x1 = 685, y0 = top, y1 = top + 72;
    Pen pen(cv);
    V2 c{(x0 + x1) / 2, (y0 + y1) / 2};
    if (lit) {
        // the highlight picture ends 3 pixels below the button, so the glow spreads sideways
        pen.box(c, 52, 39.5f, 12, solid(col(255, 220, 110, 0.25f)));
        pen.box(c, 48, 38.5f, 11, solid(col(255, 220, 110, 0.45f)));
    }
    // The rim is a larger box behind the face. It stays visible as a border 2.5 pixels wide,
    // because the face's half size is 41.5 x 34.5 against 44 x 37 here.
    pen.box(c, 44, 37, 10, solid(lit ? col(255, 205, 80) : col(14, 18, 34)));
    Col tint = craftColour(craft);
    pen.box(c, 41.5f, 34.5f, 8,
            linear(V2{0, y0}, shade(tint, lit ? 1.5f : 1.25f), V2{0, y1},
                   shade(tint, lit ? 0.7f : 0.45f)));
    pen.box(V2{c.x, y0 + 14}, 36, 9, 6, solid(col(255, 255, 255, lit ? 0.3f : 0.18f)));
    // a lit button lifts its craft a little
    Pen craftPen = pen.moved(
        Xform::make(c.x + 1, c.y + (lit ? -1.0f : 2.0f), lit ? 0.86f : 0.82f, lit ? -0.06f : 0));
    // A lit craft sits 3 pixels higher and is a little larger. Pixels that the plain craft covered
    // and the lit one does not also differ between the scenes, so the highlight picture wipes out
    // the old craft when drawn on top.
    drawCraft(craftPen, craft, 1, false);
}

// Draws the complete room over whatever the canvas held. Apart from the parts chosen by `lit`,
// each call has to give identical pixels, since pieces of one room are laid over another.
void roomScene(Canvas& cv, RoomLit lit) {
    hangarBackground(cv);
    Pen pen(cv);
    TextStyle title = titleStyle(5, 18, col(255, 246, 200), col(255, 180, 80));
    title.outlineWidth = 3;
    drawText(pen, "HANGAR", V2{40, 18}, title);
    TextStyle label;
    label.cell = 2.4f;
    label.fill = solid(col(230, 236, 255));
    label.outline = col(10, 12, 30);
    label.outlineWidth = 1.4f;

    // the two bays: the own craft on the left, the rival's on the right
    drawPanel(cv, 122, 66, 378, 256, 16, 0.6f);
    // Left edges of the bays. Everything inside is placed from them: the box centres, for
    // instance, lie at x + 45, that is 190 and 315.
    const float bayX[2] = {145, 270};
    const char* bayName[2] = {"YOU", "RIVAL"};
    for (int i = 0; i < 2; ++i) {
        float x = bayX[i];
        pen.box(V2{x + 45, 182}, 54, 46, 10,
                linear(V2{0, 136}, col(60, 76, 120), V2{0, 228}, col(24, 30, 56)));
        pen.fill(
            x - 12, 132, x + 102, 232,
            [&](V2 q) {
                // The absolute distance to the box's edge, less 0.8, is negative only in a band
                // 1.6 pixels wide along that edge, so this draws an outline. The filled area
                // reaches 4 pixels beyond the box so that the line is not clipped.
                return std::fabs(sdBox(q, V2{x + 45, 182}, 54, 46, 10)) - 0.8f;
            },
            solid(col(150, 180, 240, 0.7f)));
        pen.ellipse(V2{x + 45, 219}, 40, 6, solid(col(120, 200, 255, 0.35f)));
        // the slot of the ready mark
        pen.box(V2{x + 10 + 29.5f, 93}, 33, 13, 4, solid(col(12, 14, 26)));
        pen.box(V2{x + 10 + 29.5f, 93}, 30.5f, 10.5f, 2, solid(col(38, 42, 60)));
        drawTextCentred(pen, bayName[i], V2{x + 45, 244}, label);
    }

    // the course buttons: left chooses map 3, right map 2
    drawPanel(cv, 122, 300, 378, 492, 16, 0.6f);
    drawTextCentred(pen, "COURSE", V2{250, 336}, label);
    const float mapX[2] = {142, 254};
    for (int i = 0; i < 2; ++i) {
        int map = MAP_OF_BUTTON[i];
        float x0 = mapX[i], x1 = x0 + 84, y0 = 369, y1 = 454;
        V2 c{(x0 + x1) / 2, (y0 + y1) / 2};
        bool on = lit.mapButton == i;
        if (on) {
            // the highlight picture ends 4 pixels below the button
            pen.box(c, 48, 46, 11, solid(col(255, 220, 110, 0.3f)));
            pen.box(c, 45.5f, 44.8f, 10, solid(col(255, 220, 110, 0.5f)));
        }
        pen.box(c, 43, 43, 8, solid(on ? col(255, 205, 80) : col(12, 14, 28)));
        // The view is 80 x 69 inside a button of 84 x 85, so the plate behind it shows as a
        // 2-pixel border at the top and sides and a wider band at the bottom.
        cv.draw(mapButtonView(map), static_cast<int>(x0) + 2, static_cast<int>(y0) + 2);
        // This pale veil and the frame after it have to follow the course view, which would
        // otherwise cover them.
        if (on) pen.box(c, 40, 40, 6, solid(col(255, 250, 220, 0.22f)));
        if (on)
            pen.fill(
                x0 - 3, y0 - 3, x1 + 3, y1 + 3,
                [&](V2 q) { return std::fabs(sdBox(q, c, 42, 42, 8)) - 1.3f; },
                solid(col(255, 214, 90)));
    }

    // what each course is like, under its button and clear of its highlight
    for (int i = 0; i < 2; ++i) {
        TextStyle ml = label;
        ml.cell = 1.6f;
        ml.outlineWidth = 1.1f;
        // The wording follows the map number, not the side, so it stays right if the entries of
        // MAP_OF_BUTTON change places.
        const bool hard = MAP_OF_BUTTON[i] == 3;
        ml.fill = solid(hard ? col(255, 170, 130) : col(170, 235, 170));
        drawTextCentred(pen, hard ? "CAVE, HARD" : "SKY, EASY", V2{mapX[i] + 42, 472}, ml);
    }

    // the craft buttons and their names
    drawPanel(cv, 578, 60, 900, 398, 16, 0.6f);
    for (int slot = 0; slot < 3; ++slot) {
        craftButton(cv, slot, lit.craftButton == slot);
        TextStyle n = label;
        n.cell = 3;
        // The gradient is given in canvas coordinates, so it has to move with each button. It
        // starts at the row where the name's letters start, 26 below the button's top.
        n.fill = linear(
            V2{0, CRAFT_BUTTON_TOP[slot] + 26}, shade(craftColour(CRAFT_OF_BUTTON[slot]), 1.6f),
            V2{0, CRAFT_BUTTON_TOP[slot] + 47}, shade(craftColour(CRAFT_OF_BUTTON[slot]), 1.2f));
        drawText(pen, craftName(CRAFT_OF_BUTTON[slot]), V2{716, CRAFT_BUTTON_TOP[slot] + 26}, n);
    }

    // the map preview's frame
    drawTextCentred(pen, "MAP", V2{638.5f, 414}, label);
    // The inside is large enough for one 79 x 70 half of mapPreviews with a few pixels to spare on
    // each side.
    pen.box(V2{638.5f, 465}, 44, 40, 6, solid(col(12, 14, 28)));
    pen.fill(
        590, 420, 690, 512,
        [&](V2 q) {
            return std::fabs(sdBox(q, V2{638.5f, 465}, 43, 39, 6)) - 1;
        },
        solid(col(150, 180, 240)));

    // the highlight pictures reach only 4 pixels above these buttons
    drawButton(cv, 763, 405, 869, 441, "START", 3, themeGreen(),
               lit.start ? ButtonLook::HIGHLIGHT : ButtonLook::NORMAL, 3);
    drawButton(cv, 763, 480, 869, 516, "BACK", 3, themeRed(),
               lit.back ? ButtonLook::HIGHLIGHT : ButtonLook::NORMAL, 3);
    // An unusable button (2) takes the grey theme and the normal look, so it never glows. Only 1
    // lights it.
    if (lit.watch >= 0)
        drawButton(cv, 763, 538, 869, 570, "WATCH", 2.6f,
                   lit.watch == 2 ? themeIdle() : themeBlue(),
                   lit.watch == 1 ? ButtonLook::HIGHLIGHT : ButtonLook::NORMAL, 3);
    TextStyle hint = label;
    hint.cell = 1.8f;
    hint.fill = solid(col(190, 200, 230));
    drawText(pen, "PICK A CRAFT AND A COURSE, THEN START", V2{40, 540}, hint);
}

// Always renders the full room, even for a small highlight, so that callers can crop in screen
// coordinates.
Picture roomPicture(RoomLit lit) {
    Canvas cv(1000, 600);
    roomScene(cv, lit);
    return toPicture(cv);
}

Canvas readyMark() {
    // This picture has no key colour, so the dark green given to the canvas is what shows outside
    // the rounded corners.
    Canvas cv(59, 20, col(20, 60, 30));
    Pen pen(cv);
    pen.box(V2{29.5f, 10}, 29.5f, 10, 4,
            linear(V2{0, 0}, col(120, 240, 120), V2{0, 20}, col(20, 130, 50)));
    pen.fill(
        0, 0, 59, 20,
        [&](V2 q) {
            return std::fabs(sdBox(q, V2{29.5f, 10}, 28.5f, 9, 3.5f)) - 0.7f;
        },
        solid(col(230, 255, 220, 0.8f)));
    TextStyle s;
    s.cell = 2;
    s.fill = solid(col(255, 255, 240));
    s.outline = col(10, 60, 20);
    s.outlineWidth = 1.2f;
    drawTextCentred(pen, "READY", V2{29.5f, 10.5f}, s);
    return cv;
}

Canvas mapPreviews() {
    Canvas cv(158, 70);
    for (int map = 2; map <= 3; ++map) {
        Canvas view = courseView(map, 2000, 680).scaled(79, 70);
        // Map 2 fills columns 0 to 78 and map 3 columns 79 to 157, so a map's half begins at (map
        // - 2) * 79.
        cv.draw(view, (map - 2) * 79, 0);
    }
    return cv;
}

// ---------------------------------------------------------------- result

Canvas resultPicture() {
    // One canvas holds both endings side by side, the win in columns 0 to 999 and the loss in 1000
    // to 1999.
    Canvas cv(2000, 600);
    Pen pen(cv);
    // win: a golden sunburst with the trophy
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x) {
            float dx = x - 500.0f, dy = y - 260.0f;
            float a = std::atan2(dy, dx);
            // Sixteen rays spread around (500, 260). The factor has to be a whole number: the
            // angle jumps from PI to -PI on the left, and only then does the cosine agree on both
            // sides of the jump.
            float ray = 0.5f + 0.5f * std::cos(a * 16);
            float r = std::sqrt(dx * dx + dy * dy) / 700;
            Col c = mix(col(255, 214, 90), col(236, 120, 40), clamp01(r));
            // The rays weaken with distance from the centre, so they blend into the orange towards
            // the corners.
            c = mix(c, shade(c, 1.25f), ray * (1 - clamp01(r)));
            cv.set(x, y, c);
        }
    // The fixed seed makes the picture come out the same on each run. The rain further down draws
    // from the same generator, so changing the amount of confetti or its draws also rearranges the
    // rain.
    Rng rng(5);
    for (int i = 0; i < 140; ++i) {
        V2 c{rng.range(0, 1000), rng.range(0, 600)};
        float ang = rng.range(0, PI);
        Col cc = hsv(rng.range(0, 360), 0.75f, 1);
        Pen p = pen.moved(Xform::make(c.x, c.y, 1, ang));
        p.box(V2{0, 0}, 6, 3, 1, solid(cc));
    }
    // the crafts loop round the trophy trailing ribbons
    const V2 flyers[3] = {{180, 150}, {820, 130}, {240, 400}};
    const float tilt[3] = {-0.25f, 0.2f, -0.1f};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            std::vector<V2> ribbon;
            for (int j = 0; j <= 12; ++j) {
                float x = flyers[i].x - 40 - j * 12.0f;
                // Three ribbons lie 8 pixels apart, each with a small wave. The tangent term makes
                // them trail along the craft's tilt: for the second flyer (tilt 0.2) the far end,
                // 184 pixels back, lies about 37 pixels higher.
                ribbon.push_back(V2{x, flyers[i].y - 8 + k * 8 + 6 * std::sin(j * 0.7f + k) +
                                           (x - flyers[i].x) * std::tan(tilt[i])});
            }
            pen.polyline(ribbon, 2.2f,
                         solid(withAlpha(hsv(40.0f + k * 140 + i * 60, 0.6f, 1), 0.8f)));
        }
        // The craft comes after its ribbons and covers where they begin.
        Pen c = pen.moved(Xform::make(flyers[i].x, flyers[i].y, 1.4f, tilt[i]));
        drawCraft(c, (i + 1) % 3, i, false);
    }
    // trophy
    V2 t{500, 250};
    std::vector<V2> cup{{t.x - 70, t.y - 90}, {t.x + 70, t.y - 90}, {t.x + 60, t.y - 20},
                        {t.x + 25, t.y + 20}, {t.x - 25, t.y + 20}, {t.x - 60, t.y - 20}};
    // All the dark rings are painted before the thinner gold ones, which leaves a brown border on
    // each handle. The cup follows later and hides the inner halves, since the handles are centred
    // near its sides.
    for (int side = -1; side <= 1; side += 2)
        pen.ring(V2{t.x + side * 72, t.y - 55}, 24, 9, solid(col(120, 70, 10)));
    for (int side = -1; side <= 1; side += 2)
        pen.ring(V2{t.x + side * 72, t.y - 55}, 24, 5, solid(col(255, 210, 80)));
    pen.polygonOutline(cup, 4, col(110, 60, 10));
    pen.polygon(cup,
                linear(V2{t.x - 70, 0}, col(255, 240, 150), V2{t.x + 70, 0}, col(210, 130, 20)));
    pen.box(V2{t.x, t.y + 40}, 12, 22, 3, solid(col(200, 130, 20)));
    pen.box(V2{t.x, t.y + 72}, 55, 14, 4, solid(col(110, 60, 10)));
    pen.box(V2{t.x, t.y + 72}, 52, 11, 3,
            linear(V2{0, t.y + 60}, col(150, 90, 50), V2{0, t.y + 84}, col(90, 50, 20)));
    pen.capsule(V2{t.x - 45, t.y - 80}, V2{t.x - 35, t.y - 30}, 5, solid(col(255, 252, 220, 0.7f)));
    TextStyle star = titleStyle(5, t.y - 72, col(255, 255, 240), col(255, 220, 120));
    drawTextCentred(pen, "1", V2{t.x, t.y - 52}, star);
    TextStyle win = titleStyle(16, 380, col(255, 255, 230), col(255, 170, 40));
    win.outlineWidth = 7;
    drawTextCentred(pen, "WIN", V2{500, 436}, win);
    TextStyle sub = titleStyle(4, 520, col(255, 255, 255), col(255, 230, 200));
    sub.outlineWidth = 3;
    drawTextCentred(pen, "FIRST AT THE GOAL!", V2{500, 540}, sub);

    // lose: a grey storm and a smoking craft
    for (int y = 0; y < 600; ++y)
        for (int x = 1000; x < 2000; ++x) {
            // This pass sets every pixel of the right half, wiping out whatever the win scene
            // spilled past column 999. It therefore has to stay after that scene and before the
            // rain, clouds and craft.
            float n = fbm(x / 160.0f, y / 110.0f, 5, 9);
            Col c = mix(col(50, 56, 76), col(110, 118, 140), n);
            c = mix(c, col(30, 32, 46), clamp01(y / 600.0f) * 0.6f);
            cv.set(x, y, c);
        }
    for (int i = 0; i < 260; ++i) {
        float x = 1000 + rng.range(0, 1000), y = rng.range(0, 600);
        pen.capsule(V2{x, y}, V2{x - 6, y + 22}, 0.8f, solid(col(170, 185, 220, 0.55f)));
    }
    drawCloud(cv, V2{1250, 90}, 320, col(120, 124, 140), col(70, 72, 90), 12);
    drawCloud(cv, V2{1750, 120}, 360, col(110, 114, 130), col(60, 62, 80), 13);
    pen.polyline({{1560, 40}, {1530, 120}, {1570, 130}, {1520, 230}}, 4, solid(col(255, 250, 200)));
    for (int i = 0; i < 6; ++i) {
        V2 c{1420.0f - i * 34, 190.0f - i * 22};
        // Six puffs drift up and left from the craft, growing and thinning as they go: the first
        // has radius 14 and opacity 0.8 at (1420, 190), the last radius 34 and opacity 0.3 at
        // (1250, 80).
        pen.circle(c, 14 + i * 4.0f, solid(col(80, 80, 90, 0.8f - i * 0.1f)));
    }
    Pen fall = pen.moved(Xform::make(1470, 220, 2.3f, 0.6f));
    drawCraft(fall, 0, 2, false);
    TextStyle lose = titleStyle(16, 380, col(220, 230, 255), col(120, 130, 170));
    lose.outlineWidth = 7;
    drawTextCentred(pen, "LOSE", V2{1500, 436}, lose);
    TextStyle sub2 = titleStyle(4, 520, col(230, 236, 255), col(180, 190, 220));
    sub2.outlineWidth = 3;
    drawTextCentred(pen, "THE RIVAL WAS FASTER", V2{1500, 540}, sub2);
    return cv;
}

// ---------------------------------------------------------------- help page and pause

TextStyle bodyStyle(float cell, Col fill) {
    // The common base for running text. Callers adjust the outline of the returned copy where a
    // size needs a thinner or thicker one.
    TextStyle s;
    s.cell = cell;
    s.fill = solid(fill);
    s.outline = col(10, 12, 30);
    s.outlineWidth = 1.2f;
    return s;
}

const Col KEY_GOLD = col(255, 214, 110);
const Col BODY_WHITE = col(232, 238, 255);

// The keys that fly are the player's own (Config.ini's [Keys]): the game writes them into the
// three empty places at the top of the controls (HELP_KEYS_X, HELP_KEY_ROW_Y in the game's
// screens/HelpScreen.h).
Canvas helpPage() {
    Canvas cv(1000, 600);
    hangarBackground(cv);
    Pen pen(cv);
    TextStyle title = titleStyle(5, 18, col(255, 246, 200), col(255, 180, 80));
    title.outlineWidth = 3;
    drawText(pen, "HOW TO FLY", V2{40, 18}, title);
    TextStyle header = bodyStyle(3, KEY_GOLD);
    header.outlineWidth = 1.6f;
    const TextStyle key = bodyStyle(2.2f, KEY_GOLD);
    const TextStyle body = bodyStyle(2, BODY_WHITE);
    TextStyle small = bodyStyle(1.7f, BODY_WHITE);
    small.outlineWidth = 1;

    drawPanel(cv, 30, 80, 485, 545, 16, 0.62f);
    drawText(pen, "CONTROLS", V2{54, 98}, header);
    // the first three key lines are the game's to write
    const char* controls[][2] = {
        {"", "HOLD: CLIMB. ALSO LEFT BUTTON, PAD A, RT"},
        {"", "HOLD: BOOST. ALSO PAD B, RB"},
        {"", "USE AN ITEM. ALSO RIGHT CLICK, PAD X"},
        {"ESC, P OR PAD START", "PAUSE A SOLO RACE"},
        {"G", "HIDE OR SHOW THE GHOST OF YOUR BEST"},
        {"M    -  +", "SOUND OFF AND ON, SOFTER, LOUDER"},
        {"F11 OR ALT+ENTER", "FULL SCREEN"},
        {"ARROWS, ENTER, ESC", "MENUS. ON A PAD: D-PAD, A, B"},
        {"F1", "THIS PAGE"},
    };
    // Rows are 45 pixels apart, with the key at y and its description 20 below. Nine rows end with
    // a key at 494 and its text at 514; a tenth would start at 539 and run out of the panel, which
    // ends at 545.
    float y = 134;
    for (const auto& c : controls) {
        drawText(pen, c[0], V2{56, y}, key);
        drawText(pen, c[1], V2{70, y + 20}, small);
        y += 45;
    }

    drawPanel(cv, 515, 80, 970, 282, 16, 0.62f);
    drawText(pen, "YOUR FLYER", V2{539, 98}, header);
    // the energy gauge as the race draws it: a white frame, the red bar inside
    pen.box(V2{590, 144}, 55, 10, 0, solid(col(255, 255, 255)));
    pen.box(V2{590, 144}, 51, 6, 0, solid(col(1, 0, 0)));
    // The red bar starts at the same left edge as the dark inside, 590 - 51 = 572 - 33 = 539, and
    // is 66 of 102 pixels long, so the gauge looks about two thirds full.
    pen.box(V2{572, 144}, 33, 6, 0, solid(col(255, 0, 0)));
    drawText(pen, "ENERGY", V2{665, 128}, key);
    drawText(pen, "RUNS DOWN AS YOU FLY;", V2{665, 149}, body);
    drawText(pen, "EMPTY, IT COSTS A HEART", V2{665, 167}, body);
    for (int i = 0; i < 3; ++i) {
        Pen heart = pen.moved(Xform::make(550.0f + i * 26, 222, 0.55f, 0));
        drawHeart(heart, col(235, 50, 70), true);
    }
    drawText(pen, "HEARTS", V2{665, 192}, key);
    drawText(pen, "YOUR HEALTH: A CRASH TAKES", V2{665, 212}, small);
    drawText(pen, "ABOUT ONE. WITH NONE LEFT", V2{665, 229}, small);
    drawText(pen, "THE NEXT CRASH ENDS THE RACE", V2{665, 246}, small);

    drawPanel(cv, 515, 292, 970, 545, 16, 0.62f);
    drawText(pen, "ITEMS", V2{539, 308}, header);
    drawText(pen, "PICK ONE UP FROM A BOX", V2{650, 314}, body);
    // The row number is also the kind handed to drawItemIcon, so the order here has to match the
    // icons. If ITEM_KINDS grows without a new row, the missing texts become null pointers that
    // are passed on to drawText.
    const char* items[ITEM_KINDS][2] = {
        {"HEALTH", "ONE MORE HEART"},      {"SPEED UP", "FLY FASTER"},
        {"SLOW DOWN", "FLY SLOWER"},       {"ENERGY", "REFILLS THE BAR"},
        {"SHIELD", "NO HARM FOR A WHILE"},
    };
    for (int kind = 0; kind < ITEM_KINDS; ++kind) {
        const float rowY = 360 + kind * 40.0f;
        Pen icon = pen.moved(Xform::make(560, rowY, 0.8f, 0));
        drawItemIcon(icon, kind);
        drawText(pen, items[kind][0], V2{595, rowY - 8}, key);
        drawText(pen, items[kind][1], V2{735, rowY - 7}, body);
    }

    TextStyle back = bodyStyle(2.4f, BODY_WHITE);
    drawTextCentred(pen, "CLICK, F1, ESC OR PAD B TO GO BACK", V2{500, 563}, back);
    return cv;
}

// The help page's lettering for the keys in force, which the game writes itself: the characters
// 32 to 95 side by side, each in a cell of 13 x 18 keyed on MENU_KEY, 12 apart as written
// (HELP_LETTER_* in the game's screens/HelpScreen.h).
Picture helpKeyLetters() {
    // The range from 32 to 95 holds the space, digits, punctuation and capitals, but no small
    // letters. The sheet is 64 * 13 = 832 pixels wide.
    constexpr int CELL_W = 13, CELL_H = 18, COUNT = 64;
    Canvas cv(CELL_W * COUNT, CELL_H);
    Pen pen(cv);
    TextStyle key = bodyStyle(2, KEY_GOLD);
    key.outlineWidth = 1.2f;
    for (int i = 0; i < COUNT; ++i) {
        const std::string letter(1, static_cast<char>(32 + i));
        // A character's cell is its code less 32: "A" is 65, so its cell starts at 33 * 13 = 429.
        // The inset of 1.5 leaves room for the 1.2 outline, which would otherwise reach into the
        // cell on the left.
        drawText(pen, letter, V2{i * CELL_W + 1.5f, 2}, key);
    }
    return toKeyed(cv, MENU_KEY);
}

// The pause panel, keyed on MENU_KEY outside its rounded corners; lit, both buttons glow.
Picture pausePicture(bool lit) {
    Canvas cv(PAUSE_W, PAUSE_H);
    Pen pen(cv);
    // A solid base goes under the translucent panel, because a keyed picture cannot hold partial
    // transparency: a pixel is either shown in full or left out. The one-pixel margin leaves space
    // for the smooth edge.
    pen.box(V2{PAUSE_W / 2.0f, PAUSE_H / 2.0f}, PAUSE_W / 2.0f - 1, PAUSE_H / 2.0f - 1, 18,
            linear(V2{0, 0}, col(46, 54, 86), V2{0, PAUSE_H}, col(24, 28, 46)));
    drawPanel(cv, 1, 1, PAUSE_W - 1, PAUSE_H - 1, 18, 0.4f);
    TextStyle title = titleStyle(5, 22, col(255, 246, 200), col(255, 180, 80));
    title.outlineWidth = 3;
    drawTextCentred(pen, "PAUSED", V2{PAUSE_W / 2.0f, 42}, title);
    const ButtonLook look = lit ? ButtonLook::HIGHLIGHT : ButtonLook::NORMAL;
    // With the default glow of 7 the upper button's light ends at row 155 and the lower one's
    // begins at 158, so either can be taken from the lit picture without a trace of the other.
    drawButton(cv, 60, 90, 340, 148, "RESUME", 3, themeBlue(), look);
    drawButton(cv, 60, 165, 340, 223, "LEAVE TO THE ROOM", 2.6f, themeRed(), look);
    return toKeyed(cv, MENU_KEY);
}

}  // namespace

// Renders each screen and hands it to `out` under its file name. The crop rectangles below are
// tied to the button places in the scene functions, so a change in one calls for a change in the
// other.
void writeScreenPictures(Output& out) {
    out.picture("image/back.bmp", toPicture(introBackground()));
    out.picture("image/intro0.bmp", toPicture(introLogo()));
    out.picture("image/intro1.bmp", toPicture(introEmblem()));
    out.picture("image/intro2.bmp", toPicture(introTagline()));

    out.picture("image/menu.bmp", toPicture(titleScene(0, TitleLit{})));
    for (int i = 1; i <= 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "image/w%d.bmp", i);
        // The file numbers start at 1 but the phases at 0, so w1 equals the same area of menu.bmp
        // and the animation starts without a jump.
        out.picture(name, toPicture(titleScene(i - 1, TitleLit{}).crop(181, 90, 638, 300)));
    }
    Canvas lit = titleScene(0, TitleLit{true, true, true});
    // The strip covers rows 425 to 540. The buttons span 442 to 511, so their 7-pixel glow fits
    // with room to spare.
    out.picture("image/menu2.bmp", toPicture(lit.crop(0, 425, 1000, 116)));

    out.picture("image/멀티대기실1.bmp", toPicture(netScene(NetLit{})));
    // The crop takes columns 622 to 951 over the full height. The widest button, from 692 to 933,
    // fits inside together with its glow.
    out.picture("image/멀티대기실2.bmp",
                toPicture(netScene(NetLit{true, true, true}).crop(622, 0, 330, 600)));

    Picture plain = roomPicture(RoomLit{});
    out.picture("image/SELECT.bmp", plain);
    Picture mouseup;
    mouseup.width = 140;
    mouseup.height = 327;
    // Starting from the key keeps the gaps between the three pasted pieces transparent: they fill
    // rows 0 to 89, 116 to 205 and 237 to 326.
    mouseup.pixels.assign(140 * 327, MENU_KEY);
    // each craft-button highlight sits at x 0 and 65 above its place on the screen
    const int source[3] = {0, 116, 237};
    // Screen column at which each piece is cut. The middle one starts a pixel further left, so its
    // button sits one column further right within the piece; it has to be drawn back at the same x
    // to line up.
    const int destX[3] = {566, 565, 566};
    for (int slot = 0; slot < 3; ++slot) {
        RoomLit l;
        l.craftButton = slot;
        Picture litRoom = roomPicture(l);
        // For the middle button the piece is cut from screen row 116 + 65 = 181 and stored at row
        // 116. Only pixels changed by the lighting are kept, so the rounded glow needs no
        // rectangle of wall around it.
        paste(mouseup, differenceKeyed(plain, litRoom, destX[slot], source[slot] + 65, 140, 90), 0,
              source[slot]);
    }
    out.picture("image/mouseup.bmp", mouseup);

    RoomLit sides;
    sides.start = true;
    sides.back = true;
    Picture sideLit = roomPicture(sides);
    // START and BACK are lit together and cut as one opaque square, rows 391 to 530, which holds
    // both with their 3-pixel glow.
    Picture mouseclik = cropPicture(sideLit, 748, 391, 140, 140);
    out.picture("image/mouseclik.bmp", mouseclik);

    Picture maps;
    maps.width = 219;
    maps.height = 100;
    maps.pixels.resize(219 * 100);
    RoomLit left;
    left.mapButton = 0;
    RoomLit right;
    right.mapButton = 1;
    paste(maps, cropPicture(roomPicture(right), 242, 359, 110, 100), 109, 0);
    // The two pieces share column 109, which is screen column 242 in both. It lies between the
    // glows, which end at 232 and begin at 248, so it makes no difference which piece is pasted
    // last.
    paste(maps, cropPicture(roomPicture(left), 133, 359, 110, 100), 0, 0);
    out.picture("image/SELECT2.bmp", maps);
    out.picture("image/SELECT3.bmp", toPicture(mapPreviews()));
    out.picture("image/RoodReady.bmp", toPicture(readyMark()));

    // Watch as it is, lit, and with nothing to watch, one strip of the room under another.
    Picture watch;
    watch.width = WATCH_STRIP_W;
    watch.height = 3 * WATCH_STRIP_H;
    watch.pixels.resize(static_cast<size_t>(watch.width) * watch.height);
    for (int look = 0; look < 3; ++look) {
        RoomLit l;
        // The loop counter doubles as RoomLit's watch value, so the strips lie at rows 0, 48 and
        // 96 in the order normal, lit, unusable.
        l.watch = look;
        paste(
            watch,
            cropPicture(roomPicture(l), WATCH_STRIP_X, WATCH_STRIP_Y, WATCH_STRIP_W, WATCH_STRIP_H),
            0, look * WATCH_STRIP_H);
    }
    out.picture("image/watch.bmp", watch);

    out.picture("image/WinLose.bmp", toPicture(resultPicture()));

    out.picture("image/help.bmp", toPicture(helpPage()));
    out.picture("image/helpkeys.bmp", helpKeyLetters());
    out.picture("image/pause.bmp", pausePicture(false));
    out.picture("image/pause2.bmp", pausePicture(true));
}

}  // namespace gen
