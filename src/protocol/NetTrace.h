#pragma once
// A trace of the game's messages for measuring their latency between two programs: with
// TALVRIN_NET_TRACE naming a file, every message sent and every message the receive table acts
// on adds a line "s|r CODE MICROSECONDS" of the steady clock, which two programs on one computer
// share. Without it nothing is written.
#include <cstdint>

void traceMessage(char direction, int32_t code);
// Every rival frame adds "d DRAWN START AFTER MICROSECONDS": the course x where the rival is
// drawn, and the replica's as the frame began and after its own step.
void traceRivalDrawn(int32_t drawnX, int32_t replicaStartX, int32_t replicaX);
// Every paint adds "p 1 MICROSECONDS" as it begins and "p 0 MICROSECONDS" as it ends: a message
// that comes meanwhile waits for its end, as the race takes messages between its frames.
void tracePaint(bool begins);
