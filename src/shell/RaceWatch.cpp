/*
 * Plays a kept race in the main window in place of the room. startWatching picks and loads a
 * replay, starts the player and sets active; from then on watchMessage takes the paint, key and
 * mouse messages, and each paint moves the replay on. Network events that arrive meanwhile are
 * queued, and stopWatching hands them to mainWindowProc in their order once the watch ends. All of
 * this shares the one Watch object that watch() returns.
 */
#include "shell/RaceWatch.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "shell/Globals.h"
#include "shell/KeyNames.h"
#include "shell/ReplayPlayer.h"
#include "shell/ScreenState.h"
#include "sound/MusicTracks.h"

namespace {

constexpr uintptr_t VKEY_F = 'F';
constexpr int32_t OVERLAY_X = 560;
constexpr int32_t OVERLAY_Y = 6;
constexpr Colour OVERLAY_TEXT = rgb(255, 214, 90);
constexpr Colour OVERLAY_BOX = rgb(16, 18, 30);

// Apart from active, the fields may hold leftovers of the last watch while none is running;
// startWatching sets the flags anew.
struct Watch {
    bool active = false;
    bool paused = false;
    bool fast = false;
    std::string what;
    ReplayPlayer player;
    std::vector<std::pair<uintptr_t, intptr_t>> heldNetEvents;
};

Watch& watch() {
    // Built at the first call and never deleted. The main window can open while the globals are
    // still being constructed, so a plain global here might be used before it exists.
    static Watch* state = new Watch();
    return *state;
}

// The map of the newest kept race, read once per file.
int32_t mapOfKept(const std::string& path) {
    static std::string readPath;
    static int32_t readMap = -1;
    if (path != readPath) {
        Replay replay;
        std::string why;
        // Noted before the load, so a file that fails is remembered as -1 and not read again at
        // each click.
        readPath = path;
        readMap = loadReplay(path, replay, why) ? replay.journal.map : -1;
    }
    return readMap;
}

bool fileExists(const std::string& path) {
    std::string why;
    // Asks for more than a name on disk: checkFile has to report Read, with REPLAY_MOST_BYTES as
    // its limit. An empty path is false without a look at the disk.
    return !path.empty() && checkFile(path, REPLAY_MOST_BYTES, why) == FileRead::Read;
}

bool soloRoom() { return mainWindow.currentScreen == SCREEN_SOLO_ROOM; }

void stopWatching(WindowHandle window) {
    Watch& w = watch();
    if (!w.active) return;
    // Cleared before the queued events are sent, or watchMessage would take them and queue them
    // again.
    w.active = false;
    w.player.finish();
    menuScreen.forgetShownFrame();
    invalidateWindow(window);
    // What the peer sent meanwhile is taken in now, in its order.
    std::vector<std::pair<uintptr_t, intptr_t>> held;
    // The swap empties the queue for the next watch and lets the loop walk a list that handling an
    // event cannot change.
    held.swap(w.heldNetEvents);
    for (const auto& event : held) mainWindowProc(window, WMSG_NETEVENT, event.first, event.second);
}

void drawOverlay(Surface& surface) {
    const Watch& w = watch();
    std::string line = w.what + (w.paused ? "  PAUSED" : (w.fast ? "  2X" : ""));
    line += "   P PAUSE  F 2X  ESC BACK";
    drawText(surface, OVERLAY_X, OVERLAY_Y, line.c_str(), OVERLAY_TEXT, true, OVERLAY_BOX);
}

void paintWatch(WindowHandle window) {
    Watch& w = watch();
    Surface& paintSurface = beginPaint(window);
    bool ended = false;
    if (!w.paused) {
        // At double speed two steps run in one paint. The loop stops as soon as step returns
        // false, so a replay that ends on the first step is not stepped again.
        for (int i = 0; i < (w.fast ? 2 : 1) && !ended; ++i) ended = !w.player.step(paintSurface);
        if (!ended) race.composeAhead(COMPOSE_AHEAD_DELAY_US);
    }
    // Drawn after the step, so that the race's picture does not cover it.
    drawOverlay(paintSurface);
    mainWindow.sound.drawNotice(paintSurface);
    endPaint(window);
    // Waits until endPaint, because stopWatching sends messages to the window procedure and these
    // should not run inside an open paint.
    if (ended) stopWatching(window);
}

}  // namespace

