#pragma once
// A trace of the race's frames for measuring them in the running game: with TALVRIN_FRAME_TRACE
// naming a file, every race frame adds a line "FRAME MICROSECONDS", the time the race's frame
// took on the steady clock (bench/measure_race_frames.sh reads it). Without it nothing is
// measured or written.
#include <cstdint>

bool frameTraceOn();
// Microseconds of the steady clock, for the start of a frame.
int64_t frameTraceClock();
void traceFrame(int32_t frameNo, int64_t startedUs);
