// Our own smooth scale must show the pixels SDL's linear stretch of the same picture showed, at
// every size: up and down, odd sizes, a single row or column, into a place inside a larger frame
// buffer (the bars), with red and blue traded for the window's order or not, at every vector level.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/PixelRows.h"
#include "platform/SmoothScale.h"

namespace {

struct StretchSize {
    int fromWidth, fromHeight, toWidth, toHeight;
};

// The window's real sizes from the 1000 x 600 picture, and odd ratios on a smaller one.
const StretchSize STRETCH_SIZES[] = {
    {1000, 600, 1600, 960}, {1000, 600, 1800, 1080},
    {1000, 600, 500, 300},  {100, 60, 101, 61},
    {100, 60, 99, 59},      {100, 60, 133, 79},
    {100, 60, 64, 38},      {100, 60, 140, 84},
    {100, 60, 100, 61},     {17, 60, 100, 60},
    {7, 5, 13, 11},         {10, 10, 3, 3},
    {3, 2, 100, 60},        {2, 2, 7, 9},
};

SDL_Surface* rgbSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
}

uint32_t* stretchRow(SDL_Surface* s, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + s->pitch * y);
}

uint32_t redBlueSwapped(uint32_t p) {
    return (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
}

TEST(SmoothScale, GivesTheBitsOfSdlsLinearStretch) {
    std::mt19937 random(5);
    const int BAR = 3;
    for (const StretchSize& s : STRETCH_SIZES) {
        const std::string what = std::to_string(s.fromWidth) + "x" + std::to_string(s.fromHeight) +
                                 " to " + std::to_string(s.toWidth) + "x" +
                                 std::to_string(s.toHeight);
        SCOPED_TRACE(what);
        // Our colours (the top byte is 0 in every picture), with smooth runs and hard edges.
        std::vector<uint32_t> picture(static_cast<size_t>(s.fromWidth) * s.fromHeight);
        for (size_t i = 0; i < picture.size(); ++i) {
            picture[i] = i % 7 < 3 ? picture[i > 0 ? i - 1 : 0] + 0x010203u : random() & 0xFFFFFFu;
            picture[i] &= 0xFFFFFFu;
        }
        for (bool swap : {true, false}) {
            SDL_Surface* from = rgbSurface(s.fromWidth, s.fromHeight);
            SDL_Surface* to = rgbSurface(s.toWidth + 2 * BAR, s.toHeight + 2 * BAR);
            ASSERT_TRUE(from != nullptr && to != nullptr);
            for (int y = 0; y < s.fromHeight; ++y)
                for (int x = 0; x < s.fromWidth; ++x) {
                    const uint32_t p = picture[static_cast<size_t>(y) * s.fromWidth + x];
                    stretchRow(from, y)[x] = swap ? redBlueSwapped(p) : p;
                }
            SDL_FillRect(to, nullptr, 0);
            SDL_Rect place{BAR, BAR, s.toWidth, s.toHeight};
            ASSERT_EQ(SDL_SoftStretchLinear(from, nullptr, to, &place), 0) << SDL_GetError();

            const SmoothScale scale(s.fromWidth, s.fromHeight, s.toWidth, s.toHeight);
            for (PixelLevel level : {PixelLevel::Scalar, PixelLevel::Sse2, PixelLevel::Avx2}) {
                if (!pixelLevelSupported(level)) continue;
                SCOPED_TRACE("level " + std::to_string(static_cast<int>(level)) + " swap " +
                             std::to_string(swap));
                const int pitch = s.toWidth + 2 * BAR;
                std::vector<uint32_t> ours(static_cast<size_t>(pitch) * (s.toHeight + 2 * BAR), 0);
                scale.scale(picture.data(), s.fromWidth, ours.data() + BAR * pitch + BAR, pitch,
                            PixelRect{0, 0, s.toWidth, s.toHeight}, swap, level);
                int wrong = 0;
                std::string first;
                for (int y = 0; y < s.toHeight + 2 * BAR; ++y)
                    for (int x = 0; x < pitch; ++x) {
                        const uint32_t want = stretchRow(to, y)[x];
                        const uint32_t got = ours[static_cast<size_t>(y) * pitch + x];
                        if (want != got && wrong++ == 0) {
                            first = "at " + std::to_string(x) + "," + std::to_string(y) + " SDL " +
                                    std::to_string(want) + ", ours " + std::to_string(got);
                        }
                    }
                EXPECT_EQ(wrong, 0) << first;
            }
            SDL_FreeSurface(from);
            SDL_FreeSurface(to);
        }
    }
}

}  // namespace
