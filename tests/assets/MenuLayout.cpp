// The menus draw their highlights from fixed source origins onto fixed places. Drawn that way
// here, each highlight must change the button under it and leave the rest of its rectangle as
// the background was, and each button must show what clicking it chooses.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "AssetTestSupport.h"

using namespace assets;

namespace {

// Compares the menus' base pictures with copies that have a highlight drawn on them, and checks
// what colours the buttons and pictures show. The button tests start from a fresh copy for each
// button, copy one piece of a lit picture onto it, and hand both to expectHighlightOnButton, which
// counts changed pixels through differing. The tests of what a button chooses reduce picture areas
// to average colours with meanColour and let nearest pick the closest candidate by hueDistance.
// The remaining tests compare pixels directly, and the coordinates are fixed numbers that must
// agree with the pictures.
struct Rect {
    int x, y, w, h;
};

struct Button {
    const char* name;
    int left, right, top, bottom;  // hit bounds (exclusive)
    // In the title and network tests and for the map buttons this is the place on screen. For the
    // craft and side buttons it is shifted before drawing, so those tests pass the shifted
    // rectangle to the check separately.
    Rect highlight;
};

// The end coordinates are exclusive, so (x, y, x + w, y + 1) compares exactly one row of w pixels.
int differing(const Surface& a, const Surface& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += pixelAt(a, x, y) != pixelAt(b, x, y);
    return n;
}

// The lit button covers most of its hit rectangle; the corners of the drawn rectangle, away
// from the button, keep the background's pixels.
void expectHighlightOnButton(const Surface& before, const Surface& after, const Button& b,
                             Rect drawn) {
    SCOPED_TRACE(b.name);
    // Both bounds are exclusive, so the inside runs from left + 1 to right - 1. For "solo" that is
    // 199 by 72, or 14328 pixels, and more than 4776 of them must change.
    int area = (b.right - b.left - 1) * (b.bottom - b.top - 1);
    EXPECT_GT(differing(before, after, b.left + 1, b.top + 1, b.right, b.bottom), area / 3);
    // The count alone would accept a highlight that lies to one side, so the middle pixel must
    // change too; for "solo" that is (200, 476).
    EXPECT_NE(pixelAt(before, (b.left + b.right) / 2, (b.top + b.bottom) / 2),
              pixelAt(after, (b.left + b.right) / 2, (b.top + b.bottom) / 2));
    // The last column and row are at x + w - 1 and y + h - 1. Only the first element names the
    // pair type; the other braces take it from there.
    for (auto [x, y] : {std::pair{drawn.x, drawn.y},
                        {drawn.x + drawn.w - 1, drawn.y},
                        {drawn.x, drawn.y + drawn.h - 1},
                        {drawn.x + drawn.w - 1, drawn.y + drawn.h - 1}}) {
        EXPECT_EQ(pixelAt(before, x, y), pixelAt(after, x, y)) << "corner " << x << "," << y;
    }
    // nothing outside the drawn rectangle can change, and its border rows match the background
    int border = differing(before, after, drawn.x, drawn.y, drawn.x + drawn.w, drawn.y + 1) +
                 differing(before, after, drawn.x, drawn.y + drawn.h - 1, drawn.x + drawn.w,
                           drawn.y + drawn.h);
    // Two rows are summed, so this allows changes in under a quarter of their pixels: for a width
    // of 300, fewer than 150 of 600. That leaves room for a glow that touches the edge.
    EXPECT_LT(border, drawn.w / 2);
}

TEST(MenuLayout, TitleHighlightsLandOnTheirButtons) {
    const Surface& menu = picture("menu.bmp");
    const Surface& lit = picture("menu2.bmp");
    // Each highlight is larger than its hit bounds: "solo" is drawn over rows 425 to 540, while
    // its hit rows lie between 440 and 513. The margin is where the corners are expected to keep
    // the background.
    const Button buttons[] = {{"solo", 100, 300, 440, 513, {0, 425, 300, 116}},
                              {"network", 400, 600, 440, 513, {400, 425, 200, 116}},
                              {"exit", 750, 900, 440, 513, {750, 425, 160, 116}}};
    for (const Button& b : buttons) {
        Surface screen = menu;
        // The lit picture holds the button strip at its top, so only the row is shifted: screen
        // position (400, 425) takes its pixel from (400, 0).
        copyRect(screen, b.highlight.x, b.highlight.y, b.highlight.w, b.highlight.h, lit,
                 b.highlight.x, 0);
        expectHighlightOnButton(menu, screen, b, b.highlight);
    }
}

TEST(MenuLayout, TitleAnimationFramesFitTheirWindow) {
    const Surface& menu = picture("menu.bmp");
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        Surface screen = menu;
        // The window covers columns 181 to 818 and rows 90 to 389.
        copyRect(screen, 181, 90, 638, 300, picture("w" + std::to_string(i) + ".bmp"), 0, 0);
        // Four strips one pixel wide make up the window's rim. Its corner pixels are counted
        // twice, which does no harm because the sum must be zero.
        int edge = differing(menu, screen, 181, 90, 819, 91) +
                   differing(menu, screen, 181, 389, 819, 390) +
                   differing(menu, screen, 181, 90, 182, 390) +
                   differing(menu, screen, 818, 90, 819, 390);
        EXPECT_EQ(edge, 0);
    }
    // Neighbouring frames must differ in more than 500 of their 191400 pixels, otherwise the
    // animation would seem to stand still.
    EXPECT_GT(differing(picture("w1.bmp"), picture("w2.bmp"), 0, 0, 638, 300), 500);
    EXPECT_GT(differing(picture("w2.bmp"), picture("w3.bmp"), 0, 0, 638, 300), 500);
}

