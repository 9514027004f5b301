// The game finds walls, hazards and items by exact pixel colours and leaves key colours
// transparent, so the pictures must use those colours exactly where they mean them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <set>

#include "AssetTestSupport.h"

using namespace assets;

namespace {

// Checks the game's pictures for exact colours: key colours only where they should be see-through,
// and wall, hazard and item colours only where they carry that meaning. keyedPictures lists the
// files with their key colour, and the first test takes each through the corner, coverage and,
// where asked for, hole checks of enclosedKeyPixels. The other tests name their pictures
// themselves and mostly count colours with countColour, over a whole picture or over one cell of a
// sheet. Cell sizes and positions are fixed numbers, so a new picture layout needs new numbers
// here.
struct Keyed {
    std::string name;
    Colour key;
    bool solidInside;  // the key appears only around the shape, never as a hole in it
};

// Builds 65 entries: 4 single pictures, 17 for each of the three crafts, and 10 for the items.
std::vector<Keyed> keyedPictures() {
    std::vector<Keyed> all{{"life.bmp", LIFE_KEY, true},
                           {"충돌.bmp", TILE_KEY, true},
                           {"num2.bmp", TILE_KEY, false},
                           {"mouseup.bmp", FLYER_KEY, false}};
    for (int c = 0; c < 3; ++c) {
        // The first added digit is the craft and the second the frame: craft 1, frame 4 gives
        // "g_4121_img3_frame_014.bmp".
        for (int f = 0; f <= 4; ++f)
            all.push_back({"g_4121_img3_frame_0" + std::to_string(c) + std::to_string(f) + ".bmp",
                           FLYER_KEY, false});
        for (int f = 0; f <= 6; ++f)
            all.push_back({"g_4121_img4_frame_0" + std::to_string(c) + std::to_string(f) + ".bmp",
                           FLYER_KEY, false});
        // These files count from 1, unlike the frames above: craft 0 has "rotate01.bmp" to
        // "rotate05.bmp".
        for (int n = 1; n <= 5; ++n)
            all.push_back(
                {"rotate" + std::to_string(c) + std::to_string(n) + ".bmp", FLYER_KEY, false});
    }
    for (int k = 0; k < 5; ++k) {
        all.push_back({"titem" + std::to_string(k) + ".bmp", TILE_KEY, true});
        // The two item series are numbered differently: k = 0 adds "titem0.bmp" and "itemis1.bmp".
        all.push_back({"itemis" + std::to_string(k + 1) + ".bmp", TILE_KEY, true});
    }
    return all;
}

// Key pixels that cannot be reached from the border through other key pixels: holes.
int enclosedKeyPixels(const Surface& s, Colour key) {
    // One flag per pixel, in the same row-by-row order as s.pixels, all starting at 0.
    std::vector<char> seen(s.pixels.size());
    std::deque<std::pair<int, int>> todo;
    // Queues a pixel only if it is inside the picture, has the key colour and is new. Callers can
    // therefore pass neighbours without checking them first.
    auto push = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
        // The cast comes before the multiplication so that the index is worked out in size_t
        // rather than int.
        size_t i = static_cast<size_t>(y) * s.width + x;
        if (seen[i] || s.pixels[i] != key) return;
        // Marked when queued, not when taken out, so a pixel enters the queue at most once and the
        // loop below must end.
        seen[i] = 1;
        todo.push_back({x, y});
    };
    // The search starts from the whole border, not one corner, because a shape that touches the
    // edges can split the surround into separate parts. Corners are offered twice, and the second
    // offer is refused.
    for (int x = 0; x < s.width; ++x) push(x, 0), push(x, s.height - 1);
    for (int y = 0; y < s.height; ++y) push(0, y), push(s.width - 1, y);
    while (!todo.empty()) {
        auto [x, y] = todo.front();
        todo.pop_front();
        // Only the four direct neighbours are followed. A key area that meets the surround just at
        // a diagonal counts as a hole.
        push(x + 1, y), push(x - 1, y), push(x, y + 1), push(x, y - 1);
    }
    int holes = 0;
    // What has the key colour but was not reached is enclosed. In a 3 by 3 picture with eight
    // painted pixels around one key pixel, the result is 1.
    for (size_t i = 0; i < s.pixels.size(); ++i) holes += s.pixels[i] == key && !seen[i];
    return holes;
}

