// The mixed output as the sound card would get it: SDL's disk audio driver writes every buffer
// it plays to a file (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE, set by this group's test), here
// 16-bit stereo at 22050 Hz, the sound files' own rate. A crash over each race track must not
// clip a single sample.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Audio.h"
#include "shell/Globals.h"
#include "sound/EffectSound.h"
#include "sound/MusicTracks.h"

namespace {

constexpr int FRAME_BYTES = 4;  // two 16-bit channels
constexpr int RATE = 22050;

// Bytes the driver has written so far: its clock.
uintmax_t written(const std::string& file) {
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size - size % FRAME_BYTES;
}

void waitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Segment {
    uintmax_t from, to;  // bytes
};

struct Level {
    int clipped = 0;
    double rms = 0;
};

Level levelOf(const std::vector<int16_t>& samples, Segment s) {
    Level level;
    double energy = 0;
    size_t count = 0;
    for (size_t i = s.from / 2; i < s.to / 2 && i < samples.size(); ++i, ++count) {
        if (samples[i] >= 32767 || samples[i] <= -32767) ++level.clipped;
        energy += double(samples[i]) * samples[i];
    }
    level.rms = count ? std::sqrt(energy / count) : 0;
    return level;
}

TEST(MixedOutput, CrashOverRaceMusicNeverClips) {
    const char* file = std::getenv("SDL_DISKAUDIOFILE");
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(file != nullptr && driver != nullptr && std::string(driver) == "disk")
        << "run through ctest, which records the output with the disk driver";
    ASSERT_NE(effectSound.device(), 0u) << "the effect did not open on the disk driver";
    waitMs(200);
    ASSERT_GT(written(file), 0u) << "the disk driver writes nothing";

    struct Recorded {
        int map;
        Segment music, crash;
    };
    std::vector<Recorded> recorded;
    for (int map : {2, 3}) {
        Recorded r{map, {}, {}};
        playTrack(raceTrack(map).c_str());
        waitMs(300);  // past the first buffers of the new track
        r.music.from = written(file);
        waitMs(800);
        r.music.to = r.crash.from = written(file);
        effectSound.play(SOUND_CRASH);
        waitMs(300);
        effectSound.play(SOUND_CRASH);  // a crash that restarts the sound before it ends
        waitMs(900);
        r.crash.to = written(file);
        recorded.push_back(r);
    }
    playMusicLoop(nullptr);
    waitMs(100);

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    }
    for (const Recorded& r : recorded) {
        SCOPED_TRACE("map " + std::to_string(r.map));
        ASSERT_GT(r.crash.to - r.crash.from, uintmax_t(RATE * FRAME_BYTES));  // over a second
        const Level music = levelOf(samples, r.music);
        const Level crash = levelOf(samples, {r.crash.from, r.crash.from + RATE * FRAME_BYTES / 3});
        const Level afterCrash = levelOf(samples, r.crash);
        // Both were heard: the music plays, and the crash is louder than the music alone.
        EXPECT_GT(music.rms, 500.0);
        EXPECT_GT(crash.rms, music.rms * 1.2);
        EXPECT_EQ(music.clipped, 0);
        EXPECT_EQ(afterCrash.clipped, 0);
        std::printf("map %d: music rms %.0f, crash rms %.0f, clipped samples %d\n", r.map,
                    music.rms, crash.rms, afterCrash.clipped);
    }
}

}  // namespace
