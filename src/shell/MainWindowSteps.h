#pragma once
// What the main window's files share: the screen changes and the paint, called by the procedure.
#include <cstdint>

#include "platform/Window.h"

namespace mainwindow {

bool introPlaying();
bool isMenuScreen(int32_t screen);
bool soloRacing();
// The race waits while paused or under the help page; it takes no input that would move it.
bool raceHeld();
// One step of what is read after the first picture, if any is left.
void loadStartupStep();

// MainWindowScreens.cpp
// The buffers need the paint's surface, so they are built by the next paint.
void startRaceFromRoom(bool solo);
void pauseRace();
void resumeRace();
// Leaving a paused race ends it as a race whose flyer is out ends: back to the solo room.
void leaveRace();
// A host whose guest left during the race is still hosting: it goes back to its own room, where
// the next guest shows and Start waits for that guest to be ready, not to the solo room, whose
// Start would race against a guest that joined unseen and wait at the start gate for ever.
int32_t screenAfterRaceFrame(int32_t next);
// Leaving the network menu for a room or the title ends the search.
void leaveNetMenu(WindowHandle window, int32_t next);
// Not gated by the intro: a click while it plays acts on the title behind it.
void onLeftButtonDown(WindowHandle window, int32_t x, int32_t y);
void onScreenClick(WindowHandle window, int32_t x, int32_t y);

// MainWindowPaint.cpp
void onPaint(WindowHandle window);

}  // namespace mainwindow
