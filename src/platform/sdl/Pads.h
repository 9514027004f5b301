#pragma once
// Gamepads through SDL's game-controller API: any pad SDL knows is read as an Xbox-style pad.
#include <SDL.h>

#include <cstdint>
#include <functional>

namespace sdlbackend {

using PadPost = std::function<void(uint32_t message, uintptr_t button, intptr_t pad)>;

// Starts the game-controller subsystem, once, after a window's first picture, which need not
// wait for it; pads come and go as events from then on (those plugged in before come first).
void startPads();
// A controller event as WMSG_PAD_DOWN / WMSG_PAD_UP; false for any other event. A pad pulled
// out lets go of every button it held.
bool translatePadEvent(const SDL_Event& event, const PadPost& post);
// How many pads are open (for the backend's tests, and the wait: SDL reads pads as it gathers).
int openPads();

}  // namespace sdlbackend