TEST(PictureColours, KeyedPicturesAreTransparentOnlyAroundTheirShape) {
    for (const auto& k : keyedPictures()) {
        SCOPED_TRACE(k.name);
        const Surface& s = picture(k.name);
        // Stops here for an empty picture, whose corner coordinates would be -1.
        ASSERT_FALSE(s.empty());
        for (auto [x, y] :
             {std::pair{0, 0}, {s.width - 1, 0}, {0, s.height - 1}, {s.width - 1, s.height - 1}})
            EXPECT_EQ(pixelAt(s, x, y), k.key) << "corner " << x << "," << y;
        int shown = static_cast<int>(s.pixels.size()) - countColour(s, k.key);
        // More than a tenth of the picture must be painted, so a file of nothing but key colour
        // fails although its corners are right.
        EXPECT_GT(shown, static_cast<int>(s.pixels.size()) / 10);
        if (k.solidInside) {
            EXPECT_EQ(enclosedKeyPixels(s, k.key), 0);
        }
    }
}

TEST(PictureColours, FlyerBodiesFillTheirCollisionBox) {
    // the race tests a box of x 30..59, y 10..59 of the sprite; the craft should be there
    for (int c = 0; c < 3; ++c)
        for (int f = 0; f <= 4; ++f) {
            const Surface& s =
                picture("g_4121_img3_frame_0" + std::to_string(c) + std::to_string(f) + ".bmp");
            // Craft and frame share one number: 23 is craft 2, frame 3.
            SCOPED_TRACE(c * 10 + f);
            // countColour takes the corner and then the size, so 30, 10, 30, 50 is the box of 1500
            // pixels. More than 500 of them must belong to the craft.
            int body = 30 * 50 - countColour(s, FLYER_KEY, 30, 10, 30, 50);
            EXPECT_GT(body, 30 * 50 / 3);
            // (45, 35) is the middle of the box: 30 + 15 and 10 + 25.
            EXPECT_NE(pixelAt(s, 45, 35), FLYER_KEY);
        }
}

TEST(PictureColours, FramesOfEachAnimationDiffer) {
    struct Cycle {
        std::string pattern;
        // Both ends are included. The cycles below end one short of the highest number in
        // keyedPictures, so frame 4 of img3, frame 6 of img4 and picture 5 of rotate are not
        // compared here.
        int first, last;
    };
    for (int c = 0; c < 3; ++c)
        for (const Cycle& cycle : {Cycle{"g_4121_img3_frame_0", 0, 3},
                                   Cycle{"g_4121_img4_frame_0", 0, 5}, Cycle{"rotate", 1, 4}})
            for (int a = cycle.first; a <= cycle.last; ++a)
                for (int b = a + 1; b <= cycle.last; ++b) {
                    SCOPED_TRACE(cycle.pattern + std::to_string(c) + " frames " +
                                 std::to_string(a) + "," + std::to_string(b));
                    const Surface& fa =
                        picture(cycle.pattern + std::to_string(c) + std::to_string(a) + ".bmp");
                    const Surface& fb =
                        picture(cycle.pattern + std::to_string(c) + std::to_string(b) + ".bmp");
                    int differing = 0;
                    // Stops at the end of the smaller picture, so frames of unequal size are not
                    // read past their end.
                    for (size_t i = 0; i < fa.pixels.size() && i < fb.pixels.size(); ++i)
                        differing += fa.pixels[i] != fb.pixels[i];
                    EXPECT_GT(differing, 20);
                }
}

TEST(PictureColours, CraftsLookDifferent) {
    // the three crafts differ in shape (their outlines) and in their main colour
    auto mask = [](int c) {
        // The mask keeps only whether a pixel is painted, so crafts that differ merely in colour
        // would have equal masks.
        const Surface& s = picture("g_4121_img3_frame_0" + std::to_string(c) + "0.bmp");
        std::vector<bool> m;
        for (Colour p : s.pixels) m.push_back(p != FLYER_KEY);
        return m;
    };
    auto mean = [](int c) {
        const Surface& s = picture("g_4121_img3_frame_0" + std::to_string(c) + "0.bmp");
        double r = 0, g = 0, b = 0;
        int n = 0;
        // Key pixels are left out so that the average describes the craft alone. At least one
        // pixel must be painted, since n is the divisor.
        for (Colour p : s.pixels)
            if (p != FLYER_KEY) r += p & 0xFF, g += (p >> 8) & 0xFF, b += (p >> 16) & 0xFF, ++n;
        return std::array<double, 3>{r / n, g / n, b / n};
    };
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            auto ma = mask(a), mb = mask(b);
            int different = 0;
            // Both masks are read at the same index, which relies on the crafts' pictures having
            // the same size.
            for (size_t i = 0; i < ma.size(); ++i) different += ma[i] != mb[i];
            EXPECT_GT(different, 600) << a << " " << b;
        }
    // red biplane, blue jet, green ornithopter
    auto red = mean(0), blue = mean(1), green = mean(2);
    // Index 0 is red, 1 is green and 2 is blue. Only the two channels named in each line are
    // compared, so the third is free.
    EXPECT_GT(red[0], red[2]);
    EXPECT_GT(blue[2], blue[0]);
    EXPECT_GT(green[1], green[0]);
}

