#pragma once
#include <cstdint>

#include "race/RaceValues.h"

constexpr uint32_t WMSG_NETEVENT = 0x0400 + 1;
constexpr int FRAME_TIMER_ID = 1;
constexpr int FRAME_PERIOD_MS = 10;
// A race's next view is composed this long after its frame, about 2 ms before the next tick:
// composed at once, it has left the caches by the time the frame and the present read it.
constexpr int32_t COMPOSE_AHEAD_DELAY_US = FRAME_PERIOD_MS * 1000 - 2000;
constexpr int INTRO_FRAMES = 100;