TEST(MenuLayout, NetworkMenuHighlightsLandOnTheirButtons) {
    const Surface& menu = picture("멀티대기실1.bmp");
    const Surface& lit = picture("멀티대기실2.bmp");
    const Button buttons[] = {{"host", 690, 935, 100, 206, {622, 90, 330, 150}},
                              {"join", 750, 930, 290, 360, {622, 280, 310, 100}},
                              {"back", 760, 935, 453, 528, {622, 440, 310, 100}}};
    for (const Button& b : buttons) {
        Surface screen = menu;
        // Here the source keeps the screen's rows and shifts the columns: screen position (622,
        // 280) takes its pixel from (0, 280).
        copyRect(screen, b.highlight.x, b.highlight.y, b.highlight.w, b.highlight.h, lit, 0,
                 b.highlight.y);
        expectHighlightOnButton(menu, screen, b, b.highlight);
    }
}

TEST(MenuLayout, RoomHighlightsLandOnTheirButtons) {
    const Surface& room = picture("SELECT.bmp");
    // The y of these highlights is the row in the source picture, and the screen row is 65 lower.
    // The second craft's 116 becomes 181, so it covers rows 181 to 270 around the hit rows between
    // 194 and 266.
    const Button craftButtons[] = {{"first craft", 598, 685, 78, 150, {566, 0, 140, 90}},
                                   {"second craft", 598, 685, 194, 266, {565, 116, 140, 90}},
                                   {"third craft", 598, 685, 310, 382, {566, 237, 140, 90}}};
    for (const Button& b : craftButtons) {
        Surface screen = room;
        copyKeyed(screen, b.highlight.x, b.highlight.y + 65, b.highlight.w, b.highlight.h,
                  picture("mouseup.bmp"), 0, b.highlight.y, FLYER_KEY);
        expectHighlightOnButton(
            room, screen, b, Rect{b.highlight.x, b.highlight.y + 65, b.highlight.w, b.highlight.h});
    }
    const Button sideButtons[] = {{"start", 763, 869, 405, 441, {748, 0, 130, 60}},
                                  {"back", 763, 869, 480, 516, {748, 70, 130, 60}}};
    for (const Button& b : sideButtons) {
        Surface screen = room;
        // Source and screen are both shifted from the listed values. "back" is drawn at (758, 471)
        // and read from (10, 80), so a change to the table moves both together.
        Rect drawn{b.highlight.x + 10, b.highlight.y + 401, b.highlight.w, b.highlight.h};
        copyRect(screen, drawn.x, drawn.y, drawn.w, drawn.h, picture("mouseclik.bmp"), 10,
                 b.highlight.y + 10);
        expectHighlightOnButton(room, screen, b, drawn);
    }
    const Button mapButtons[] = {{"left map", 142, 226, 369, 454, {133, 359, 110, 100}},
                                 {"right map", 254, 338, 369, 454, {242, 359, 110, 100}}};
    for (const Button& b : mapButtons) {
        Surface screen = room;
        // Subtracting 133 turns the screen column into one of the strip: 0 for the left map and
        // 109 for the right one. The two pieces are 110 wide and therefore share source column
        // 109.
        copyRect(screen, b.highlight.x, b.highlight.y, b.highlight.w, b.highlight.h,
                 picture("SELECT2.bmp"), b.highlight.x - 133, 0);
        expectHighlightOnButton(room, screen, b, b.highlight);
    }
}

using Mean = std::array<double, 3>;

// Averages the channels separately, lowest byte first, over a w by h area. Pixels equal to skip
// count neither in the sums nor in the divisor, so a transparent surround does not pull the
// average towards the key colour.
Mean meanColour(const Surface& s, int x0, int y0, int w, int h, Colour skip = COLOUR_INVALID) {
    Mean m{0, 0, 0};
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            Colour p = pixelAt(s, x, y);
            if (p == skip) continue;
            m[0] += p & 0xFF, m[1] += (p >> 8) & 0xFF, m[2] += (p >> 16) & 0xFF, ++n;
        }
    // If nothing was counted, dividing by 1 leaves the mean at zero instead of dividing by zero.
    for (double& v : m) v /= std::max(n, 1);
    return m;
}

// Colour direction only, so a darker or lighter version of the same colour matches.
double hueDistance(Mean a, Mean b) {
    // Both means are scaled to length one before they are compared: (200, 100, 0) and (100, 50, 0)
    // are at distance 0. Neither mean may be pure black, since its length is the divisor.
    double la = std::hypot(a[0], a[1], a[2]), lb = std::hypot(b[0], b[1], b[2]);
    double d = 0;
    for (int k = 0; k < 3; ++k) d += std::pow(a[k] / la - b[k] / lb, 2);
    return d;
}

