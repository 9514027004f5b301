#pragma once
#include <cstdint>

#include "race/RaceValues.h"

constexpr uint32_t WMSG_NETEVENT = 0x0400 + 1;
constexpr int FRAME_TIMER_ID = 1;
constexpr int FRAME_PERIOD_MS = 10;
constexpr int INTRO_FRAMES = 100;
