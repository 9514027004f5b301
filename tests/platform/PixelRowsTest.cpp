#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/PixelRows.h"
#include "platform/Surface.h"

namespace {

const PixelLevel LEVELS[] = {PixelLevel::Scalar, PixelLevel::Sse2, PixelLevel::Avx2};

std::string levelName(const ::testing::TestParamInfo<PixelLevel>& info) {
    switch (info.param) {
        case PixelLevel::Sse2:
            return "Sse2";
        case PixelLevel::Avx2:
            return "Avx2";
        default:
            return "Scalar";
    }
}

// Random pixels, the top byte included: the rule must ignore it in the blend and compare it in
// the key.
std::vector<Colour> randomRow(std::mt19937& random, size_t n) {
    std::vector<Colour> row(n);
    for (Colour& c : row) c = random();
    return row;
}

// Sets the level for one test and restores the best one after it.
class PixelLevels : public ::testing::TestWithParam<PixelLevel> {
protected:
    void SetUp() override {
        if (!pixelLevelSupported(GetParam())) GTEST_SKIP() << "not on this processor or build";
        setPixelLevel(GetParam());
        ASSERT_EQ(pixelLevel(), GetParam());
    }
    void TearDown() override { setPixelLevel(bestPixelLevel()); }
};

TEST_P(PixelLevels, BlendMatchesTheRuleForEveryAlphaAndWidth) {
    std::mt19937 random(11);
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (int n : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 350}) {
            const std::vector<Colour> src = randomRow(random, n);
            std::vector<Colour> expected = randomRow(random, n + 2);
            std::vector<Colour> got = expected;
            // The row starts one pixel in, so the vector loads are not aligned, and the pixels
            // around it must stay.
            blendRowScalar(expected.data() + 1, src.data(), n, alpha);
            blendRow(got.data() + 1, src.data(), n, alpha);
            ASSERT_EQ(got, expected) << "alpha " << alpha << ", width " << n;
        }
    }
}

TEST_P(PixelLevels, BlendOfExtremeChannelsMatchesTheRule) {
    const Colour values[] = {0x00000000, 0x00FFFFFF, 0xFFFFFFFF, 0x00FF00FF, 0x0000FF00,
                             0x00808080, 0x007F7F7F, 0x00010101, 0x00FEFEFE};
    std::vector<Colour> src, dst;
    for (Colour s : values) {
        for (Colour d : values) {
            src.push_back(s);
            dst.push_back(d);
        }
    }
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        std::vector<Colour> expected = dst, got = dst;
        blendRowScalar(expected.data(), src.data(), static_cast<int>(src.size()), alpha);
        blendRow(got.data(), src.data(), static_cast<int>(src.size()), alpha);
        ASSERT_EQ(got, expected) << "alpha " << alpha;
    }
}

TEST_P(PixelLevels, KeyedRowMatchesTheRule) {
    std::mt19937 random(5);
    const Colour key = 0x00FF00FF;
    for (int n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 17, 63, 1000}) {
        std::vector<Colour> src = randomRow(random, n);
        // Keys in runs and alone, and values that differ from the key only in the top byte.
        for (int i = 0; i < n; ++i) {
            const uint32_t pick = random() % 4;
            if (pick == 0) src[i] = key;
            if (pick == 1) src[i] = key | 0x01000000u;
        }
        std::vector<Colour> expected = randomRow(random, n + 2);
        std::vector<Colour> got = expected;
        keyedRowScalar(expected.data() + 1, src.data(), n, key);
        keyedRow(got.data() + 1, src.data(), n, key);
        ASSERT_EQ(got, expected) << "width " << n;
    }
}

// Every tail length of the vector loops, and the pixels on either side left alone.
TEST_P(PixelLevels, CopyRowMatchesTheRule) {
    std::mt19937 random(7);
    for (int n : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 33, 255, 1000}) {
        const std::vector<Colour> src = randomRow(random, n + 3);
        std::vector<Colour> expected = randomRow(random, n + 2);
        std::vector<Colour> got = expected;
        copyRowScalar(expected.data() + 1, src.data() + 3, n);
        copyRow(got.data() + 1, src.data() + 3, n);
        ASSERT_EQ(got, expected) << "width " << n;
    }
}

// The surface operations at this level against the same operations with the plain rule, with
// the rectangle running off every side of both surfaces.
TEST_P(PixelLevels, ClippedSurfaceOperationsMatchTheRule) {
    std::mt19937 random(3);
    Surface src;
    src.create(37, 23);
    for (Colour& c : src.pixels) c = random() % 3 == 0 ? 0x00FFFFFFu : random() & 0x00FFFFFFu;
    Surface base;
    base.create(41, 19);
    for (Colour& c : base.pixels) c = random() & 0x00FFFFFFu;
    const int placements[][6] = {{0, 0, 37, 23, 0, 0},   {-5, -3, 30, 20, 0, 0},
                                 {20, 10, 37, 23, 0, 0}, {3, 2, 33, 21, -4, -2},
                                 {1, 1, 39, 17, 7, 5},   {-9, 4, 61, 9, 13, 15}};
    for (const auto& p : placements) {
        for (uint8_t alpha : {uint8_t{0}, uint8_t{50}, uint8_t{128}, uint8_t{255}}) {
            Surface got = base;
            copyRect(got, p[0] + 2, p[1] - 1, p[2], p[3], src, p[4], p[5]);
            blendConstant(got, p[0], p[1], p[2], p[3], src, p[4], p[5], alpha);
            copyKeyed(got, p[1], p[0], p[2], p[3], src, p[5], p[4], 0x00FFFFFFu);
            const PixelLevel level = pixelLevel();
            setPixelLevel(PixelLevel::Scalar);
            Surface expected = base;
            copyRect(expected, p[0] + 2, p[1] - 1, p[2], p[3], src, p[4], p[5]);
            blendConstant(expected, p[0], p[1], p[2], p[3], src, p[4], p[5], alpha);
            copyKeyed(expected, p[1], p[0], p[2], p[3], src, p[5], p[4], 0x00FFFFFFu);
            setPixelLevel(level);
            ASSERT_EQ(got.pixels, expected.pixels) << "at " << p[0] << "," << p[1];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, PixelLevels, ::testing::ValuesIn(LEVELS), levelName);

TEST(PixelLevel, TheBestSupportedLevelIsChosen) {
    EXPECT_TRUE(pixelLevelSupported(PixelLevel::Scalar));
#if defined(__x86_64__)
    EXPECT_TRUE(pixelLevelSupported(PixelLevel::Sse2));
#endif
    EXPECT_TRUE(pixelLevelSupported(bestPixelLevel()));
    EXPECT_EQ(pixelLevel(), bestPixelLevel());
    // A level the processor lacks leaves the current one in place.
    if (!pixelLevelSupported(PixelLevel::Avx2)) {
        setPixelLevel(PixelLevel::Avx2);
        EXPECT_EQ(pixelLevel(), bestPixelLevel());
    }
}

}  // namespace
