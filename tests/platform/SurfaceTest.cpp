/*
 * Checks the drawing routines on pixel surfaces: plain copy, keyed copy, constant blend,
 * rectangle, pixel reading and the life of the memory. For the three transfers a slow model visits
 * each pixel of the requested rectangle and applies the clipping rule literally, and the fast
 * routine must leave exactly the same surface. The same table of rectangles drives all three, so a
 * case added there tests each of them. Blending is also compared with integer arithmetic over all
 * byte values, and rectangles with pictures made of letters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Surface.h"

namespace {

// Every pixel different, so a pixel taken from the wrong place shows.
Surface pattern(int w, int h, int seed) {
    Surface s;
    s.create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The column goes into red and the row into green, 16 apart, so a wrong colour tells
            // where it came from. Blue holds the seed alone and tells which surface it came from.
            s.pixels[static_cast<size_t>(y) * w + x] = rgb(seed + x * 16, seed + y * 16, seed);
        }
    }
    return s;
}

// Takes 64-bit coordinates so that the sums of huge offsets can be tested without wrapping round.
bool inside(const Surface& s, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < s.width && y < s.height;
}

// The rule itself, pixel by pixel: (dx+i, dy+j) takes f(src at (sx+i, sy+j), old) when both
// lie inside their surfaces.
template <typename Combine>
Surface expected(const Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx,
                 int sy, Combine combine) {
    // Starts from the old destination, so pixels outside the overlap keep their value and combine
    // can still read the old colour: each position is written at most once.
    Surface out = dst;
    for (int64_t j = 0; j < h; ++j) {
        for (int64_t i = 0; i < w; ++i) {
            // The 64-bit counters widen these sums. In the "huge offsets" case 2147483000 + 1999
            // is past the largest 32-bit int and would otherwise overflow.
            int64_t x = dx + i, y = dy + j, fromX = sx + i, fromY = sy + j;
            if (inside(dst, x, y) && inside(src, fromX, fromY)) {
                Colour& d = out.pixels[static_cast<size_t>(y * dst.width + x)];
                d = combine(src.pixels[static_cast<size_t>(fromY * src.width + fromX)], d);
            }
        }
    }
    return out;
}

// One requested rectangle: where it lands, its size, and where it starts in the source. In
// "destination left", dx is -2 and w is 4, so source columns 2 and 3 land in columns 0 and 1 and
// the first two are lost.
struct Transfer {
    const char* name;
    int dx, dy, w, h, sx, sy;
};

// A 5 x 4 destination and a 4 x 3 source, the rectangle crossing each edge of each in turn.
const Transfer TRANSFERS[] = {
    {"inside", 1, 1, 2, 2, 1, 0},
    {"whole source", 0, 0, 4, 3, 0, 0},
    {"destination left", -2, 1, 4, 2, 0, 0},
    {"destination top", 1, -2, 3, 3, 0, 0},
    {"destination right", 3, 0, 4, 3, 0, 0},
    {"destination bottom", 0, 2, 4, 3, 0, 0},
    {"source left", 1, 1, 4, 2, -2, 0},
    {"source top", 1, 0, 2, 3, 0, -2},
    {"source right", 0, 0, 4, 2, 2, 0},
    {"source bottom", 0, 0, 2, 4, 0, 1},
    {"both negative", -1, 0, 4, 3, 0, -1},
    {"larger than both", -3, -3, 20, 20, -1, -2},
    {"fully left", -9, 0, 4, 3, 0, 0},
    {"fully below", 0, 9, 4, 3, 0, 0},
    {"source fully outside", 0, 0, 4, 3, 7, 0},
    {"zero width", 0, 0, 0, 3, 0, 0},
    {"negative height", 0, 0, 3, -2, 0, 0},
    {"huge offsets", 2147483000, -2147483000, 2000, 2000, 0, 0},
};

// Each test gets fresh surfaces, so changes to dst or src don't reach the next one. The seeds 1
// and 130 keep the two sets of colours apart, so a pixel left alone can't be mistaken for a copied
// one.
class Transfers : public ::testing::TestWithParam<Transfer> {
protected:
    Surface dst = pattern(5, 4, 1);
    Surface src = pattern(4, 3, 130);
};

TEST_P(Transfers, CopyMovesExactlyTheOverlap) {
    const Transfer& t = GetParam();
    Surface want =
        expected(dst, t.dx, t.dy, t.w, t.h, src, t.sx, t.sy, [](Colour s, Colour) { return s; });
    copyRect(dst, t.dx, t.dy, t.w, t.h, src, t.sx, t.sy);
    EXPECT_EQ(dst.pixels, want.pixels);
}

TEST_P(Transfers, KeyedCopyKeepsWhatLiesUnderTheKey) {
    const Transfer& t = GetParam();
    const Colour key = src.pixels[1];  // one source pixel, and a column more with it
    // Together with the first, these put the key on a diagonal: (1,0), (2,1) and (3,2). Each
    // source row then has one gap in a different column, and a routine that takes its key test
    // from the wrong row or column shows.
    src.pixels[src.width + 2] = key;
    src.pixels[2 * src.width + 3] = key;
    Surface want = expected(dst, t.dx, t.dy, t.w, t.h, src, t.sx, t.sy,
                            [key](Colour s, Colour d) { return s == key ? d : s; });
    copyKeyed(dst, t.dx, t.dy, t.w, t.h, src, t.sx, t.sy, key);
    EXPECT_EQ(dst.pixels, want.pixels);
}

TEST_P(Transfers, BlendTouchesExactlyTheOverlap) {
    const Transfer& t = GetParam();
    auto blend = [](Colour s, Colour d) {
        Colour out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            // The weights are 90 and 255 - 90 = 165. Source 130 over destination 1 gives 11865 /
            // 255 = 46.53, so 47. An exact half can't occur because 255 is odd, so the way ties
            // are rounded doesn't matter.
            double v = (((s >> shift) & 0xFF) * 90.0 + ((d >> shift) & 0xFF) * 165.0) / 255.0;
            out |= static_cast<Colour>(std::lround(v)) << shift;
        }
        return out;
    };
    Surface want = expected(dst, t.dx, t.dy, t.w, t.h, src, t.sx, t.sy, blend);
    blendConstant(dst, t.dx, t.dy, t.w, t.h, src, t.sx, t.sy, 90);
    EXPECT_EQ(dst.pixels, want.pixels);
}

INSTANTIATE_TEST_SUITE_P(EveryEdge, Transfers, ::testing::ValuesIn(TRANSFERS),
                         [](const ::testing::TestParamInfo<Transfer>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // blanks of the table are replaced. The names must also stay unique
                             // within the table.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == ' ') c = '_';
                             }
                             return name;
                         });

TEST(CopyRect, EmptySurfacesDrawNothing) {
    Surface dst = pattern(3, 3, 5);
    Surface before = dst;
    Surface none;
    copyRect(dst, 0, 0, 3, 3, none, 0, 0);
    copyKeyed(dst, 0, 0, 3, 3, none, 0, 0, 0);
    blendConstant(dst, 0, 0, 3, 3, none, 0, 0, 128);
    EXPECT_EQ(dst.pixels, before.pixels);
    // The other way round: an empty destination must neither be written to nor grow.
    copyRect(none, 0, 0, 3, 3, dst, 0, 0);
    EXPECT_TRUE(none.pixels.empty());
}

// A scroll inside one surface reads each pixel before it is overwritten, in every direction.
TEST(CopyRect, OverlappingCopyWithinOneSurface) {
    const int moves[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 1}, {-1, -2}};
    for (const auto& move : moves) {
        Surface s = pattern(6, 5, 3);
        Surface copy = s;
        // The model reads from an untouched copy, so its result doesn't depend on the order of the
        // pixels. The strip the scroll uncovers keeps its old colours: after {1, 0} column 0 is
        // unchanged.
        Surface want =
            expected(s, move[0], move[1], 6, 5, copy, 0, 0, [](Colour src, Colour) { return src; });
        copyRect(s, move[0], move[1], 6, 5, s, 0, 0);
        EXPECT_EQ(s.pixels, want.pixels) << "move " << move[0] << "," << move[1];

        Surface k = pattern(6, 5, 3);
        Surface kcopy = k;
        // Index 7 in a surface 6 wide is the pixel at (1,1). Its colour occurs once, so exactly
        // one target pixel must keep what it had before the move.
        Colour key = k.pixels[7];
        Surface kwant = expected(k, move[0], move[1], 6, 5, kcopy, 0, 0,
                                 [key](Colour src, Colour d) { return src == key ? d : src; });
        copyKeyed(k, move[0], move[1], 6, 5, k, 0, 0, key);
        EXPECT_EQ(k.pixels, kwant.pixels) << "keyed move " << move[0] << "," << move[1];
    }
}

struct BlendCase {
    Colour src, dst;
    uint8_t alpha;
    Colour result;
};

TEST(BlendConstant, ArithmeticRoundsToNearest) {
    // The source counts alpha / 255 and the destination the rest. The pair with alpha 128 and 127
    // lies just above and just below one half, so it catches both truncation and a division by
    // 256.
    const BlendCase cases[] = {
        {rgb(255, 255, 255), rgb(0, 0, 0), 128, rgb(128, 128, 128)},  // 128.0
        {rgb(0, 0, 0), rgb(255, 255, 255), 128, rgb(127, 127, 127)},  // 127.0
        {rgb(100, 0, 0), rgb(200, 0, 0), 77, rgb(170, 0, 0)},         // 169.80
        {rgb(1, 0, 0), rgb(0, 0, 0), 128, rgb(1, 0, 0)},              // 0.502
        {rgb(1, 0, 0), rgb(0, 0, 0), 127, rgb(0, 0, 0)},              // 0.498
        {rgb(10, 20, 30), rgb(200, 100, 50), 0, rgb(200, 100, 50)},
        {rgb(10, 20, 30), rgb(200, 100, 50), 255, rgb(10, 20, 30)},
        {rgb(255, 0, 128), rgb(0, 255, 64), 51, rgb(51, 204, 77)},  // 51, 204, 76.8
    };
    for (const BlendCase& c : cases) {
        Surface src, dst;
        src.create(1, 1, c.src);
        dst.create(1, 1, c.dst);
        blendConstant(dst, 0, 0, 1, 1, src, 0, 0, c.alpha);
        EXPECT_EQ(dst.pixels[0], c.result) << std::hex << "src " << c.src << " dst " << c.dst
                                           << " alpha " << std::dec << int(c.alpha);
    }
}

// Every source, destination and alpha value, against the formula in exact arithmetic.
TEST(BlendConstant, EveryValueMatchesTheFormula) {
    Surface src, dst;
    src.create(256, 256);
    dst.create(256, 256);
    for (int alpha = 0; alpha < 256; ++alpha) {
        // Filled again for each alpha because the blend overwrites dst.
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                // For a given alpha the 65536 pixels hold each pair of source and destination
                // bytes once in every channel. Red and green use x and y directly; in blue, x ^ y
                // runs through all 256 values as y does for a fixed x.
                src.pixels[y * 256 + x] = rgb(x, y, 255 - x);
                dst.pixels[y * 256 + x] = rgb(y, x, x ^ y);
            }
        }
        blendConstant(dst, 0, 0, 256, 256, src, 0, 0, static_cast<uint8_t>(alpha));
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                int s[3] = {x, y, 255 - x};
                int d[3] = {y, x, x ^ y};
                Colour want = 0;
                for (int c = 0; c < 3; ++c) {
                    int num = s[c] * alpha + d[c] * (255 - alpha);
                    // Rounds num / 255 to the nearest whole number without fractions. For num =
                    // 128 it is 511 / 510 = 1, for num = 127 it is 509 / 510 = 0.
                    want |= static_cast<Colour>((2 * num + 255) / 510) << (8 * c);
                }
                // Asserts instead of expecting, so a broken blend stops at its first wrong pixel
                // and doesn't report millions.
                ASSERT_EQ(dst.pixels[y * 256 + x], want)
                    << "alpha " << alpha << " at " << x << "," << y;
            }
        }
    }
}

TEST(PixelAt, OutsideIsInvalid) {
    Surface s = pattern(3, 2, 9);
    EXPECT_EQ(pixelAt(s, 0, 0), s.pixels[0]);
    EXPECT_EQ(pixelAt(s, 2, 1), s.pixels[5]);
    // Both coordinates need their own check: (3,0) in a surface 3 wide would be index 3, a valid
    // place in memory but the first pixel of the next row.
    const int outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}, {-1, -1}, {1000000, 1}};
    for (const auto& p : outside) {
        EXPECT_EQ(pixelAt(s, p[0], p[1]), COLOUR_INVALID) << p[0] << "," << p[1];
    }
    Surface none;
    EXPECT_EQ(pixelAt(none, 0, 0), COLOUR_INVALID);
}

// P for the pen, B for the brush, . for untouched.
std::vector<std::string> picture(const Surface& s, Colour pen, Colour brush) {
    std::vector<std::string> rows;
    for (int y = 0; y < s.height; ++y) {
        std::string row;
        for (int x = 0; x < s.width; ++x) {
            Colour c = pixelAt(s, x, y);
            // Anything that is neither colour becomes a dot, so pen and brush must differ from
            // each other and from the background.
            row += c == pen ? 'P' : c == brush ? 'B' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// The rows are the whole 8 x 6 surface from top to bottom, one letter a pixel, so stray drawing
// outside the rectangle fails as well.
struct RectangleCase {
    const char* name;
    int left, top, right, bottom, penWidth;
    std::vector<std::string> rows;
};

TEST(DrawRectangle, PenFrameAndBrushInsideRightAndBottomExclusive) {
    const Colour pen = rgb(255, 0, 0);
    const Colour brush = rgb(0, 0, 255);
    // Right and bottom are not drawn: 1,1 to 7,5 covers columns 1 to 6 and rows 1 to 4. The frame
    // lies inside these bounds, so a pen of 2 in a box 4 by 3 leaves no room for the brush.
    // Clipping must not move the frame: in "crossing the edges" only the right side, at column 2,
    // is visible, and the other sides fall outside the surface.
    const RectangleCase cases[] = {
        {"pen 0 counts as 1",
         1,
         1,
         7,
         5,
         0,
         {"........", ".PPPPPP.", ".PBBBBP.", ".PBBBBP.", ".PPPPPP.", "........"}},
        {"pen 1",
         1,
         1,
         7,
         5,
         1,
         {"........", ".PPPPPP.", ".PBBBBP.", ".PBBBBP.", ".PPPPPP.", "........"}},
        {"pen 2",
         0,
         0,
         8,
         6,
         2,
         {"PPPPPPPP", "PPPPPPPP", "PPBBBBPP", "PPBBBBPP", "PPPPPPPP", "PPPPPPPP"}},
        {"pen wider than the inside",
         1,
         1,
         5,
         4,
         2,
         {"........", ".PPPP...", ".PPPP...", ".PPPP...", "........", "........"}},
        {"crossing the edges",
         -2,
         -1,
         3,
         9,
         1,
         {"BBP.....", "BBP.....", "BBP.....", "BBP.....", "BBP.....", "BBP....."}},
        {"corners given the other way round",
         7,
         5,
         1,
         1,
         1,
         {"........", ".PPPPPP.", ".PBBBBP.", ".PBBBBP.", ".PPPPPP.", "........"}},
        {"empty",
         3,
         3,
         3,
         5,
         1,
         {"........", "........", "........", "........", "........", "........"}},
    };
    for (const RectangleCase& c : cases) {
        Surface s;
        s.create(8, 6, rgb(9, 9, 9));
        drawRectangle(s, c.left, c.top, c.right, c.bottom, pen, c.penWidth, brush);
        EXPECT_EQ(picture(s, pen, brush), c.rows) << c.name;
    }
}

TEST(SurfaceLife, CreateFillsAndReleaseEmpties) {
    Surface s;
    s.create(3, 2, rgb(1, 2, 3));
    EXPECT_FALSE(s.empty());
    EXPECT_EQ(s.pixels, Pixels(6, rgb(1, 2, 3)));
    // Creating again without a release replaces the old pixels and size, and no old colour may
    // shine through.
    s.create(2, 2);
    EXPECT_EQ(s.pixels, Pixels(4, 0));  // new surfaces are black
    s.release();
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.pixels.empty());
    // A zero or negative side gives an empty surface and no pixels, whatever the other side is.
    s.create(0, 5);
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.pixels.empty());
    s.create(4, -1);
    EXPECT_TRUE(s.pixels.empty());
}

// Frames and large pictures live in memory of their own (pages of 2 MB where the system has
// them): every byte up to the last pixel is theirs, copies and swaps keep the pixels, and the
// memory goes back whole. Sizes on both sides of the limit, and past one large page.
TEST(SurfaceLife, LargeSurfacesHoldEveryPixel) {
    // At four bytes a pixel the first and last sizes lie one pixel below and above the limit. 512
    // x 1024 is exactly 2 MB, and 1000 x 600 needs 2,400,000 bytes, a little more than one such
    // page.
    const struct {
        int w, h;
    } sizes[] = {{1, static_cast<int>(LARGE_PIXEL_BYTES / 4) - 1},
                 {512, 1024},
                 {1000, 600},
                 {2000, 600},
                 {1, static_cast<int>(LARGE_PIXEL_BYTES / 4) + 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
        Surface a;
        a.create(size.w, size.h, rgb(9, 8, 7));
        const size_t n = static_cast<size_t>(size.w) * size.h;
        ASSERT_EQ(a.pixels.size(), n);
        EXPECT_EQ(a.pixels.front(), rgb(9, 8, 7));
        EXPECT_EQ(a.pixels.back(), rgb(9, 8, 7));
        // Marks the very last pixel, the one a block allocated or copied too short would lose.
        a.pixels.back() = rgb(1, 2, 3);
        Surface b = a;
        EXPECT_EQ(b.pixels, a.pixels);
        Surface c;
        c.create(size.w, size.h);
        // Only the pixels change places, not the widths and heights; that fits here because both
        // surfaces have the same size. The mark must move to c and the black fill to b.
        std::swap(c.pixels, b.pixels);
        EXPECT_EQ(c.pixels.back(), rgb(1, 2, 3));
        EXPECT_EQ(b.pixels.back(), 0u);
        // Created again at another size: the pixels are all the new fill.
        c.create(size.h, size.w, rgb(4, 5, 6));
        // Width and height were exchanged, so the number of pixels is still n, and a single one
        // left from before would make the count too small.
        EXPECT_EQ(std::count(c.pixels.begin(), c.pixels.end(), rgb(4, 5, 6)),
                  static_cast<std::ptrdiff_t>(n));
        a.release();
        EXPECT_TRUE(a.pixels.empty());
    }
}

}  // namespace
