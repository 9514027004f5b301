#pragma once
#include <string>

constexpr const char* TRACK_TITLE = "./sound/BGSound/OPen.wav";
constexpr const char* TRACK_ROOM = "./sound/BGSound/대기실.wav";
constexpr const char* TRACK_RACE_PATTERN = "./sound/BGSound/맵%d.wav";
constexpr const char* EFFECT_CRASH_PATH = "./Sound/GameSound/01_Effect.wav";

// The race track follows the course map: map 2 plays "맵2.wav".
std::string raceTrack(int mapNumber);
// Starts the track looping at once, replacing whatever plays.
void playTrack(const char* path);

// Every track goes through playTrack, so these tell which one started last and how many starts
// there have been: the shell starts a track only when the screen wants a different one.
const std::string& lastTrackPlayed();
int trackStartCount();
