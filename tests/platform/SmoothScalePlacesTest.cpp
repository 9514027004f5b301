// The smooth scale made a place at a time: after a change in the picture, scaling only what the
// changed place covers must leave the scaled picture exactly as a whole scale would, on every
// vector level, and nothing outside the asked place may be written.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/PixelRows.h"
#include "platform/SmoothScale.h"

namespace {

struct ScaleCase {
    int fromWidth, fromHeight, toWidth, toHeight;
};

// Growing by 1.6 and 1.8, halving, and small sizes whose factors are not round and differ between
// width and height. From 1x1 the whole scaled picture comes from a single pixel.
const ScaleCase SCALE_CASES[] = {{250, 150, 400, 240}, {250, 150, 450, 270}, {250, 150, 125, 75},
                                 {13, 7, 29, 17},      {9, 9, 4, 5},         {1, 1, 6, 4}};

const PixelLevel SCALE_LEVELS[] = {PixelLevel::Scalar, PixelLevel::Sse2, PixelLevel::Avx2};

// Scales the full picture into a fresh buffer. Both buffers are packed without gaps, so the widths
// serve as the row strides, counted in pixels. With swap set, red and blue change places.
std::vector<uint32_t> scaledWhole(const SmoothScale& s, const std::vector<uint32_t>& picture,
                                  bool swap, PixelLevel level) {
    std::vector<uint32_t> out(static_cast<size_t>(s.toWidth()) * s.toHeight());
    s.scale(picture.data(), s.fromWidth(), out.data(), s.toWidth(),
            PixelRect{0, 0, s.toWidth(), s.toHeight()}, swap, level);
    return out;
}

// Plays a picture on screen that is patched bit by bit: changed is the source and shown its scaled
// copy. For each place new pixels go into changed, only the covered part is scaled, and the result
// is held against a full scalar scale of the same source. The changes add up from place to place.
TEST(SmoothScale, ScalingWhatAChangeCoversGivesTheWholeScale) {
    std::mt19937 random(3);
    for (const ScaleCase& c : SCALE_CASES) {
        const std::string what = std::to_string(c.fromWidth) + "x" + std::to_string(c.fromHeight) +
                                 " to " + std::to_string(c.toWidth) + "x" +
                                 std::to_string(c.toHeight);
        SCOPED_TRACE(what);
        const SmoothScale scale(c.fromWidth, c.fromHeight, c.toWidth, c.toHeight);
        std::vector<uint32_t> picture(static_cast<size_t>(c.fromWidth) * c.fromHeight);
        for (uint32_t& p : picture) p = random() & 0xFFFFFFu;
        const std::vector<uint32_t> reference =
            scaledWhole(scale, picture, true, PixelLevel::Scalar);
        for (PixelLevel level : SCALE_LEVELS) {
            if (!pixelLevelSupported(level)) continue;
            SCOPED_TRACE("level " + std::to_string(static_cast<int>(level)));
            EXPECT_EQ(scaledWhole(scale, picture, true, level), reference);
            // Needs a scaled pixel whose red and blue differ. In the 1x1 case that rests on one
            // random pixel, which the fixed seed makes the same on each run.
            EXPECT_NE(scaledWhole(scale, picture, false, level), reference) << "red and blue kept";
            std::vector<uint32_t> changed = picture;
            std::vector<uint32_t> shown = reference;
            // Places at the edges, one pixel, a band across, and ones past the picture.
            const PixelRect places[] = {{0, 0, 1, 1},
                                        {c.fromWidth - 1, c.fromHeight - 1, 1, 1},
                                        {c.fromWidth / 2, c.fromHeight / 3, 3, 2},
                                        {0, c.fromHeight / 2, c.fromWidth, 1},
                                        {c.fromWidth - 2, -4, 9, 9}};
            for (const PixelRect& place : places) {
                // Only the part of the place inside the picture is changed. For a width of 250 the
                // last place covers columns 248 to 256 and rows -4 to 4, of which columns 248 and
                // 249 and rows 0 to 4 are real.
                for (int y = std::max(place.y, 0); y < std::min(place.y + place.h, c.fromHeight);
                     ++y)
                    for (int x = std::max(place.x, 0); x < std::min(place.x + place.w, c.fromWidth);
                         ++x)
                        changed[static_cast<size_t>(y) * c.fromWidth + x] = random() & 0xFFFFFFu;
                // Gets the place unclipped, so covering itself has to cut off what lies past the
                // picture.
                const PixelRect covered = scale.covering(place);
                // The places all overlap the picture, so even one changed pixel must reach some
                // scaled pixel, also when the scale shrinks.
                ASSERT_GT(covered.w, 0);
                // A canary around the covered place shows any write outside it.
                std::vector<uint32_t> out = shown;
                // Inside the covered place the old scaled pixels stay, so a pixel that scale fails
                // to write shows up as a stale one.
                for (int y = 0; y < c.toHeight; ++y)
                    for (int x = 0; x < c.toWidth; ++x)
                        if (x < covered.x || y < covered.y || x >= covered.x + covered.w ||
                            y >= covered.y + covered.h)
                            out[static_cast<size_t>(y) * c.toWidth + x] = 0xFF000000u;
                scale.scale(changed.data(), c.fromWidth, out.data(), c.toWidth, covered, true,
                            level);
                // Made from scratch at the scalar level, so this also compares the vector levels
                // with the plain one.
                const std::vector<uint32_t> want =
                    scaledWhole(scale, changed, true, PixelLevel::Scalar);
                for (int y = 0; y < c.toHeight; ++y)
                    for (int x = 0; x < c.toWidth; ++x) {
                        const size_t i = static_cast<size_t>(y) * c.toWidth + x;
                        const bool inside = x >= covered.x && y >= covered.y &&
                                            x < covered.x + covered.w && y < covered.y + covered.h;
                        if (inside) {
                            ASSERT_EQ(out[i], want[i]) << "at " << x << "," << y;
                            // Brings the scaled copy up to date. The next place is checked against
                            // it and would otherwise still miss this change.
                            shown[i] = out[i];
                        } else {
                            ASSERT_EQ(out[i], 0xFF000000u) << "written at " << x << "," << y;
                            // Outside what it covers the change is not seen.
                            ASSERT_EQ(shown[i], want[i]) << "missed at " << x << "," << y;
                        }
                    }
            }
        }
    }
}

// A picture moved left by dx, new columns at the right and a few places changed: where the scale
// moves by whole columns, the last scaled picture moved by them, with the new scaled columns, the
// uneven ones and what the places cover scaled again, is the scale of the new picture. Sizes whose
// steps are exact (1.6), rounded (1.8, 0.5) and steps that move by no whole column.
TEST(SmoothScale, AMovedPictureMovesItsScaleButForTheColumnsItNames) {
    // moves is the answer expected from movesBy for a shift of dx source columns.
    struct MoveCase {
        int fromWidth, fromHeight, toWidth, toHeight, dx;
        bool moves;
    };
    // The shift in scaled columns is dx * toWidth / fromWidth: 5 * 160 / 100 gives 8 and 5 * 180 /
    // 100 gives 9, while 6 at 1.6 gives 9.6 and 3 at 1.8 gives 5.4, which are not whole. A shift
    // by the full width leaves nothing to reuse, and a shift by 0 is no move, so both are refused.
    const MoveCase cases[] = {{100, 60, 160, 96, 5, true},    {100, 60, 160, 96, 10, true},
                              {100, 60, 180, 108, 5, true},   {100, 60, 180, 108, 10, true},
                              {250, 150, 400, 240, 25, true}, {100, 60, 50, 30, 4, true},
                              {100, 60, 160, 96, 6, false},   {100, 60, 180, 108, 3, false},
                              {100, 60, 160, 96, 100, false}, {100, 60, 160, 96, 0, false}};
    std::mt19937 random(9);
    for (const MoveCase& c : cases) {
        const std::string what = std::to_string(c.fromWidth) + " to " + std::to_string(c.toWidth) +
                                 " by " + std::to_string(c.dx);
        SCOPED_TRACE(what);
        const SmoothScale scale(c.fromWidth, c.fromHeight, c.toWidth, c.toHeight);
        int k = 0;
        std::vector<PixelRect> redo;
        // On success k is the shift in scaled columns and redo holds the places that moving alone
        // would get wrong. The test adds its own places to that list below.
        ASSERT_EQ(scale.movesBy(c.dx, k, redo), c.moves);
        if (!c.moves) continue;
        // Multiplied out to stay in whole numbers: 9 * 100 equals 5 * 180. A rounded k would fail
        // here.
        EXPECT_EQ(k * c.fromWidth, c.dx * c.toWidth);
        std::vector<uint32_t> last(static_cast<size_t>(c.fromWidth) * c.fromHeight);
        for (uint32_t& p : last) p = random() & 0xFFFFFFu;
        std::vector<uint32_t> now(last.size());
        // Column x takes what stood dx columns further right; the last dx columns have no source
        // and get new pixels.
        for (int y = 0; y < c.fromHeight; ++y)
            for (int x = 0; x < c.fromWidth; ++x)
                now[static_cast<size_t>(y) * c.fromWidth + x] =
                    x + c.dx < c.fromWidth ? last[static_cast<size_t>(y) * c.fromWidth + x + c.dx]
                                           : random() & 0xFFFFFFu;
        // The first place is the strip that came in at the right, so what it covers is scaled
        // again even where that reaches beyond the k new scaled columns.
        const PixelRect places[] = {{c.fromWidth - c.dx, 0, c.dx, c.fromHeight},
                                    {0, 0, 3, 3},
                                    {c.fromWidth / 2, c.fromHeight / 2, 4, 5}};
        for (const PixelRect& place : places) {
            for (int y = place.y; y < place.y + place.h; ++y)
                for (int x = place.x; x < place.x + place.w; ++x)
                    now[static_cast<size_t>(y) * c.fromWidth + x] = random() & 0xFFFFFFu;
            redo.push_back(scale.covering(place));
        }
        // The last k scaled columns have nothing to be moved from and must be made new.
        redo.push_back(PixelRect{c.toWidth - k, 0, k, c.toHeight});
        const std::vector<uint32_t> before = scaledWhole(scale, last, true, PixelLevel::Scalar);
        // The move leaves the last k columns at this value, so any of them that is not scaled
        // again stands out.
        std::vector<uint32_t> out(before.size(), 0xFF000000u);
        for (int y = 0; y < c.toHeight; ++y)
            for (int x = 0; x + k < c.toWidth; ++x)
                out[static_cast<size_t>(y) * c.toWidth + x] =
                    before[static_cast<size_t>(y) * c.toWidth + x + k];
        // The rectangles may overlap in any order, since each is scaled from the finished new
        // picture and not from earlier output. No level is passed, so this runs at the default one
        // and must still match the scalar result.
        for (const PixelRect& r : redo)
            scale.scale(now.data(), c.fromWidth, out.data(), c.toWidth, r, true);
        const std::vector<uint32_t> want = scaledWhole(scale, now, true, PixelLevel::Scalar);
        for (int y = 0; y < c.toHeight; ++y)
            for (int x = 0; x < c.toWidth; ++x)
                ASSERT_EQ(out[static_cast<size_t>(y) * c.toWidth + x],
                          want[static_cast<size_t>(y) * c.toWidth + x])
                    << "at " << x << "," << y;
    }
}

// The first three places only touch the picture: column 100 and row 60 are the first ones past it,
// and a place from -10 with size 10 ends just before 0. The fourth has no width. The product is
// checked because an empty cover may have either side at 0.
TEST(SmoothScale, NothingOutsideThePictures) {
    const SmoothScale scale(100, 60, 160, 96);
    for (const PixelRect& place : {PixelRect{100, 0, 5, 5}, PixelRect{0, 60, 5, 5},
                                   PixelRect{-10, -10, 10, 10}, PixelRect{3, 3, 0, 4}}) {
        EXPECT_EQ(scale.covering(place).w * scale.covering(place).h, 0);
    }
    // A source without width makes the scale empty: toWidth is 0 although 1600 was asked for, and
    // no place covers anything.
    const SmoothScale none(0, 600, 1600, 960);
    EXPECT_EQ(none.toWidth(), 0);
    EXPECT_EQ(none.covering(PixelRect{0, 0, 10, 10}).w, 0);
}

}  // namespace
