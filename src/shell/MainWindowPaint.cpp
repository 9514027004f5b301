#include <string>
#include <vector>

#include "net/NetPeer.h"
#include "protocol/NetTrace.h"
#include "race/FrameTrace.h"
#include "shell/Globals.h"
#include "shell/PlayerInput.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowSteps.h"
#include "shell/ReplayPlayer.h"
#include "shell/ScreenState.h"
#include "sound/MusicTracks.h"

namespace mainwindow {

namespace {

// A flyer's raceStatus answers 6 once it is out of the race.
constexpr int32_t FLYER_OUT = SCREEN_SOLO_ROOM;

// The title and the race start their track only after the room track, the rooms only after
// another one: each track starts once, on the first paint of a screen that wants it.
void playUnlessLobbyMusic(const std::string& track) {
    if (mainWindow.lobbyMusicOn) {
        playTrack(track.c_str());
    }
    mainWindow.lobbyMusicOn = false;
}

void playLobbyMusic() {
    if (!mainWindow.lobbyMusicOn) {
        playTrack(TRACK_ROOM);
    }
    mainWindow.lobbyMusicOn = true;
}

void paintScreen(Surface& paintSurface) {
    Flyer& rival = race.rivalFlyer();
    if (mainWindow.netRole != ROLE_NONE) {
        menuScreen.followMeeting(rival.isConnected(), rival.isReady());
    }
    switch (mainWindow.currentScreen) {
        case SCREEN_TITLE:
            playUnlessLobbyMusic(TRACK_TITLE);
            menuScreen.drawTitle(paintSurface);
            break;
        case SCREEN_RACE:
            // The track's name is made only when the track is to start, not every frame.
            playUnlessLobbyMusic(mainWindow.lobbyMusicOn ? raceTrack(menuScreen.chosenMap())
                                                         : std::string());
            if (mainWindow.soloRace || !race.atStartGate()) {
                mainWindow.gateOpenedAt = -1;
            } else if (startGateOverdue()) {
                leaveStartGate(true);
                break;
            }
            if (race.localFlyer().raceStatus() != FLYER_OUT || rival.raceStatus() != FLYER_OUT) {
                const int64_t started = frameTraceOn() ? frameTraceClock() : 0;
                race.runFrame(paintSurface);
                if (started != 0) traceFrame(race.frameNo, started);
                mainWindow.raceFrameAlone = true;
            }
            if (!mainWindow.soloRace && race.atStartGate()) {
                drawStartGate(paintSurface);
                mainWindow.raceFrameAlone = false;
            }
            mainWindow.currentScreen = screenAfterRaceFrame(race.checkEnd(paintSurface));
            if (mainWindow.currentScreen != SCREEN_RACE) mainWindow.raceFrameAlone = false;
            if (mainWindow.currentScreen != SCREEN_RACE) keepRaceReplay(true);
            if (mainWindow.currentScreen == SCREEN_RESULT) noteRaceEnd();
            // The next frame's course view is composed while the loop waits for its tick.
            if (mainWindow.currentScreen == SCREEN_RACE) race.composeAhead(COMPOSE_AHEAD_DELAY_US);
            // The end line of a solo race stays over its last frame for a moment.
            if (mainWindow.soloRace && mainWindow.currentScreen == SCREEN_SOLO_ROOM &&
                race.ghost.endPauseMs > 0) {
                holdPicture(race.ghost.endPauseMs, false, SCREEN_SOLO_ROOM);
                mainWindow.currentScreen = SCREEN_RESULT;
            }
            break;
        case SCREEN_NET_MENU:
            menuScreen.drawNetMenu(paintSurface);
            break;
        case SCREEN_EXIT:
            postQuitMessage(0);
            break;
        case SCREEN_SOLO_ROOM:
            playLobbyMusic();
            menuScreen.drawRoom(paintSurface);
            break;
        case SCREEN_HOST_ROOM:
            playLobbyMusic();
            menuScreen.drawNetRoom(paintSurface);
            if (rival.isReady() && menuScreen.hostStartSent) {
                rival.setReady(false);
                menuScreen.hostStartSent = false;
                startRaceFromRoom(false);
                mainWindow.currentScreen = SCREEN_RACE;
            }
            break;
        case SCREEN_GUEST_ROOM:
            playLobbyMusic();
            menuScreen.drawNetRoom(paintSurface);
            if (rival.isReady()) {
                rival.setReady(false);
                startRaceFromRoom(false);
                mainWindow.currentScreen = SCREEN_RACE;
            }
            break;
        case SCREEN_RESULT:
            paintResult(paintSurface);
            break;
        default:
            // 5 and anything else: the window keeps its last picture.
            break;
    }
}

void paintWindow(WindowHandle window) {
    Surface& paintSurface = beginPaint(window);
    // A held picture stays as it is: nothing is drawn and nothing presented.
    mainWindow.raceFrameAlone = false;
    if (pictureHeld()) {
        mainWindow.raceShownAlone = false;
        setPaintDamage(window, {});
        endPaint(window);
        return;
    }
    // A screen of its own starts from its whole background; so does one after the host's
    // notice of a guest that left, which is drawn straight onto the window.
    if (netHost.closeLine != mainWindow.closeLineSeen ||
        mainWindow.currentScreen != mainWindow.screenPainted) {
        mainWindow.closeLineSeen = netHost.closeLine;
        mainWindow.screenPainted = mainWindow.currentScreen;
        forgetMenuFocus();
        menuScreen.forgetShownFrame();
        mainWindow.help.forgetShown();
        mainWindow.pause.forgetShown();
    }
    bool menuAlone = false;
    if (mainWindow.rebuildRaceBuffers) {
        race.buildBuffers(paintSurface);
    }
    mainWindow.rebuildRaceBuffers = false;
    // Under the help page, or while the window cannot be seen, the screens go on without being
    // drawn: their counters move, nothing is composed. A race always runs its whole frame: its
    // collisions read the pixels it composes.
    const bool seen = windowShowing(window);
    const bool covered = mainWindow.helpShown || !seen;
    const bool paused =
        !introPlaying() && mainWindow.currentScreen == SCREEN_RACE && mainWindow.paused;
    bool pauseDrew = false;
    if (introPlaying()) {
        if (covered) {
            mainWindow.intro.passFrame();
        } else {
            mainWindow.intro.draw(paintSurface);
        }
    } else if (paused) {
        if (!mainWindow.pause.frozen()) {
            mainWindow.pause.freeze(paintSurface);
        }
        if (!covered) pauseDrew = mainWindow.pause.drawUnlessShown(paintSurface);
    } else {
        menuAlone = isMenuScreen(mainWindow.currentScreen);
        menuScreen.unseen = covered;
        paintScreen(paintSurface);
        menuScreen.unseen = false;
    }
    // A two-player race cannot wait: a page left open in a room closes as the race starts.
    if (mainWindow.currentScreen == SCREEN_RACE && !mainWindow.soloRace) {
        mainWindow.helpShown = false;
        mainWindow.paused = false;
    }
    bool helpDrew = false;
    // Other screens draw even under the page (a race's frame, a result): it goes over them again.
    if (!introPlaying() && !paused && !isMenuScreen(mainWindow.currentScreen)) {
        mainWindow.help.forgetShown();
    }
    if (mainWindow.helpShown) {
        if (seen) helpDrew = mainWindow.help.drawUnlessShown(paintSurface);
        menuAlone = false;
    }
    const bool notice = mainWindow.sound.noticeShowing();
    if (notice) menuAlone = false;
    mainWindow.sound.drawNotice(paintSurface);
    // A page the paint surface still holds as drawn is not drawn again; anything drawn over it
    // means it is drawn whole next time.
    const bool pageAlone = !notice && (mainWindow.helpShown || (paused && mainWindow.paused));
    if (!(mainWindow.helpShown && !notice)) mainWindow.help.forgetShown();
    if (!(paused && mainWindow.paused && !mainWindow.helpShown && !notice)) {
        mainWindow.pause.forgetShown();
    }
    // Only a frame the menu drew alone lets its next frame restore just the places it drew, and
    // lets the present look only where it changed.
    if (!menuAlone) menuScreen.forgetShownFrame();
    // A race's frame that follows its frame before, each alone on the window, says how it moved.
    const bool raceAlone =
        mainWindow.raceFrameAlone && !covered && !paused && !mainWindow.helpShown && !notice;
    const bool raceMoved = raceAlone && mainWindow.raceShownAlone && race.lastPictureMove().known;
    mainWindow.raceShownAlone = raceAlone;
    std::vector<PixelRect> damage;
    if (menuAlone && menuScreen.frameDamage(damage)) {
        setPaintDamage(window, damage);
    } else if (pageAlone && !helpDrew && !pauseDrew) {
        setPaintDamage(window, {});  // the picture shown already
    } else if (raceMoved) {
        setPaintScroll(window, race.lastPictureMove().dx, race.lastPictureMove().places);
    }
    endPaint(window);
}

}  // namespace

void onPaint(WindowHandle window) {
    tracePaint(true);
    // Every screen after the intro may show what is read after the first picture.
    if (!introPlaying()) finishStartupLoads();
    paintWindow(window);
    loadStartupStep();
    tracePaint(false);
}

}  // namespace mainwindow
