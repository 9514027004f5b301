#pragma once
// A trace of the game's messages for measuring their latency between two programs: with
// TALVRIN_NET_TRACE naming a file, every message sent and every message the receive table acts
// on adds a line "s|r CODE MICROSECONDS" of the steady clock, which two programs on one computer
// share. Without it nothing is written.
#include <cstdint>

void traceMessage(char direction, int32_t code);
// Every rival frame adds "d DRAWN REPLICA MICROSECONDS": the course x where the rival is drawn
// and the replica's own.
void traceRivalDrawn(int32_t drawnX, int32_t replicaX);
