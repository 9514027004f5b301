// Every file the game loads is in the run folder, readable by the game's own loader, at the
// size its drawing code takes for granted; the generator writes the same bytes every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "AssetTestSupport.h"

using namespace assets;
namespace fs = std::filesystem;

namespace {

struct PictureSize {
    std::string name;
    int width, height;
};

std::vector<PictureSize> everyPicture() {
    std::vector<PictureSize> all{
        {"back.bmp", 1000, 600},        {"intro0.bmp", 500, 200},      {"intro1.bmp", 100, 100},
        {"intro2.bmp", 558, 127},       {"menu.bmp", 1000, 600},       {"menu2.bmp", 1000, 116},
        {"w1.bmp", 638, 300},           {"w2.bmp", 638, 300},          {"w3.bmp", 638, 300},
        {"멀티대기실1.bmp", 1000, 600}, {"멀티대기실2.bmp", 330, 600}, {"SELECT.bmp", 1000, 600},
        {"mouseup.bmp", 140, 327},      {"mouseclik.bmp", 140, 140},   {"SELECT2.bmp", 219, 100},
        {"SELECT3.bmp", 158, 70},       {"RoodReady.bmp", 59, 20},     {"life.bmp", 20, 20},
        {"충돌.bmp", 60, 60},           {"폭발.bmp", 864, 96},         {"num.bmp", 640, 64},
        {"num2.bmp", 75, 50},           {"item.bmp", 50, 50},          {"field2.bmp", 1000, 600},
        {"field3.bmp", 1000, 600},      {"맵칩2.bmp", 640, 192},       {"맵칩3.bmp", 640, 192},
        {"WinLose.bmp", 2000, 600},
    };
    for (int c = 0; c < 3; ++c) {
        for (int f = 0; f <= 4; ++f)
            all.push_back(
                {"g_4121_img3_frame_0" + std::to_string(c) + std::to_string(f) + ".bmp", 90, 70});
        for (int f = 0; f <= 6; ++f)
            all.push_back(
                {"g_4121_img4_frame_0" + std::to_string(c) + std::to_string(f) + ".bmp", 90, 70});
        for (int n = 1; n <= 5; ++n)
            all.push_back({"rotate" + std::to_string(c) + std::to_string(n) + ".bmp", 90, 70});
    }
    for (int k = 0; k < 5; ++k) {
        all.push_back({"titem" + std::to_string(k) + ".bmp", 40, 40});
        all.push_back({"itemis" + std::to_string(k + 1) + ".bmp", 50, 50});
    }
    return all;
}

TEST(AssetFiles, EveryPictureLoadsAtItsSize) {
    for (const auto& p : everyPicture()) {
        SCOPED_TRACE(p.name);
        const Surface& s = picture(p.name);
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.width, p.width);
        EXPECT_EQ(s.height, p.height);
    }
}

TEST(AssetFiles, PicturesAre24BitBottomUpBitmaps) {
    for (const auto& p : everyPicture()) {
        SCOPED_TRACE(p.name);
        auto b = readBytes("./image/" + p.name);
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b, 2), b.size());
        EXPECT_EQ(le32(b, 14), 40u);
        EXPECT_EQ(static_cast<int32_t>(le32(b, 22)), p.height);  // positive: rows bottom-up
        EXPECT_EQ(le16(b, 28), 24);
        EXPECT_EQ(le32(b, 30), 0u);
        uint32_t row = (static_cast<uint32_t>(p.width) * 3 + 3) & ~3u;
        EXPECT_EQ(b.size(), 54u + row * static_cast<uint32_t>(p.height));
    }
}

TEST(AssetFiles, MusicLoopsAreLongAndSmall) {
    for (std::string name : {"OPen.wav", "대기실.wav", "맵2.wav", "맵3.wav"}) {
        SCOPED_TRACE(name);
        std::string path = "./sound/BGSound/" + name;
        Wav w = readWav(path);
        ASSERT_TRUE(w.valid);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.sampleRate, 22050);
        EXPECT_TRUE(w.channels == 1 || w.channels == 2);
        EXPECT_GE(w.seconds(), 10.0);
        EXPECT_LT(fs::file_size(fs::u8path(path)), 2u * 1024 * 1024);
    }
}

TEST(AssetFiles, MusicLoopsWithoutAClick) {
    // played in a loop, the step from the last sample to the first is one like any other
    for (std::string name : {"OPen.wav", "대기실.wav", "맵2.wav", "맵3.wav"}) {
        SCOPED_TRACE(name);
        Wav w = readWav("./sound/BGSound/" + name);
        ASSERT_TRUE(w.valid);
        ASSERT_GT(w.samples.size(), 1000u);
        const int ch = w.channels;
        size_t frames = w.samples.size() / ch;
        for (int c = 0; c < ch; ++c) {
            std::vector<int> steps;
            for (size_t i = 1; i < frames; ++i)
                steps.push_back(std::abs(w.samples[i * ch + c] - w.samples[(i - 1) * ch + c]));
            std::sort(steps.begin(), steps.end());
            int typical = steps[steps.size() * 99 / 100];
            int seam = std::abs(w.samples[c] - w.samples[(frames - 1) * ch + c]);
            EXPECT_LE(seam, typical);
        }
        // music, not silence or a flat tone: the level moves with the beat
        double loudest = 0, quietest = 1e18;
        size_t block = static_cast<size_t>(w.sampleRate) / 20 * ch;
        for (size_t at = 0; at + block <= w.samples.size(); at += block) {
            double energy = 0;
            for (size_t i = at; i < at + block; ++i) energy += double(w.samples[i]) * w.samples[i];
            loudest = std::max(loudest, energy);
            quietest = std::min(quietest, energy);
        }
        EXPECT_GT(loudest, 2 * quietest);
        EXPECT_GT(loudest / block, 1000.0 * 1000.0);
    }
}

