#pragma once
// The waits around a race that keep the message loop going: the start gate of a two-player race
// until the peer's start comes, and the pictures that stay up for a set time after a race (the
// result, the solo end line). The window answers its close button and the sockets are read all
// the while.
#include <cstdint>

#include "platform/Surface.h"

constexpr int64_t START_GATE_LIMIT_MS = 10000;
constexpr const char* START_GATE_TEXT = "Waiting for the other player";
constexpr const char* START_GATE_HINT = "Escape: back to the room";
constexpr const char* START_GATE_TIMED_OUT = "The other player did not start the race";

// A picture held on the window until a time, then the screen that follows.
struct PictureHold {
    bool active = false;
    // Ends with the two-player race's own end (resources, ready marks, room), else with `next`.
    bool endsRace = false;
    int64_t until = 0;
    int32_t next = 0;
};

// The steady clock in milliseconds, the shell's default clock.
int64_t steadyMilliseconds();

// At the start of a two-player race.
void openStartGate();
// A paint at the start gate: true once the peer has not started for too long.
bool startGateOverdue();
// Over the last picture, while the race waits for the peer's start.
void drawStartGate(Surface& paintSurface);
// Back to the room without a race: Escape, or no start from the peer in time.
void leaveStartGate(bool timedOut);

void holdPicture(int32_t ms, bool endsRace, int32_t next);
// A paint while a picture is held: true while it stays, after which the screen has moved on.
bool pictureHeld();
// The race frame that ended a two-player race: a guest's wait for the host's goal counts from it.
void noteRaceEnd();
// The paint of the result screen: decided, the picture is shown and held.
void paintResult(Surface& paintSurface);
