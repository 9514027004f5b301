/*
 * Checks drawing text onto a surface and playing sound through the platform layer, by looking at
 * what comes out. The text cases fill a surface with one ground colour, draw on it and let
 * changedBox find where pixels differ, so limits are set on place, size and colour and no exact
 * glyph shapes are stored. The sound cases write small wave files, open and play them, and off
 * Windows ask SDL_mixer which channels are busy. Their fixture stops the music and deletes the
 * files after each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "WaveFile.h"
#include "platform/Text.h"

#ifndef _WIN32
#include <SDL_mixer.h>
#endif

namespace {

const Colour GROUND = rgb(10, 20, 30);

// Starts inside out, so the first changed pixel sets all four sides. Right and bottom are
// exclusive: a single pixel at x 5 gives left 5 and right 6. With nothing changed, loops from left
// to right run zero times.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int changed = 0;
    int strong = 0;
};

// Compares the three colour bytes one by one, each allowed to be 64 off. Against white, a channel
// of 191 still counts and 190 does not.
bool near(Colour a, Colour b) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -64 || d > 64) return false;
    }
    return true;
}

// Where the pixels differ from the ground, and how many are mostly the text colour (the
// glyphs' edges are smoothed).
Box changedBox(const Surface& s, Colour ground, Colour colour) {
    Box b;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            Colour c = pixelAt(s, x, y);
            if (c == ground) continue;
            ++b.changed;
            b.strong += near(c, colour) ? 1 : 0;
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            b.right = std::max(b.right, x + 1);
            b.bottom = std::max(b.bottom, y + 1);
        }
    }
    return b;
}

TEST(DrawText, TransparentTextDrawsInItsColourNearItsPlace) {
    Surface s;
    s.create(120, 40, GROUND);
    drawText(s, 20, 10, "Me", rgb(255, 255, 255), false, 0);
    Box b = changedBox(s, GROUND, rgb(255, 255, 255));
    // Has to stop the case here: an untouched box has left at 1 << 30 and right at -1, which would
    // pass the limits below.
    ASSERT_GT(b.changed, 10);
    EXPECT_GT(b.strong, 0);
    EXPECT_GE(b.left, 20);
    EXPECT_GE(b.top, 10);
    EXPECT_LE(b.bottom, 10 + 20);  // about one line of the default font
    EXPECT_LE(b.right, 20 + 40);
    // Between and around the glyphs the ground shows through.
    int groundInBox = 0;
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) groundInBox += pixelAt(s, x, y) == GROUND ? 1 : 0;
    }
    EXPECT_GT(groundInBox, 0);
}

TEST(DrawText, OpaqueTextFillsItsBoxWithTheBackground) {
    Surface s;
    s.create(120, 40, GROUND);
    const Colour back = rgb(0, 0, 200);
    drawText(s, 5, 5, "You", rgb(255, 255, 0), true, back);
    EXPECT_EQ(pixelAt(s, 5, 5), back);  // the box's corner, above the glyphs
    Box b = changedBox(s, GROUND, rgb(255, 255, 0));
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.top, 5);
    EXPECT_GE(b.bottom - b.top, 12);
    EXPECT_LE(b.bottom - b.top, 20);
    // The box spans all changed pixels, so one ground pixel left inside it would be a hole in the
    // filled background.
    int ground = 0;
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) ground += pixelAt(s, x, y) == GROUND ? 1 : 0;
    }
    EXPECT_EQ(ground, 0);
    EXPECT_GT(b.strong, 0);
}

TEST(DrawText, HangulHasGlyphs) {
    Surface s;
    s.create(120, 40, GROUND);
    drawText(s, 0, 0, "대기실", rgb(255, 255, 255), false, 0);
    EXPECT_GT(changedBox(s, GROUND, rgb(255, 255, 255)).strong, 10);
}

TEST(DrawText, ClipsAtEveryEdge) {
    // The first four places cross one edge each: x 110 leaves 10 of the 120 columns, y 34 leaves 6
    // of the 40 rows. The last two lie wholly outside.
    const int places[][2] = {{-6, 3}, {3, -6}, {110, 3}, {3, 34}, {-1000, -1000}, {5000, 5000}};
    for (const auto& p : places) {
        Surface s;
        s.create(120, 40, GROUND);
        drawText(s, p[0], p[1], "Talvrin 대기실", rgb(255, 255, 255), true, rgb(0, 0, 0));
        EXPECT_EQ(s.pixels.size(), 120u * 40u);
    }
    Surface s;
    s.create(120, 40, GROUND);
    // Three columns remain from x 117. The black background fills them and differs from the
    // ground, so the changed box must run exactly from 117 to 120.
    drawText(s, 117, 3, "Me", rgb(255, 255, 255), true, rgb(0, 0, 0));
    Box b = changedBox(s, GROUND, rgb(255, 255, 255));
    EXPECT_EQ(b.left, 117);
    EXPECT_EQ(b.right, 120);
}

TEST(DrawText, NothingToDrawLeavesTheSurface) {
    Surface s;
    s.create(20, 20, GROUND);
    // Drawn opaque, so that even a background box painted without any glyph would show as a
    // change.
    drawText(s, 0, 0, "", rgb(255, 255, 255), true, rgb(0, 0, 0));
    drawText(s, 0, 0, nullptr, rgb(255, 255, 255), true, rgb(0, 0, 0));
    EXPECT_EQ(changedBox(s, GROUND, 0).changed, 0);
    // Never created, so it has no pixels to draw into and must stay that way.
    Surface none;
    drawText(none, 0, 0, "Me", rgb(255, 255, 255), true, rgb(0, 0, 0));
    EXPECT_TRUE(none.empty());
}

TEST(DrawText, SameTextDrawsTheSamePixels) {
    Surface a, b;
    a.create(60, 20, GROUND);
    b.create(60, 20, GROUND);
    drawText(a, 3, 2, "Me", rgb(200, 10, 10), false, 0);
    drawText(b, 3, 2, "Me", rgb(200, 10, 10), false, 0);
    EXPECT_EQ(a.pixels, b.pixels);
}

// The advances that measure a line leave out what a glyph reaches beyond its own (the last
// one's overhang, the first one's underhang): each is drawn as whole as with spaces around it.
TEST(DrawText, EveryGlyphIsDrawnWhole) {
    const int space = textWidth(" ");
    ASSERT_GT(space, 0);
    for (const std::string text : {"HOSTS FOUND", "JOIN ADDRESS", "Searching...", "fW", "jf",
                                   "Host flies WYVERN", "10.0.0.2:7777"}) {
        SCOPED_TRACE(text);
        Surface alone, spaced;
        alone.create(300, 30, GROUND);
        spaced.create(300, 30, GROUND);
        drawText(alone, 40, 5, text.c_str(), rgb(255, 255, 255), false, 0);
        // Starting one space further left puts the first glyph at x 40 again, as in the other
        // surface. The spaces on both sides give the outer glyphs room, so a glyph cut off in the
        // bare text makes the pixels differ.
        drawText(spaced, 40 - space, 5, (" " + text + "  ").c_str(), rgb(255, 255, 255), false, 0);
        EXPECT_EQ(alone.pixels, spaced.pixels);
    }
}

TEST(DrawText, WidthIsTheAdvanceOfTheLine) {
    EXPECT_EQ(textWidth(""), 0);
    EXPECT_EQ(textWidth(nullptr), 0);
    const int one = textWidth("M");
    EXPECT_GT(one, 3);
    // Four letters need not measure exactly four times one, so anything strictly between three and
    // five widths passes.
    EXPECT_GT(textWidth("MMMM"), 3 * one);
    EXPECT_LT(textWidth("MMMM"), 5 * one);
    EXPECT_LT(textWidth("iiii"), textWidth("MMMM"));
    // The glyphs drawn lie within a pixel or two of it.
    Surface s;
    s.create(200, 30, GROUND);
    drawText(s, 10, 5, "Talvrin", rgb(255, 255, 255), false, 0);
    const Box b = changedBox(s, GROUND, rgb(255, 255, 255));
    EXPECT_LE(b.right, 10 + textWidth("Talvrin") + 2);
    EXPECT_GE(b.right, 10 + textWidth("Talvrin") - 4);
}

class Sound : public ::testing::Test {
protected:
    void TearDown() override {
        // A track that cannot be opened stops the one playing, so no music runs on into the next
        // case or still plays while its file is deleted. Removing a file that a case never wrote
        // just fails, and the result is ignored.
        playMusicLoop("platform_test_missing.wav");
        std::remove("platform_test_effect.wav");
        std::remove("platform_test_music.wav");
        std::remove("platform_test_garbage.wav");
    }
};

TEST_F(Sound, EffectDeviceOpensOnlyOnASound) {
    EXPECT_EQ(openEffectDevice("platform_test_missing.wav"), 0u);
    EXPECT_EQ(openEffectDevice(nullptr), 0u);
    std::FILE* f = std::fopen("platform_test_garbage.wav", "wb");
    ASSERT_NE(f, nullptr);
    // Begins with the right four letters but has no wave behind them, so checking the first tag
    // alone is not enough to open it.
    std::fputs("RIFF this is not a wave", f);
    std::fclose(f);
    EXPECT_EQ(openEffectDevice("platform_test_garbage.wav"), 0u);
    // Nothing to do for a device that did not open.
    playEffectFromStart(0);
    closeEffectDevice(0);
    closeEffectDevice(12345);
}

TEST_F(Sound, EffectRestartsOnItsOwnChannel) {
    uint32_t device =
        openEffectDevice(wavetest::writeWave("platform_test_effect.wav", 4000).c_str());
    ASSERT_NE(device, 0u);
    // Opening the same file again must give a second device with its own channel, not the first
    // one's number.
    uint32_t other = openEffectDevice("platform_test_effect.wav");
    ASSERT_NE(other, 0u);
    EXPECT_NE(other, device);
    playEffectFromStart(device);
    playEffectFromStart(device);
#ifndef _WIN32
    // Device numbers are the mixer channel plus one, which keeps 0 free to mean failure: device 1
    // plays on channel 0. The second start must reuse that channel and leave the other device's
    // silent.
    EXPECT_EQ(Mix_Playing(static_cast<int>(device - 1)), 1);
    EXPECT_EQ(Mix_Playing(static_cast<int>(other - 1)), 0);
#endif
    closeEffectDevice(device);
    closeEffectDevice(device);  // twice does nothing
    // Playing a closed device must not bring its channel back to life.
    playEffectFromStart(device);
#ifndef _WIN32
    EXPECT_EQ(Mix_Playing(static_cast<int>(device - 1)), 0);
#endif
    closeEffectDevice(other);
}

TEST_F(Sound, MissingTrackStopsTheMusic) {
    playMusicLoop(wavetest::writeWave("platform_test_music.wav", 16000).c_str());
    uint32_t effect =
        openEffectDevice(wavetest::writeWave("platform_test_effect.wav", 4000).c_str());
    playEffectFromStart(effect);
#ifndef _WIN32
    EXPECT_EQ(Mix_PlayingMusic(), 1);  // the effect does not stop the music
#endif
    playMusicLoop("platform_test_missing.wav");
#ifndef _WIN32
    EXPECT_EQ(Mix_PlayingMusic(), 0);
#endif
    // No track at all is accepted too, here with the music already stopped.
    playMusicLoop(nullptr);
    closeEffectDevice(effect);
}

}  // namespace
