#pragma once
#include <cstdint>

// Screen values are shared: a flyer's raceStatus answers 2 or 6, Race::checkEnd returns 2, 6 or 9,
// Race::showResult 7 or 8, and MenuScreen::onMouse returns screen values.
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

constexpr uint32_t WMSG_NETEVENT = 0x0400 + 1;
constexpr int FRAME_TIMER_ID = 1;
constexpr int FRAME_PERIOD_MS = 10;
constexpr int INTRO_FRAMES = 100;
