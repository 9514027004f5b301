#include "shell/MainWindow.h"

#include "protocol/MessageKinds.h"
#include "net/NetPeer.h"
#include "platform/Paths.h"
#include "shell/Globals.h"
#include "shell/KeyNames.h"
#include "shell/PlayerInput.h"
#include "shell/MainWindowSteps.h"
#include "shell/RaceWatch.h"
#include "shell/ReplayPlayer.h"
#include "shell/ScreenState.h"

MainWindow::MainWindow() {
    netRole = ROLE_NONE;
    rebuildRaceBuffers = false;
    lobbyMusicOn = true;
    // A replay is checked without a window.
    std::string replay;
    if (OPEN_WINDOW_AT_START && !replayCheckAsked(replay)) {
        open();
    }
}

void MainWindow::open() {
    if (window != nullptr) {
        return;
    }
    registerWindowClassForProgram();
    // The create message runs inside createWindow; the procedure uses the handle it is given.
    window = createWindow(instance, WINDOW_CLASS_NAME, WINDOW_TITLE, CLIENT_WIDTH, CLIENT_HEIGHT);
    showWindow(window);
}

MainWindow::~MainWindow() { intro.release(); }

uint16_t MainWindow::registerWindowClassForProgram() {
    instance = moduleInstance();
    return registerWindowClass(instance, WINDOW_CLASS_NAME, mainWindowProc, ICON_RESOURCE);
}

// Without a window (no display, or the system refused it) there is nothing to run; the backend
// has said why on standard error.
int MainWindow::run() {
    if (window == nullptr) return 1;
    // Without its files the game would be a blank window: it says what is missing and how to
    // get it, and ends with 1 once the player has read it.
    if (!gameFilesFound()) {
        showErrorBoxInWindow(gameMissingFilesText().c_str(), MISSING_FILES_CAPTION);
        return 1;
    }
    return runMessageLoop();
}

int talvrinMain() {
    std::string replay;
    if (replayCheckAsked(replay)) {
        if (replay.empty()) {
            std::printf("talvrin: --check-replay needs the replay file to check\n");
            return 2;
        }
        return checkReplayMain(replay);
    }
    return mainWindow.run();
}

void notifyRival(uint32_t kind) {
    if (!race.rivalFlyer().isConnected()) {
        return;
    }
    sendToPeer(kind);
}

namespace mainwindow {

bool introPlaying() { return mainWindow.intro.currentFrame() < INTRO_FRAMES; }

bool isMenuScreen(int32_t screen) {
    return screen == SCREEN_TITLE || screen == SCREEN_NET_MENU || screen == SCREEN_SOLO_ROOM ||
           screen == SCREEN_HOST_ROOM || screen == SCREEN_GUEST_ROOM;
}

bool soloRacing() { return mainWindow.currentScreen == SCREEN_RACE && mainWindow.soloRace; }

bool raceHeld() { return mainWindow.paused || mainWindow.helpShown; }

namespace {

constexpr int32_t STARTUP_STEPS = 7;

void runStartupStep(int32_t step) {
    switch (step) {
        case 0:
            mainWindow.intro.loadSlides();
            break;
        case 1:
            menuScreen.loadTitlePictures();
            break;
        case 2:
            menuScreen.loadRoomPictures();
            break;
        case 3:
            menuScreen.loadNetMenuPictures();
            break;
        case 4:
            mainWindow.help.load();
            loadPlayerKeys();
            break;
        case 5:
            mainWindow.pause.load();
            effectSound.open();
            break;
        case 6:
            race.startRace(menuScreen.chosenCraftValue());
            // Only a race from a room is kept.
            race.journal.open = false;
            refreshRaceToWatch();
            break;
        default:
            break;
    }
}

}  // namespace

void loadStartupStep() {
    if (mainWindow.startupStepsLeft <= 0) return;
    runStartupStep(STARTUP_STEPS - mainWindow.startupStepsLeft);
    --mainWindow.startupStepsLeft;
}

}  // namespace mainwindow

void finishStartupLoads() {
    while (mainWindow.startupStepsLeft > 0) mainwindow::loadStartupStep();
}

using namespace mainwindow;

