#pragma once
// The numbers the race answers with and asks for, which the shell, the screens and the sound share
// with it: the screen values of a flyer's raceStatus, Race::checkEnd and Race::showResult, the
// roles and network modes, and the effect sound the race plays through its door.
#include <cstdint>

constexpr int32_t SCREEN_TITLE = 1;
constexpr int32_t SCREEN_RACE = 2;
constexpr int32_t SCREEN_NET_MENU = 3;
constexpr int32_t SCREEN_EXIT = 4;
constexpr int32_t SCREEN_SOLO_ROOM = 6;
constexpr int32_t SCREEN_HOST_ROOM = 7;
constexpr int32_t SCREEN_GUEST_ROOM = 8;
constexpr int32_t SCREEN_RESULT = 9;

constexpr int32_t ROLE_NONE = 0;
constexpr int32_t ROLE_HOST = 1;
constexpr int32_t ROLE_GUEST = 2;

// The race keeps its own network mode numbers.
constexpr int32_t NET_MODE_HOST = 1;
constexpr int32_t NET_MODE_GUEST = 4;

constexpr int SOUND_CRASH = 900;