// Returns the index of the closest candidate. The comparison is strict, so a tie keeps the lower
// index.
template <size_t N>
int nearest(Mean m, const std::array<Mean, N>& candidates) {
    int best = 0;
    for (size_t i = 1; i < N; ++i)
        if (hueDistance(m, candidates[i]) < hueDistance(m, candidates[best]))
            best = static_cast<int>(i);
    return best;
}

TEST(MenuLayout, CraftButtonsShowTheCraftTheyChoose) {
    // the middle button chooses craft 2 and the lowest craft 1
    std::array<Mean, 3> crafts;
    // Index c is the craft's number, and its first frame stands for it; the key colour around the
    // shape is left out.
    for (int c = 0; c < 3; ++c)
        crafts[c] = meanColour(picture("g_4121_img3_frame_0" + std::to_string(c) + "0.bmp"), 0, 0,
                               90, 70, FLYER_KEY);
    const int top[3] = {78, 194, 310};
    const int chosen[3] = {0, 2, 1};
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        // The sample is inset by 4 from the hit bounds to keep the button's frame out of the
        // average: the top slot reads columns 602 to 681 and rows 82 to 145.
        EXPECT_EQ(nearest(meanColour(picture("SELECT.bmp"), 602, top[slot] + 4, 80, 64), crafts),
                  chosen[slot]);
    }
}

TEST(MenuLayout, MapButtonsAndPreviewsShowTheMapTheyChoose) {
    // Index 0 stands for map 2 and index 1 for map 3, so the expected values below are the map
    // number less 2.
    std::array<Mean, 2> maps{meanColour(picture("field2.bmp"), 0, 0, 1000, 600),
                             meanColour(picture("field3.bmp"), 0, 0, 1000, 600)};
    // the left button chooses map 3, the right one map 2
    EXPECT_EQ(nearest(meanColour(picture("SELECT.bmp"), 146, 373, 76, 60), maps), 1);
    EXPECT_EQ(nearest(meanColour(picture("SELECT.bmp"), 258, 373, 76, 60), maps), 0);
    // the preview strip holds map 2 first
    EXPECT_EQ(nearest(meanColour(picture("SELECT3.bmp"), 0, 0, 79, 70), maps), 0);
    // The previews are 79 pixels wide and lie side by side, so the second starts at column 79.
    EXPECT_EQ(nearest(meanColour(picture("SELECT3.bmp"), 79, 0, 79, 70), maps), 1);
}

TEST(MenuLayout, ResultPictureHasTwoDifferentHalves) {
    const Surface& s = picture("WinLose.bmp");
    int different = 0;
    for (int y = 0; y < 600; y += 3)
        for (int x = 0; x < 1000; x += 3) different += pixelAt(s, x, y) != pixelAt(s, x + 1000, y);
    // Sampling every third pixel compares 200 rows of 334 columns, 66800 pairs; more than 59940
    // must differ.
    EXPECT_GT(different, 200 * 333 * 9 / 10);
    // the win half is the warm, bright one
    Mean win = meanColour(s, 0, 0, 1000, 600), lose = meanColour(s, 1000, 0, 1000, 600);
    // Red and green are added together, and the win half must lead by more than 100 in that sum.
    EXPECT_GT(win[0] + win[1], lose[0] + lose[1] + 100);
}

}  // namespace

namespace {

TEST(MenuLayout, IntroPicturesBlendIntoTheSkyWhileTheySlide) {
    // the pictures slide in at any x, so the rows they pass through are one colour each and
    // the pictures' own edges carry the same colours
    const Surface& back = picture("back.bmp");
    // This has to hold before the pictures are checked: only with one colour per row may column 0
    // stand for whatever x a picture has slid to.
    for (int y = 50; y < 477; ++y) {
        int off = 0;
        for (int x = 1; x < 1000; ++x) off += pixelAt(back, x, y) != pixelAt(back, 0, y);
        ASSERT_EQ(off, 0) << "row " << y;
    }
    const struct {
        const char* name;
        int y;
    } pictures[] = {{"intro0.bmp", 50}, {"intro1.bmp", 220}, {"intro2.bmp", 350}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const Surface& s = picture(p.name);
        int off = 0;
        // Row j of a picture lies over row p.y + j of the backdrop, so its first and last columns
        // must match that row's colour.
        for (int j = 0; j < s.height; ++j)
            off += (pixelAt(s, 0, j) != pixelAt(back, 0, p.y + j)) +
                   (pixelAt(s, s.width - 1, j) != pixelAt(back, 0, p.y + j));
        EXPECT_EQ(off, 0);
        // and they show something
        int shown = 0;
        for (int j = 0; j < s.height; ++j)
            for (int i = 0; i < s.width; ++i)
                shown += pixelAt(s, i, j) != pixelAt(back, 0, p.y + j);
        EXPECT_GT(shown, s.width * s.height / 10);
    }
}

}  // namespace
