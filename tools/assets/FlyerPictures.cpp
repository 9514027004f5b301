// The flyer's pictures: flying, boost and spin frames of each craft, the life icon and the item
// pictures (rising and held), and the program's icon.
#include <cstdio>

#include "Assets.h"
#include "Crafts.h"
#include "Encoders.h"
#include "Font.h"
#include "ItemIcons.h"

namespace gen {

namespace {

// One step of red sets this key apart from pure black.
const Rgb8 FLYER_KEY{1, 0, 0};
const Rgb8 LIFE_KEY{0, 0, 255};

// The pattern is a printf format for up to two whole numbers; one that uses a single number
// ignores b. Names are cut at 95 characters.
std::string numbered(const char* pattern, int a, int b) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

Canvas lifeIcon() {
    Canvas cv(20, 20);
    Pen pen(cv, Xform::make(10, 10.5f, 0.42f, 0));
    drawHeart(pen, col(232, 40, 60), true);
    return cv;
}

Canvas heldItem(int kind) {
    Canvas cv(50, 50);
    Pen pen(cv);
    // the slot: a glassy rounded box
    pen.box(V2{25, 25}, 24, 24, 9, solid(col(24, 28, 52)));
    // Three boxes of shrinking size leave the edges of the lower ones visible as a frame.
    pen.box(V2{25, 25}, 22.5f, 22.5f, 8,
            linear(V2{0, 2}, col(92, 110, 170), V2{0, 48}, col(40, 48, 96)));
    pen.box(V2{25, 25}, 20, 20, 6.5f,
            linear(V2{0, 5}, col(60, 72, 130), V2{0, 45}, col(28, 34, 72)));
    pen.capsule(V2{12, 8.5f}, V2{38, 8.5f}, 1.3f, solid(withAlpha(col(200, 215, 255), 0.55f)));
    Pen icon = pen.moved(Xform::make(25, 26, 0.8f, 0));
    drawItemIcon(icon, kind);
    return cv;
}

Canvas usedItem(int kind) {
    Canvas cv(40, 40);
    Pen pen(cv);
    // a bright burst behind the icon, so it reads as "used"
    std::vector<V2> burst;
    // Sixteen points with alternating radii make an eight-pointed star; the outer radius of 19.5
    // just fits the 40 x 40 picture.
    for (int k = 0; k < 16; ++k) {
        float r = k % 2 ? 14.5f : 19.5f;
        float t = k * PI / 8 + 0.1f;
        burst.push_back(V2{20 + r * std::cos(t), 20 + r * std::sin(t)});
    }
    pen.polygon(burst, radial(V2{20, 20}, 19.5f, col(255, 250, 200), col(255, 190, 70)));
    Pen icon = pen.moved(Xform::make(20, 20.5f, 0.72f, 0));
    drawItemIcon(icon, kind);
    return cv;
}

}  // namespace

// Flying and boost frames count from 0 but spin frames from 1, since spinFrame() takes frame 1 as
// the unturned pose.
void writeFlyerPictures(Output& out) {
    for (int c = 0; c < CRAFT_COUNT; ++c) {
        for (int f = 0; f < CRAFT_FLYING_FRAMES; ++f)
            out.picture(numbered(CRAFT_FLYING_PICTURE, c, f),
                        toKeyed(flyingFrame(c, f), FLYER_KEY));
        for (int f = 0; f < CRAFT_BOOST_FRAMES; ++f)
            out.picture(numbered(CRAFT_BOOST_PICTURE, c, f), toKeyed(boostFrame(c, f), FLYER_KEY));
        for (int n = 1; n <= CRAFT_SPIN_FRAMES; ++n)
            out.picture(numbered(CRAFT_SPIN_PICTURE, c, n), toKeyed(spinFrame(c, n), FLYER_KEY));
    }
    out.picture("image/life.bmp", toKeyed(lifeIcon(), LIFE_KEY));
    // The same item has two numbers: kind 0 is written as 0 in the used pictures and as 1 in the
    // held ones.
    for (int kind = 0; kind < ITEM_KINDS; ++kind) {
        out.picture(numbered(ITEM_USED_PICTURE, kind, 0), toKeyed(usedItem(kind), WHITE_KEY));
        out.picture(numbered(ITEM_HELD_PICTURE, kind + 1, 0), toKeyed(heldItem(kind), WHITE_KEY));
    }
}

namespace {

// The emblem drawn for an icon of n x n pixels.
Canvas iconCanvas(int n) {
    // The emblem is laid out on a 32 x 32 grid and scaled by the pen, so 64 pixels give a scale of
    // 2 while the radius stays 15.5.
    const float scale = n / 32.0f;
    Canvas cv(n, n);
    Pen pen(cv, Xform::make(16 * scale, 16.5f * scale, scale, 0));
    drawEmblem(pen, 15.5f);
    return cv;
}

}  // namespace

// The size must remain 32, the fixed size that encodeIco8() reads.
bool writeIcon(const std::string& path) { return writeFile(path, encodeIco8(iconCanvas(32))); }

bool writeIconTheme(const std::string& themeFolder) {
    bool ok = true;
    for (int n : ICON_THEME_SIZES) {
        const std::string size = std::to_string(n) + "x" + std::to_string(n);
        // writeFile() stands before ok in the condition, so one failure doesn't stop the remaining
        // sizes from being written, yet the result stays false.
        ok = writeFile(themeFolder + "/" + size + "/apps/talvrin.png", encodePng(iconCanvas(n))) &&
             ok;
    }
    return ok;
}

}  // namespace gen
