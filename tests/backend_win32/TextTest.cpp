/*
 * Draws text into memory surfaces and judges it by exact pixel colours, without a window. Paper,
 * ink and box colours differ, so a pixel's colour tells what put it there. extentOf turns one
 * colour into a bounding box and a count, and the tests compare those boxes or go through the
 * pixels one by one.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/Text.h"

namespace {

constexpr Colour PAPER = rgb(1, 2, 3);
constexpr Colour INK = rgb(250, 10, 20);
constexpr Colour BOX = rgb(0, 0, 200);

// A half-open box around the added pixels: right and bottom lie one past the last. Adding only
// (20, 10) gives left 20, top 10, right 21, bottom 11 and count 1. With nothing added, right stays
// -1 and count 0.
struct Extent {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
    void add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
        ++count;
    }
};

Extent extentOf(const Surface& s, Colour colour) {
    Extent e;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            if (pixelAt(s, x, y) == colour) e.add(x, y);
        }
    }
    return e;
}

TEST(Win32Text, TransparentTextChangesOnlyGlyphPixelsToItsColour) {
    Surface s;
    s.create(200, 40, PAPER);
    // BOX is passed although the text is transparent; the loop below fails if it shows, and also
    // if smoothed edges leave a blend of ink and paper.
    drawText(s, 20, 10, "Me You", INK, false, BOX);
    Extent ink = extentOf(s, INK);
    EXPECT_GT(ink.count, 20);
    EXPECT_GE(ink.left, 20);
    EXPECT_GE(ink.top, 10);
    for (Colour c : s.pixels) {
        ASSERT_TRUE(c == PAPER || c == INK) << std::hex << c;
    }
}

TEST(Win32Text, OpaqueTextFillsItsBoxFromTheOrigin) {
    Surface s;
    s.create(200, 40, PAPER);
    drawText(s, 20, 10, "Me You", INK, true, BOX);
    // The box is measured from background pixels alone, so ink sticking out of it is caught below
    // as not being paper.
    Extent box = extentOf(s, BOX);
    Extent ink = extentOf(s, INK);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.top, 10);
    EXPECT_GT(ink.count, 20);
    // Inside the box every pixel is ink or background; outside nothing changed.
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            Colour c = pixelAt(s, x, y);
            bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            if (inside) {
                ASSERT_TRUE(c == INK || c == BOX) << x << "," << y;
            } else {
                ASSERT_EQ(c, PAPER) << x << "," << y;
            }
        }
    }
}

TEST(Win32Text, HangulIsReadAsUtf8) {
    Surface hangul;
    hangul.create(400, 40, PAPER);
    drawText(hangul, 0, 0, "접속종료", INK, true, BOX);
    // The same bytes read in the Western code page, as a narrow call would take them.
    Surface misread;
    misread.create(400, 40, PAPER);
    drawText(misread, 0, 0,
             "\xC3\xAC\xC2\xA0\xE2\x80\x98\xC3\xAC\xE2\x80\xA0\xC2\x8D\xC3\xAC\xC2\xA2\xE2\x80\xA6"
             "\xC3\xAB\xC2\xA3\xC5\x92",
             INK, true, BOX);
    EXPECT_GT(extentOf(hangul, INK).count, 20);
    EXPECT_NE(hangul.pixels, misread.pixels);
    Extent a = extentOf(hangul, BOX);
    Extent b = extentOf(misread, BOX);
    // Read correctly there are four syllables; misread, their twelve UTF-8 bytes become twelve
    // characters and take more room.
    EXPECT_LT(a.right - a.left, b.right - b.left);
}

TEST(Win32Text, ClipsAtEveryEdgeLikeAShiftedWholeText) {
    Surface whole;
    whole.create(300, 60, PAPER);
    drawText(whole, 50, 20, "Talvrin 0", INK, true, BOX);
    Extent box = extentOf(whole, BOX);
    ASSERT_GT(box.count, 0);
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    // The same text placed across each edge of a small surface shows the matching part.
    const std::pair<int, int> places[] = {{-5, -4}, {-w + 3, 2}, {2, -h + 3}, {20, 10}};
    for (auto [x, y] : places) {
        Surface part;
        part.create(w / 2 + 4, h / 2 + 4, PAPER);
        drawText(part, x, y, "Talvrin 0", INK, true, BOX);
        for (int py = 0; py < part.height; ++py) {
            for (int px = 0; px < part.width; ++px) {
                // Maps a pixel back to the whole text drawn at (50, 20). With x = -5, column 0 of
                // the part is column 55 of the whole.
                Colour expected = pixelAt(whole, px - x + 50, py - y + 20);
                // Places beyond the whole surface have no text, so paper is expected there.
                if (expected == COLOUR_INVALID) expected = PAPER;
                ASSERT_EQ(pixelAt(part, px, py), expected)
                    << x << "," << y << " at " << px << "," << py;
            }
        }
    }
}

TEST(Win32Text, NothingToDrawLeavesTheSurface) {
    Surface s;
    s.create(50, 20, PAPER);
    drawText(s, 0, 0, "", INK, true, BOX);
    drawText(s, 0, 0, nullptr, INK, true, BOX);
    // Column 60 lies beyond the width of 50, so the text is clipped away entirely.
    drawText(s, 60, 0, "far right", INK, true, BOX);
    drawText(s, 0, -40, "far up", INK, true, BOX);
    EXPECT_EQ(extentOf(s, PAPER).count, 50 * 20);
    Surface empty;
    drawText(empty, 0, 0, "x", INK, true, BOX);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
