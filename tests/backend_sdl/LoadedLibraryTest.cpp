// The mixer, SDL_ttf and fontconfig are loaded when a sound or a text first needs them. Without
// one of them the program goes on silent, or without texts, says so in one line, and the window
// still paints; the usual libraries bring sound and texts back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "WaveFile.h"
#include "platform/Audio.h"
#include "platform/Text.h"
#include "platform/sdl/Backend.h"

namespace {

using namespace platformtest;

size_t linesWith(const std::string& text, const std::string& word) {
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

// A library that is not there, and one that is there without the functions asked for.
struct Missing {
    const char* what;
    const char* mixer;
    const char* ttf;
    const char* fontconfig;
};
const Missing MISSING[] = {
    {"no such file", "libtalvrin-no-such-mixer.so.0", "libtalvrin-no-such-ttf.so.0", nullptr},
    {"not the library", "libSDL2-2.0.so.0", "libSDL2-2.0.so.0", nullptr},
    {"fontconfig missing", nullptr, nullptr, "libtalvrin-no-such-fontconfig.so.1"},
};

class LoadedLibraries : public WindowFixture, public ::testing::WithParamInterface<Missing> {
protected:
    void TearDown() override {
        sdlbackend::loadSoundFrom(nullptr);
        sdlbackend::loadTextFrom(nullptr, nullptr);
        std::remove("loaded_library_test.wav");
        WindowFixture::TearDown();
    }
};

TEST_P(LoadedLibraries, WithoutOneTheProgramGoesOnAndSaysSoOnce) {
    const Missing& m = GetParam();
    const std::string wave = wavetest::writeWave("loaded_library_test.wav", 2000);
    if (m.mixer != nullptr) sdlbackend::loadSoundFrom(m.mixer);
    sdlbackend::loadTextFrom(m.ttf, m.fontconfig);
    Surface s;
    s.create(80, 30, rgb(1, 2, 3));
    const Pixels before = s.pixels;

    ::testing::internal::CaptureStderr();
    const uint32_t device = openEffectDevice(wave.c_str());
    playEffectFromStart(device);
    playMusicLoop(wave.c_str());
    setOutputVolume(64);
    const int width = textWidth("Me");
    drawText(s, 2, 2, "Me", rgb(255, 255, 255), true, rgb(0, 0, 0));
    const uint32_t again = openEffectDevice(wave.c_str());
    const int widthAgain = textWidth("You");
    const std::string said = ::testing::internal::GetCapturedStderr();

    if (m.mixer != nullptr) {
        EXPECT_EQ(device, 0u);
        EXPECT_EQ(again, 0u);
        EXPECT_EQ(linesWith(said, "Talvrin: no sound"), 1u) << said;
        EXPECT_NE(said.find(m.mixer), std::string::npos) << said;
    } else {
        EXPECT_NE(device, 0u) << said;
    }
    EXPECT_EQ(width, 0);
    EXPECT_EQ(widthAgain, 0);
    EXPECT_EQ(s.pixels, before) << "a text was drawn without its libraries";
    EXPECT_EQ(linesWith(said, "Talvrin: no texts"), 1u) << said;
    playMusicLoop(nullptr);
    closeEffectDevice(device);

    // The window goes on painting.
    invalidateWindow(window);
    const size_t paints = countOf(WMSG_PAINT);
    EXPECT_TRUE(pumpUntil([paints] { return countOf(WMSG_PAINT) > paints; }));

    // The usual libraries bring both back, as a program that has them starts.
    sdlbackend::loadSoundFrom(nullptr);
    sdlbackend::loadTextFrom(nullptr, nullptr);
    const uint32_t back = openEffectDevice(wave.c_str());
    EXPECT_NE(back, 0u);
    closeEffectDevice(back);
    EXPECT_GT(textWidth("Me"), 0);
    drawText(s, 2, 2, "Me", rgb(255, 255, 255), true, rgb(0, 0, 0));
    EXPECT_NE(s.pixels, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadedLibraries, ::testing::ValuesIn(MISSING),
                         [](const ::testing::TestParamInfo<Missing>& info) {
                             std::string name = info.param.what;
                             for (char& c : name) c = c == ' ' ? '_' : c;
                             return name;
                         });

// After the first picture the font is looked for on a thread of its own; the first text takes
// what it found, which is the font a search at that moment finds.
class FontAhead : public WindowFixture {
protected:
    void TearDown() override {
        sdlbackend::loadTextFrom(nullptr, nullptr);
        WindowFixture::TearDown();
    }
    // The text drawn with the font the program finds next.
    Surface drawn(int& width) {
        Surface s;
        s.create(160, 24, rgb(0, 0, 0));
        width = textWidth("Me \xed\x95\x9c\xea\xb8\x80");
        drawText(s, 1, 1, "Me \xed\x95\x9c\xea\xb8\x80", rgb(255, 255, 255), false, 0);
        return s;
    }
};

TEST_F(FontAhead, IsTheFontASearchFinds) {
    invalidateWindow(window);
    ASSERT_TRUE(pumpUntil([] { return countOf(WMSG_PAINT) > 0; }));
    sdlbackend::loadTextFrom(nullptr, nullptr);
    int aheadWidth = 0;
    const Surface ahead = drawn(aheadWidth);
    // The same library under its development name: the program searches itself.
    sdlbackend::loadTextFrom(nullptr, "libfontconfig.so");
    int searchedWidth = 0;
    const Surface searched = drawn(searchedWidth);
    ASSERT_GT(searchedWidth, 0) << "no font found by a search";
    EXPECT_EQ(aheadWidth, searchedWidth);
    EXPECT_EQ(ahead.pixels, searched.pixels);
}

}  // namespace