TEST(PictureColours, BackgroundsHoldNoWallHazardOrItemColour) {
    for (std::string name : {"field2.bmp", "field3.bmp"}) {
        SCOPED_TRACE(name);
        const Surface& s = picture(name);
        // A picture without pixels would also contain none of these colours, so the counts below
        // would prove nothing.
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(countColour(s, WALL_COLOUR), 0);
        EXPECT_EQ(countColour(s, HAZARD_COLOUR), 0);
        EXPECT_EQ(countColour(s, ITEM_COLOUR), 0);
        EXPECT_EQ(countColour(s, COURSE_KEY), 0);
    }
}

TEST(PictureColours, BackgroundsWrapAndDifferInTheme) {
    const Surface& sky = picture("field2.bmp");
    const Surface& cave = picture("field3.bmp");
    // laid side by side along the course, the right edge meets the left one
    auto columnDistance = [](const Surface& s, int a, int b) {
        double d = 0;
        // Adds the differences of the three channels over the column and divides by the height,
        // giving a value from 0 for equal columns to 765 for black against white.
        for (int y = 0; y < s.height; ++y) {
            Colour p = pixelAt(s, a, y), q = pixelAt(s, b, y);
            for (int k = 0; k < 24; k += 8)
                d += std::abs(int((p >> k) & 0xFF) - int((q >> k) & 0xFF));
        }
        return d / s.height;
    };
    for (const Surface* s : {&sky, &cave}) {
        // The step across the seam is measured against the step between columns 0 and 1. If those
        // differ by 4, the seam must stay below 24; the added 12 leaves some room where the
        // picture is nearly flat.
        EXPECT_LT(columnDistance(*s, s->width - 1, 0), 3 * columnDistance(*s, 0, 1) + 12);
    }
    auto brightness = [](const Surface& s) {
        double sum = 0;
        for (Colour p : s.pixels) sum += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
        // Dividing by the pixels and by 3 gives the average channel value, from 0 to 255, so the
        // sky must be more than 60 steps brighter.
        return sum / s.pixels.size() / 3;
    };
    EXPECT_GT(brightness(sky), brightness(cave) + 60);
}

TEST(PictureColours, ItemBoxCarriesTheItemColourAndNothingThatCrashes) {
    const Surface& box = picture("item.bmp");
    // The item colour is looked for in the top left 50 by 50 pixels and must fill more than 300 of
    // those 2500; the colours ruled out below are searched for in the whole picture.
    EXPECT_GT(countColour(box, ITEM_COLOUR, 0, 0, 50, 50), 300);
    EXPECT_EQ(countColour(box, WALL_COLOUR), 0);
    EXPECT_EQ(countColour(box, HAZARD_COLOUR), 0);
    EXPECT_EQ(countColour(box, COURSE_KEY), 0);
}

TEST(PictureColours, CrashMarkIsAScorchThatDoesNotCrashWhoeverFollows) {
    // chosen on purpose: the mark is dark but neither wall black nor hazard, and no see-through
    // magenta that would open a hole in the rock it lands on
    const Surface& mark = picture("충돌.bmp");
    EXPECT_EQ(countColour(mark, WALL_COLOUR), 0);
    EXPECT_EQ(countColour(mark, HAZARD_COLOUR), 0);
    EXPECT_EQ(countColour(mark, ITEM_COLOUR), 0);
    EXPECT_EQ(countColour(mark, COURSE_KEY), 0);
}

