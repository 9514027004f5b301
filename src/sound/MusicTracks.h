#pragma once
#include <string>

constexpr const char* TRACK_TITLE = "./sound/BGSound/OPen.wav";
constexpr const char* TRACK_ROOM = "./sound/BGSound/대기실.wav";
constexpr const char* TRACK_RACE_PATTERN = "./sound/BGSound/맵%d.wav";
constexpr const char* EFFECT_CRASH_PATH = "./Sound/GameSound/01_Effect.wav";

std::string raceTrack(int mapNumber);
void playTrack(const char* path);
