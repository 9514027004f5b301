/*
 * Times the waits around a race without blocking: each paint asks whether a wait is over, and the
 * answer comes from times kept in mainWindow. The start gate either runs out or is left for the
 * room. After the race, paintResult() waits for a decision, shows it and hands over to
 * holdPicture(), and pictureHeld() moves the screen on when the time is up.
 */
#include "shell/TimedScreens.h"

#include <chrono>
#include <cstdio>

#include "platform/Text.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace {

constexpr int GATE_LEFT = 330, GATE_TOP = 250, GATE_RIGHT = 670, GATE_BOTTOM = 330;
constexpr Colour GATE_EDGE = rgb(255, 255, 255);
constexpr Colour GATE_FILL = rgb(20, 24, 44);
constexpr Colour GATE_TEXT = rgb(255, 220, 120);
constexpr Colour GATE_HINT_TEXT = rgb(200, 200, 210);

int64_t now() { return mainWindow.clock(); }

}  // namespace

int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void openStartGate() {
    // -1 marks a time not taken yet, as 0 could be a real clock reading.
    mainWindow.gateOpenedAt = -1;
    mainWindow.resultSince = -1;
}

// The wait counts from the gate's first paint.
bool startGateOverdue() {
    if (mainWindow.gateOpenedAt < 0) mainWindow.gateOpenedAt = now();
    // A first paint at 5000 makes the gate overdue from 15000 on.
    return now() - mainWindow.gateOpenedAt >= START_GATE_LIMIT_MS;
}

// Drawn whole every frame at the same place, so the picture under it stays as it was.
void drawStartGate(Surface& paintSurface) {
    drawRectangle(paintSurface, GATE_LEFT, GATE_TOP, GATE_RIGHT, GATE_BOTTOM, GATE_EDGE, 2,
                  GATE_FILL);
    drawText(paintSurface, GATE_LEFT + 60, GATE_TOP + 18, START_GATE_TEXT, GATE_TEXT, false, 0);
    drawText(paintSurface, GATE_LEFT + 80, GATE_TOP + 48, START_GATE_HINT, GATE_HINT_TEXT, false,
             0);
}

void leaveStartGate(bool timedOut) {
    mainWindow.currentScreen = race.leaveStartGate();
    if (timedOut) menuScreen.meetingNote = START_GATE_TIMED_OUT;
    std::fprintf(stderr, "talvrin: the race was not started: %s\n",
                 timedOut ? "no start from the other player" : "left with Escape");
}

void holdPicture(int32_t ms, bool endsRace, int32_t next) {
    mainWindow.hold = PictureHold{true, endsRace, now() + ms, next};
}

bool pictureHeld() {
    PictureHold& hold = mainWindow.hold;
    if (!hold.active) return false;
    if (now() < hold.until) return true;
    // Cleared before the screen moves on, so the race's end runs once and later paints find no
    // hold.
    hold.active = false;
    mainWindow.currentScreen = hold.endsRace ? race.endTwoPlayerRace() : hold.next;
    return false;
}

void noteRaceEnd() {
    if (mainWindow.resultSince < 0) mainWindow.resultSince = now();
}

void paintResult(Surface& paintSurface) {
    noteRaceEnd();
    const bool waitOver = now() - mainWindow.resultSince >= GUEST_GOAL_WAIT_MS;
    const RaceOutcome outcome = race.decideResult(waitOver);
    if (outcome == RaceOutcome::Pending) return;  // the last race frame stays meanwhile
    race.showResult(paintSurface, outcome);
    // Forgotten once decided, so the next race's end takes a fresh time.
    mainWindow.resultSince = -1;
    if (race.resultPauseMs <= 0) {
        mainWindow.currentScreen = race.endTwoPlayerRace();
        return;
    }
    // As endsRace is true, the screen that follows comes from endTwoPlayerRace(), not from the
    // last argument.
    holdPicture(race.resultPauseMs, true, SCREEN_RESULT);
}
