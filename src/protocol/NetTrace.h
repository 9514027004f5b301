#pragma once
// A trace of the game's messages for measuring their latency between two programs: with
// TALVRIN_NET_TRACE naming a file, every message sent and every message the receive table acts
// on adds a line "s|r CODE MICROSECONDS" of the steady clock, which two programs on one computer
// share. Without it nothing is written.
#include <cstdint>

void traceMessage(char direction, int32_t code);