TEST(PictureColours, NoPictureUsesTheCourseHoleColour) {
    for (std::string name :
         {"폭발.bmp", "num.bmp", "num2.bmp", "life.bmp", "맵칩2.bmp", "맵칩3.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(countColour(picture(name), COURSE_KEY), 0);
    }
}

TEST(PictureColours, ExplosionGrowsThenFades) {
    const Surface& s = picture("폭발.bmp");
    std::vector<int> shown;
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        // The nine frames lie in one row, each 96 by 96. Frame 2 spans columns 192 to 287, and its
        // first and last pixels must be see-through.
        EXPECT_EQ(pixelAt(s, 96 * k, 0), EXPLOSION_KEY);
        EXPECT_EQ(pixelAt(s, 96 * k + 95, 95), EXPLOSION_KEY);
        shown.push_back(96 * 96 - countColour(s, EXPLOSION_KEY, 96 * k, 0, 96, 96));
        EXPECT_GT(shown.back(), 100);
    }
    // max_element gives the first of several equal maxima, so the peak is the earliest largest
    // frame.
    int peak = static_cast<int>(std::max_element(shown.begin(), shown.end()) - shown.begin());
    // Up to the peak every frame must show strictly more than the one before. Between the peak and
    // the last frame no order is demanded.
    for (int k = 1; k <= peak; ++k) EXPECT_GT(shown[k], shown[k - 1]);
    EXPECT_GE(peak, 3);
    // This also rules out a peak in the last frame, because a positive count is not below half of
    // itself.
    EXPECT_LT(shown[8], shown[peak] / 2);
}

TEST(PictureColours, DigitsAreDistinctAndKeyedInTheirCells) {
    const Surface& s = picture("num.bmp");
    std::vector<std::vector<Colour>> cells;
    for (int d = 0; d < 10; ++d) {
        SCOPED_TRACE(d);
        std::vector<Colour> cell;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) cell.push_back(pixelAt(s, 64 * d + x, y));
        // A digit's cell has 4096 pixels, and more than 600 must be painted.
        int shown = 64 * 64 - countColour(s, TILE_KEY, 64 * d, 0, 64, 64);
        EXPECT_GT(shown, 600);
        EXPECT_EQ(pixelAt(s, 64 * d, 0), TILE_KEY);
        EXPECT_EQ(pixelAt(s, 64 * d + 63, 63), TILE_KEY);
        // Comparing with the earlier cells before adding this one covers each pair of digits once
        // and keeps a cell from being compared with itself.
        for (auto& other : cells) EXPECT_NE(other, cell);
        cells.push_back(cell);
    }
    // The subtraction takes the picture to be 75 by 50, or 3750 pixels.
    EXPECT_GT(75 * 50 - countColour(picture("num2.bmp"), TILE_KEY), 200);
}

// Tile cells by what they hold: walls carry black, hazards the hazard colour, decoration neither.
TEST(PictureColours, EveryTileTheMapsUseIsDrawnAndKeepsItsRole) {
    for (int map : {2, 3}) {
        SCOPED_TRACE(map);
        const Surface& sheet = picture("맵칩" + std::to_string(map) + ".bmp");
        ASSERT_EQ(sheet.width, 640);
        CourseMap m = readCourseMap(map);
        // A set checks a tile once however often the map repeats it. The value 0 is left out
        // because it draws no tile.
        std::set<int> used;
        for (auto& row : m.rows)
            for (int v : row)
                if (v) used.insert(v);
        int walls = 0, hazards = 0, decorations = 0;
        for (int v : used) {
            SCOPED_TRACE(v);
            int x = tileSourceX(v), y = tileSourceY(v);
            // Keeps the 64 pixel cell within the sheet's height before its colours are counted.
            ASSERT_LE(y + 64, sheet.height);
            int white = countColour(sheet, TILE_KEY, x, y, 64, 64);
            // Despite its name, white counts the key colour. More than 100 of the cell's 4096
            // pixels must be something else.
            EXPECT_LT(white, 64 * 64 - 100) << "tile cell is empty";
            EXPECT_EQ(countColour(sheet, ITEM_COLOUR, x, y, 64, 64), 0);
            bool wall = countColour(sheet, WALL_COLOUR, x, y, 64, 64) > 0;
            bool hazard = countColour(sheet, HAZARD_COLOUR, x, y, 64, 64) > 0;
            // A tile that carries both colours counts as a wall and as a hazard, so the three
            // totals can add up to more than the number of tiles used.
            walls += wall;
            hazards += hazard;
            decorations += !wall && !hazard;
        }
        EXPECT_GE(walls, 8);
        EXPECT_GE(hazards, 2);
        EXPECT_GE(decorations, 2);
    }
}

TEST(PictureColours, ThemesOfTheTwoSheetsDiffer) {
    const Surface& a = picture("맵칩2.bmp");
    const Surface& b = picture("맵칩3.bmp");
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    size_t same = 0;
    // Unpainted pixels are the same in both sheets without saying anything about the theme, so
    // only painted matches count. The limit is a quarter of the whole sheet, blank parts included.
    for (size_t i = 0; i < a.pixels.size(); ++i)
        same += a.pixels[i] == b.pixels[i] && a.pixels[i] != TILE_KEY;
    EXPECT_LT(same, a.pixels.size() / 4);
}

}  // namespace