namespace {

// The player's own keys, as virtual-key codes.
constexpr uintptr_t VKEY_M = 'M';
constexpr uintptr_t VKEY_MINUS = 0xBD;         // VK_OEM_MINUS
constexpr uintptr_t VKEY_PLUS = 0xBB;          // VK_OEM_PLUS, the key of + and =
constexpr uintptr_t VKEY_NUMPAD_MINUS = 0x6D;  // VK_SUBTRACT
constexpr uintptr_t VKEY_NUMPAD_PLUS = 0x6B;   // VK_ADD

// F1, Escape, P, M, - and +, on every screen; auto-repeats only change the volume.
void onPlayerKey(uintptr_t key, intptr_t lParam) {
    const bool repeat = (lParam & KEY_WAS_DOWN) != 0;
    const bool netRacing = mainWindow.currentScreen == SCREEN_RACE && !mainWindow.soloRace;
    switch (key) {
        case VKEY_F1:
            if (repeat || netRacing) break;
            if (mainWindow.helpShown) {
                mainWindow.helpShown = false;
            } else {
                mainWindow.helpShown = true;
                if (soloRacing() && !mainWindow.paused) pauseRace();
            }
            break;
        case VKEY_ESCAPE:
            if (repeat) break;
            if (mainWindow.helpShown) {
                mainWindow.helpShown = false;
            } else if (soloRacing()) {
                mainWindow.paused ? resumeRace() : pauseRace();
            } else if (netRacing && race.atStartGate()) {
                leaveStartGate(false);
            }
            break;
        case VKEY_P:
            if (repeat || mainWindow.helpShown || !soloRacing()) break;
            mainWindow.paused ? resumeRace() : pauseRace();
            break;
        case VKEY_M:
            if (!repeat) mainWindow.sound.toggleMute();
            break;
        case VKEY_MINUS:
        case VKEY_NUMPAD_MINUS:
            mainWindow.sound.softer();
            break;
        case VKEY_PLUS:
        case VKEY_NUMPAD_PLUS:
            mainWindow.sound.louder();
            break;
        default:
            break;
    }
}

// The intro's first picture needs only the intro's own; each step below reads no more than a
// few pictures, so that a step between two frames of the intro does not hold the next one.
void onCreate(WindowHandle window) {
    mainWindow.intro.loadBackground();
    menuScreen.startChoices();
    mainWindow.sound.load(userSettingsFile());
    mainWindow.startupStepsLeft = STARTUP_STEPS;
    setTimer(window, FRAME_TIMER_ID, FRAME_PERIOD_MS);
    mainWindow.currentScreen = SCREEN_TITLE;
}

// Messages that need nothing read after the first picture: the frame's own, and what the
// window manager sends as the window opens.
bool needsStartupLoads(uint32_t message) {
    switch (message) {
        case WMSG_CREATE:
        case WMSG_DESTROY:
        case WMSG_CLOSE:
        case WMSG_PAINT:
        case WMSG_TIMER:
        case WMSG_SIZE:
        case WMSG_KILLFOCUS:
            return false;
        case WMSG_MOUSEMOVE:
            return !introPlaying();
        default:
            return true;
    }
}

bool addressFieldKeys() {
    return mainWindow.currentScreen == SCREEN_NET_MENU && !introPlaying() && !mainWindow.helpShown;
}

// Both halves are read as unsigned 16-bit numbers.
int32_t mouseX(intptr_t lParam) {
    return static_cast<int32_t>(static_cast<uintptr_t>(lParam) & 0xFFFF);
}

int32_t mouseY(intptr_t lParam) {
    return static_cast<int32_t>((static_cast<uintptr_t>(lParam) >> 16) & 0xFFFF);
}

}  // namespace
intptr_t mainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (needsStartupLoads(message)) finishStartupLoads();
    if (watchMessage(window, message, wParam, lParam)) return 0;
    const bool racing = mainWindow.currentScreen == SCREEN_RACE;
    switch (message) {
        case WMSG_CREATE:
            onCreate(window);
            return 0;
        case WMSG_DESTROY:
            race.releaseResources();
            postQuitMessage(0);
            return 0;
        case WMSG_PAINT:
            onPaint(window);
            return 0;
        case WMSG_TIMER:
            lanDiscovery.craftToAnswer = menuScreen.chosenCraftValue();
            lanDiscovery.tick();
            netGuest.tick();
            invalidateWindow(window);
            return 0;
        case WMSG_KEYDOWN:
            // On the network menu the keys edit the address field, the help key apart: a
            // typed "m" or "-" is part of a name there, not the sound's keys.
            if (addressFieldKeys() && wParam != VKEY_F1) {
                if (onNetMenuNavigationKey(window, wParam, lParam)) return 0;
                leaveNetMenu(window, menuScreen.onNetMenuKey(message, wParam));
                return 0;
            }
            {
                // A key that closed the help page, or left the start gate, does nothing else.
                const bool helpWasShown = mainWindow.helpShown;
                onPlayerKey(wParam, lParam);
                const bool leftGate = racing && mainWindow.currentScreen != SCREEN_RACE;
                if ((!helpWasShown || mainWindow.helpShown) && !leftGate) {
                    onPlayerKeyDown(window, wParam, lParam);
                }
            }
            return 0;
        case WMSG_CHAR:
            // Windows also sends Tab, Enter, Escape and Backspace as characters: only what
            // types something takes the focus back to the field.
            if (addressFieldKeys() && wParam >= 32 && wParam != 127) {
                focusAddressField();
                menuScreen.onNetMenuKey(message, wParam);
            }
            return 0;
        case WMSG_KEYUP:
            onPlayerKeyUp(wParam, lParam);
            return 0;
        case WMSG_MOUSEWHEEL:
            if (addressFieldKeys()) {
                menuScreen.onNetMenuWheel(static_cast<int16_t>((wParam >> 16) & 0xFFFF));
            }
            return 0;
        case WMSG_SYSKEYDOWN:
        case WMSG_SYSKEYUP:
            onPlayerSysKey(message == WMSG_SYSKEYDOWN, wParam, lParam);
            return defaultWindowProc(window, message, wParam, lParam);
        case WMSG_PAD_DOWN:
            onPadDown(window, static_cast<uint32_t>(wParam));
            return 0;
        case WMSG_PAD_UP:
            onPadUp(static_cast<uint32_t>(wParam));
            return 0;
        case WMSG_KILLFOCUS:
            onFocusLost();
            return defaultWindowProc(window, message, wParam, lParam);
        case WMSG_SIZE:
            if (wParam == SIZE_MINIMISED) onFocusLost();
            return defaultWindowProc(window, message, wParam, lParam);
        case WMSG_MOUSEMOVE:
            if (mainWindow.helpShown) {
                return 0;
            }
            if (racing && mainWindow.paused) {
                mainWindow.pause.onMouse(mouseX(lParam), mouseY(lParam));
                return 0;
            }
            if (!introPlaying() && isMenuScreen(mainWindow.currentScreen)) {
                menuScreen.onMouse(mouseX(lParam), mouseY(lParam), false, window);
            }
            return 0;
        case WMSG_LBUTTONDOWN:
            // A click anywhere closes the help page, and does nothing else.
            if (mainWindow.helpShown) {
                mainWindow.helpShown = false;
                return 0;
            }
            if (racing && mainWindow.paused) {
                const int32_t choice = mainWindow.pause.onMouse(mouseX(lParam), mouseY(lParam));
                if (choice == PAUSE_RESUME) {
                    resumeRace();
                } else if (choice == PAUSE_LEAVE) {
                    leaveRace();
                }
                return 0;
            }
            if (mainWindow.currentScreen == SCREEN_TITLE &&
                HelpScreen::onHelpButton(mouseX(lParam), mouseY(lParam))) {
                mainWindow.helpShown = true;
                return 0;
            }
            onLeftButtonDown(window, mouseX(lParam), mouseY(lParam));
            return 0;
        case WMSG_LBUTTONUP:
            if (racing) onRaceMouseLift(false);
            return 0;
        case WMSG_RBUTTONDOWN:
            if (racing && !raceHeld()) {
                applyRaceInput(race, RaceInput::UseItem, 0);
            }
            return 0;
        case WMSG_NETEVENT_DISCOVERY:
            lanDiscovery.onNetEvent(wParam, lParam);
            return 0;
        case WMSG_NETEVENT:
            if (mainWindow.netRole == ROLE_HOST) {
                netHost.onNetEvent(window, wParam, lParam);
            } else if (mainWindow.netRole == ROLE_GUEST) {
                netGuest.onNetEvent(window, wParam, lParam);
            }
            return 0;
        default:
            return defaultWindowProc(window, message, wParam, lParam);
    }
}