TEST(AssetFiles, CrashSoundIsShort) {
    Wav w = readWav("./Sound/GameSound/01_Effect.wav");
    ASSERT_TRUE(w.valid);
    EXPECT_EQ(w.bits, 16);
    EXPECT_GT(w.seconds(), 0.2);
    EXPECT_LT(w.seconds(), 1.0);
}

int peakOf(const Wav& w) {
    int peak = 0;
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// A crash plays over whatever music plays, and the mixer adds the two: whatever their
// alignment, the sum of both peaks stays below full scale, with a margin for the resampler.
// Neither is levelled down to a whisper.
TEST(AssetFiles, CrashOverAnyMusicHasHeadroom) {
    Wav effect = readWav("./Sound/GameSound/01_Effect.wav");
    ASSERT_TRUE(effect.valid);
    const int effectPeak = peakOf(effect);
    EXPECT_GT(effectPeak, 32767 / 4);
    for (std::string name : {"OPen.wav", "대기실.wav", "맵2.wav", "맵3.wav"}) {
        SCOPED_TRACE(name);
        Wav music = readWav("./sound/BGSound/" + name);
        ASSERT_TRUE(music.valid);
        const int musicPeak = peakOf(music);
        EXPECT_GT(musicPeak, 32767 / 4);
        EXPECT_LE(musicPeak + effectPeak, 32767 * 9 / 10);
    }
}

TEST(AssetFiles, SettingsPointAtThisComputer) {
    auto b = readBytes("./Config.ini");
    std::string text(b.begin(), b.end());
    EXPECT_NE(text.find("[Server]"), std::string::npos);
    EXPECT_NE(text.find("IP=127.0.0.1\n"), std::string::npos);
    EXPECT_NE(text.find("Port=7777\n"), std::string::npos);
    EXPECT_LT(text.find("[Server]"), text.find("IP="));
}

// The generator sits beside the run folder in the build tree, and writes the icon there too.
fs::path buildFolder() {
    const char* run = std::getenv("TALVRIN_RUN_DIR");
    return (run ? fs::path(run) : fs::current_path()).parent_path();
}

std::string generatorPath() {
    return (buildFolder() / "tools" / "assets" / "talvrin_assetgen").string();
}

TEST(AssetFiles, IconIsA32By32PaletteIcon) {
    fs::path icon = buildFolder() / "talvrin.ico";
    // a cross build takes its run folder from a native build and has no icon of its own here
    if (!fs::exists(icon) && !fs::exists(generatorPath())) GTEST_SKIP() << "no native build here";
    auto b = readBytes(icon.string());
    ASSERT_GE(b.size(), 22u + 40u + 1024u + 1024u + 128u);
    EXPECT_EQ(le16(b, 0), 0);
    EXPECT_EQ(le16(b, 2), 1);  // icon
    EXPECT_EQ(le16(b, 4), 1);  // one image
    EXPECT_EQ(b[6], 32);
    EXPECT_EQ(b[7], 32);
    EXPECT_EQ(le16(b, 12), 8);  // bits per pixel
    uint32_t offset = le32(b, 18);
    EXPECT_EQ(le32(b, 14) + offset, b.size());
    EXPECT_EQ(le32(b, offset), 40u);
    EXPECT_EQ(static_cast<int32_t>(le32(b, offset + 8)), 64);  // colours and mask
    EXPECT_EQ(le16(b, offset + 14), 8);
    // the picture is not blank: several palette entries are in use
    std::vector<bool> used(256);
    for (size_t i = offset + 40 + 1024; i < offset + 40 + 1024 + 1024; ++i) used[b[i]] = true;
    int distinct = 0;
    for (bool u : used) distinct += u;
    EXPECT_GT(distinct, 16);
}

std::map<std::string, std::vector<uint8_t>> filesUnder(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        files[fs::relative(e.path(), root).u8string()] = readBytes(e.path().string());
    }
    return files;
}

TEST(AssetFiles, GeneratorWritesTheSameBytesEveryTime) {
    std::string gen = generatorPath();
    if (!fs::exists(gen)) GTEST_SKIP() << "no generator at " << gen;
    fs::path tmp = fs::temp_directory_path() /
                   ("talvrin-assets-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(tmp);
    for (const char* run : {"a", "b"}) {
        std::string cmd = "\"" + gen + "\" \"" + (tmp / run).string() + "\" \"" +
                          (tmp / run / "icon.ico").string() + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    auto a = filesUnder(tmp / "a"), b = filesUnder(tmp / "b");
    fs::remove_all(tmp);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_GT(a.size(), 90u);
    for (auto& [name, bytes] : a) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(b.count(name));
        EXPECT_TRUE(bytes == b[name]);
        // and the run folder holds what the generator writes now
        if (name != "icon.ico") {
            EXPECT_TRUE(readBytes("./" + name) == bytes);
        }
    }
}

}  // namespace
