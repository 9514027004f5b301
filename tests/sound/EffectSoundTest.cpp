/*
 * Checks the crash sound and the music tracks against the sound files of the folder the tests run
 * in. The effect tests share the global effectSound and build objects of their own where the state
 * at opening matters; device() is 0 while nothing is open. The music tests look at track names,
 * the last name played and the number of starts, not at what is heard.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../screens/TempWorkDir.h"
#include "shell/Globals.h"
#include "sound/EffectSound.h"
#include "sound/MusicTracks.h"

namespace {

TEST(EffectSound, OpensTheCrashFileOfTheRunFolder) {
    ASSERT_TRUE(std::filesystem::exists(EFFECT_CRASH_PATH));
    // The program's opens after the window's first picture.
    effectSound.open();
    EXPECT_NE(effectSound.device(), 0u);
    EffectSound second;
    EXPECT_NE(second.device(), 0u);
    EffectSound later{EffectSound::Opening::Later};
    EXPECT_EQ(later.device(), 0u);
    later.open();
    EXPECT_NE(later.device(), 0u);
}

TEST(EffectSound, EveryIdentifierAnswersOne) {
    for (int id : {SOUND_CRASH, 0, 1, 899, 901, -900, 9000}) {
        EXPECT_EQ(effectSound.play(id), 1) << id;
    }
    // Crashes in quick succession restart the sound; nothing waits for it.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(effectSound.play(SOUND_CRASH), 1);
    }
}

TEST(EffectSound, MissingFileGivesNoDeviceAndSilentCrashes) {
    // Comes before the sound, whose constructor already tries to open the file.
    TempWorkDir empty;
    EffectSound silent;
    EXPECT_EQ(silent.device(), 0u);
    EXPECT_EQ(silent.play(SOUND_CRASH), 1);
    EXPECT_EQ(silent.play(5), 1);
}

TEST(MusicTracks, RaceTrackFollowsTheMap) {
    EXPECT_EQ(raceTrack(2), "./sound/BGSound/맵2.wav");
    EXPECT_EQ(raceTrack(3), "./sound/BGSound/맵3.wav");
    // The lowest int is written as a subtraction because 2147483648 does not fit in an int.
    EXPECT_EQ(raceTrack(-2147483647 - 1), "./sound/BGSound/맵-2147483648.wav");
}

TEST(MusicTracks, PlayTrackRecordsEveryStart) {
    // The count runs on across tests, so only the difference is compared; the repeated room track
    // counts again.
    const int before = trackStartCount();
    playTrack(TRACK_ROOM);
    EXPECT_EQ(lastTrackPlayed(), TRACK_ROOM);
    playTrack(TRACK_ROOM);
    playTrack(TRACK_TITLE);
    EXPECT_EQ(lastTrackPlayed(), TRACK_TITLE);
    EXPECT_EQ(trackStartCount(), before + 3);
}

TEST(MusicTracks, TrackFilesOfTheRunFolderExist) {
    for (const std::string& track :
         {std::string(TRACK_TITLE), std::string(TRACK_ROOM), raceTrack(2), raceTrack(3)}) {
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(track))) << track;
    }
}

TEST(MusicTracks, MissingTrackPlaysNothingAndGoesOn) {
    TempWorkDir empty;
    playTrack("./sound/BGSound/none.wav");
    EXPECT_EQ(lastTrackPlayed(), "./sound/BGSound/none.wav");
    playTrack(TRACK_TITLE);
}

}  // namespace