bool watchingRace() { return watch().active; }

std::string raceToWatchPath(bool solo, int32_t map) {
    const ReplayShelf shelf{race.ghost.replayFolder()};
    const std::string newest = shelf.newest();
    // In the solo room the newest race wins only if it was flown on the chosen map. With map 3
    // chosen and a newest race on map 5, the best run of map 3 is taken if its file can be read,
    // and otherwise the race on map 5. In the network rooms the newest race is taken whatever its
    // map.
    if (!solo || (!newest.empty() && mapOfKept(newest) == map)) return newest;
    const std::string best = shelf.bestPath(map);
    return fileExists(best) ? best : newest;
}

void refreshRaceToWatch() {
    const bool solo = soloRoom();
    // Asks the same function as startWatching, so the button is offered only when there is a path
    // to play.
    menuScreen.raceToWatch = !raceToWatchPath(solo, menuScreen.chosenMap()).empty();
}

void startWatching(WindowHandle window) {
    Watch& w = watch();
    if (w.active) return;
    const bool solo = soloRoom();
    const std::string path = raceToWatchPath(solo, menuScreen.chosenMap());
    if (path.empty()) return;
    std::string why;
    Replay replay;
    if (!loadReplay(path, replay, why)) {
        setReplayAside(path);
        menuScreen.replayNote = "REPLAY DAMAGED, SET ASIDE";
        std::fprintf(stderr, "talvrin: replay %s set aside: %s\n", path.c_str(), why.c_str());
        // With the damaged file set aside, the button must go by what is left on the shelf.
        refreshRaceToWatch();
        return;
    }
    w.player.comparePictures = false;
    // A replay the player refuses stays on the shelf, unlike one that cannot be loaded; only the
    // note tells the player why nothing starts.
    if (!w.player.start(replay, why)) {
        menuScreen.replayNote = "REPLAY OF OTHER GAME FILES";
        std::fprintf(stderr, "talvrin: replay %s not played: %s\n", path.c_str(), why.c_str());
        return;
    }
    menuScreen.replayNote.clear();
    // The course's track, as the race started it; the room's comes back with the room.
    playTrack(raceTrack(replay.journal.map).c_str());
    mainWindow.lobbyMusicOn = false;
    w.what = path == ReplayShelf{race.ghost.replayFolder()}.bestPath(menuScreen.chosenMap()) && solo
                 ? "BEST RUN"
                 : "LAST RACE";
    // Set only after every step that can fail, so the room keeps its messages when a start is
    // refused.
    w.active = true;
    w.paused = false;
    w.fast = false;
    menuScreen.watchLit = false;
    invalidateWindow(window);
}

bool watchMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Watch& w = watch();
    if (!w.active) return false;
    switch (message) {
        case WMSG_PAINT:
            paintWatch(window);
            return true;
        case WMSG_KEYDOWN:
            // Taken without effect: a held P would otherwise flip the pause on and off with each
            // repeat.
            if ((lParam & KEY_WAS_DOWN) != 0 && (wParam == VKEY_SPACE || wParam == VKEY_P ||
                                                 wParam == VKEY_F || wParam == VKEY_ESCAPE)) {
                return true;
            }
            if (wParam == VKEY_SPACE || wParam == VKEY_P) {
                w.paused = !w.paused;
            } else if (wParam == VKEY_F) {
                w.fast = !w.fast;
            } else if (wParam == VKEY_ESCAPE) {
                stopWatching(window);
            } else if (wParam == VKEY_F1) {
                // The help page waits for the room.
            } else {
                return false;  // the sound's keys
            }
            return true;
        case WMSG_KEYUP:
        case WMSG_CHAR:
        case WMSG_MOUSEMOVE:
        case WMSG_LBUTTONDOWN:
        case WMSG_LBUTTONUP:
        case WMSG_RBUTTONDOWN:
            // Swallowed, so that the room behind the replay does not react to them.
            return true;
        case WMSG_NETEVENT:
            w.heldNetEvents.emplace_back(wParam, lParam);
            return true;
        default:
            return false;
    }
}
