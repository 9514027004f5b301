#pragma once
// The rooms' Watch: a kept race played on the window at the frame clock's pace, with pause
// (Space or P), double speed (F) and Escape back to the room. The room stays the screen; while
// a race is watched the window's input goes here, and the peer's socket events wait until it
// ends, so the race it plays and the room's rival never mix and nothing is sent.
#include <cstdint>
#include <string>

#include "platform/Window.h"

bool watchingRace();
// What the Watch button of the current room would play, for the button's look; after a race
// is kept, a room is entered or its course changes.
void refreshRaceToWatch();
// A press on Watch: plays the last race or, in the solo room, the course's best run when the
// last race was flown elsewhere. A damaged file is set aside with a word in the room.
void startWatching(WindowHandle window);
// The window's messages while a race is watched; false for those the procedure handles as
// always.
bool watchMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The race to watch in a room: solo picks by course.
std::string raceToWatchPath(bool solo, int32_t map);
