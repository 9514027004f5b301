#include "shell/MainWindow.h"

#include "net/MessageKinds.h"
#include "net/NetPeer.h"
#include "platform/Paths.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"
#include "sound/MusicTracks.h"

MainWindow::MainWindow() {
    netRole = ROLE_NONE;
    rebuildRaceBuffers = false;
    lobbyMusicOn = true;
    if (OPEN_WINDOW_AT_START) {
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
int MainWindow::run() { return window != nullptr ? runMessageLoop() : 1; }

int talvrinMain() { return mainWindow.run(); }

void notifyRival(uint32_t kind) {
    if (!race.rivalFlyer().isConnected()) {
        return;
    }
    sendToPeer(kind);
}

namespace {

// A flyer's raceStatus answers 6 once it is out of the race.
constexpr int32_t FLYER_OUT = SCREEN_SOLO_ROOM;

// The player's own keys, as virtual-key codes.
constexpr uintptr_t VKEY_ESCAPE = 0x1B;
constexpr uintptr_t VKEY_F1 = 0x70;
constexpr uintptr_t VKEY_P = 'P';
constexpr uintptr_t VKEY_M = 'M';
constexpr uintptr_t VKEY_MINUS = 0xBD;         // VK_OEM_MINUS
constexpr uintptr_t VKEY_PLUS = 0xBB;          // VK_OEM_PLUS, the key of + and =
constexpr uintptr_t VKEY_NUMPAD_MINUS = 0x6D;  // VK_SUBTRACT
constexpr uintptr_t VKEY_NUMPAD_PLUS = 0x6B;   // VK_ADD
constexpr intptr_t KEY_WAS_DOWN = 0x40000000;  // lParam bit 30: an auto-repeat

bool introPlaying() { return mainWindow.intro.currentFrame() < INTRO_FRAMES; }

bool isMenuScreen(int32_t screen) {
    return screen == SCREEN_TITLE || screen == SCREEN_NET_MENU || screen == SCREEN_SOLO_ROOM ||
           screen == SCREEN_HOST_ROOM || screen == SCREEN_GUEST_ROOM;
}

// The buffers need the paint's surface, so they are built by the next paint.
void startRaceFromRoom(bool solo) {
    race.startRace(mainWindow.instance, menuScreen.chosenCraftValue());
    mainWindow.rebuildRaceBuffers = true;
    mainWindow.soloRace = solo;
    mainWindow.paused = false;
    mainWindow.pause.unfreeze();
    mainWindow.hold.active = false;
    if (!solo) openStartGate();
}

bool soloRacing() { return mainWindow.currentScreen == SCREEN_RACE && mainWindow.soloRace; }

// The race waits while paused or under the help page; it takes no input that would move it.
bool raceHeld() { return mainWindow.paused || mainWindow.helpShown; }

void pauseRace() {
    mainWindow.paused = true;
    mainWindow.pause.unfreeze();  // the next paint keeps the frame the race showed last
}

void resumeRace() {
    mainWindow.paused = false;
    mainWindow.pause.unfreeze();
}

// Leaving a paused race ends it as a race whose flyer is out ends: back to the solo room.
void leaveRace() {
    resumeRace();
    race.endLift();
    race.releaseResources();
    mainWindow.currentScreen = SCREEN_SOLO_ROOM;
}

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

// A host whose guest left during the race is still hosting: it goes back to its own room, where
// the next guest shows and Start waits for that guest to be ready, not to the solo room, whose
// Start would race against a guest that joined unseen and wait at the start gate for ever.
int32_t screenAfterRaceFrame(int32_t next) {
    if (next == SCREEN_SOLO_ROOM && mainWindow.netRole == ROLE_HOST && netHost.isListening()) {
        return SCREEN_HOST_ROOM;
    }
    return next;
}

void onCreate(WindowHandle window) {
    mainWindow.intro.load(mainWindow.instance);
    menuScreen.load(mainWindow.instance);
    mainWindow.help.load();
    mainWindow.pause.load();
    mainWindow.sound.load(userSettingsFile());
    race.startRace(mainWindow.instance, menuScreen.chosenCraftValue());
    setTimer(window, FRAME_TIMER_ID, FRAME_PERIOD_MS);
    mainWindow.currentScreen = SCREEN_TITLE;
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
            playUnlessLobbyMusic(raceTrack(menuScreen.chosenMap()));
            if (mainWindow.soloRace || !race.atStartGate()) {
                mainWindow.gateOpenedAt = -1;
            } else if (startGateOverdue()) {
                leaveStartGate(true);
                break;
            }
            if (race.localFlyer().raceStatus() != FLYER_OUT || rival.raceStatus() != FLYER_OUT) {
                race.runFrame(paintSurface);
            }
            if (!mainWindow.soloRace && race.atStartGate()) drawStartGate(paintSurface);
            mainWindow.currentScreen = screenAfterRaceFrame(race.checkEnd(paintSurface));
            if (mainWindow.currentScreen == SCREEN_RESULT) noteRaceEnd();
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

void onPaint(WindowHandle window) {
    Surface& paintSurface = beginPaint(window);
    // A held picture stays as it is: nothing is drawn and nothing presented.
    if (pictureHeld()) {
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
        menuScreen.forgetShownFrame();
    }
    bool menuAlone = false;
    if (mainWindow.rebuildRaceBuffers) {
        race.buildBuffers(paintSurface);
    }
    mainWindow.rebuildRaceBuffers = false;
    if (introPlaying()) {
        mainWindow.intro.draw(paintSurface);
    } else if (mainWindow.currentScreen == SCREEN_RACE && mainWindow.paused) {
        if (!mainWindow.pause.frozen()) {
            mainWindow.pause.freeze(paintSurface);
        }
        mainWindow.pause.draw(paintSurface);
    } else {
        menuAlone = isMenuScreen(mainWindow.currentScreen);
        paintScreen(paintSurface);
    }
    // A two-player race cannot wait: a page left open in a room closes as the race starts.
    if (mainWindow.currentScreen == SCREEN_RACE && !mainWindow.soloRace) {
        mainWindow.helpShown = false;
        mainWindow.paused = false;
    }
    if (mainWindow.helpShown) {
        mainWindow.help.draw(paintSurface);
        menuAlone = false;
    }
    if (mainWindow.sound.noticeShowing()) menuAlone = false;
    mainWindow.sound.drawNotice(paintSurface);
    // Only a frame the menu drew alone lets its next frame restore just the places it drew, and
    // lets the present look only where it changed.
    if (!menuAlone) menuScreen.forgetShownFrame();
    std::vector<PixelRect> damage;
    if (menuAlone && menuScreen.frameDamage(damage)) setPaintDamage(window, damage);
    endPaint(window);
}

// Where other computers can join this one: every address but loopback, or loopback alone.
std::vector<std::string> hostingAddresses(uint16_t port) {
    std::vector<std::string> lines;
    for (const LocalInterface& local : localInterfaces()) {
        lines.push_back(dottedAddress(local.address) + ", port " + std::to_string(port));
    }
    if (lines.empty()) {
        lines.push_back("127.0.0.1, port " + std::to_string(port));
    }
    return lines;
}

bool hostMayAnswer() {
    return mainWindow.currentScreen == SCREEN_HOST_ROOM && !race.rivalFlyer().isConnected();
}

void enterNetMenu(WindowHandle window) {
    menuScreen.openNetMenu(settingsJoinText(netGuest.settingsFile.c_str()));
    lanDiscovery.startSearch(window);
}

void enterNetRoom(WindowHandle window, int32_t screen) {
    if (screen == SCREEN_HOST_ROOM) {
        race.setNetMode(NET_MODE_HOST);
        mainWindow.netRole = ROLE_HOST;
        netHost.start(window);
        menuScreen.roomKind = ROOM_HOST;
        menuScreen.openMeeting(hostingAddresses(netHost.listenPort));
        lanDiscovery.mayAnswer = hostMayAnswer;
        lanDiscovery.startAnswering(window, netHost.listenPort);
    } else if (screen == SCREEN_GUEST_ROOM) {
        race.setNetMode(NET_MODE_GUEST);
        mainWindow.netRole = ROLE_GUEST;
        netGuest.joinRequest = menuScreen.joinField.value();
        menuScreen.joinField.commit();
        netGuest.start(window);
        menuScreen.roomKind = ROOM_GUEST;
        menuScreen.openMeeting({});
    }
}

bool addressFieldKeys() {
    return mainWindow.currentScreen == SCREEN_NET_MENU && !introPlaying() && !mainWindow.helpShown;
}

// Leaving the network menu for a room or the title ends the search.
void leaveNetMenu(WindowHandle window, int32_t next) {
    mainWindow.currentScreen = next;
    if (next != SCREEN_NET_MENU) {
        lanDiscovery.stopSearch();
        enterNetRoom(window, next);
    }
}

// Not gated by the intro: a click while it plays acts on the title behind it.
void onLeftButtonDown(WindowHandle window, int32_t x, int32_t y) {
    switch (mainWindow.currentScreen) {
        case SCREEN_TITLE:
            mainWindow.currentScreen = menuScreen.onMouse(x, y, true, window);
            if (mainWindow.currentScreen == SCREEN_NET_MENU) {
                enterNetMenu(window);
            }
            break;
        case SCREEN_RACE:
            applyRaceInput(race, RaceInput::LiftDown, 0);
            notifyRival(MSG_LIFT);
            break;
        case SCREEN_NET_MENU:
            leaveNetMenu(window, menuScreen.onMouse(x, y, true, window));
            break;
        case SCREEN_SOLO_ROOM: {
            menuScreen.roomKind = ROOM_SOLO;
            const int32_t next = menuScreen.onMouse(x, y, true, window);
            mainWindow.currentScreen = next;
            if (next == SCREEN_RACE) {
                startRaceFromRoom(true);
            }
            break;
        }
        case SCREEN_HOST_ROOM:
            menuScreen.roomKind = ROOM_HOST;
            mainWindow.currentScreen = menuScreen.onMouse(x, y, true, window);
            if (mainWindow.currentScreen != SCREEN_HOST_ROOM) {
                lanDiscovery.stopAnswering();
            }
            notifyRival(MSG_CRAFT);
            break;
        case SCREEN_GUEST_ROOM:
            menuScreen.roomKind = ROOM_GUEST;
            mainWindow.currentScreen = menuScreen.onMouse(x, y, true, window);
            notifyRival(MSG_CRAFT);
            break;
        default:
            break;
    }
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
                leaveNetMenu(window, menuScreen.onNetMenuKey(message, wParam));
                return 0;
            }
            onPlayerKey(wParam, lParam);
            // A key that left the start gate is not the race's.
            if (racing && mainWindow.currentScreen == SCREEN_RACE && !raceHeld()) {
                applyRaceInput(race, RaceInput::KeyDown, wParam);
                notifyRival(MSG_BOOST);
            }
            return 0;
        case WMSG_CHAR:
            if (addressFieldKeys()) {
                menuScreen.onNetMenuKey(message, wParam);
            }
            return 0;
        case WMSG_KEYUP:
            if (racing) {
                applyRaceInput(race, RaceInput::KeyUp, wParam);
                notifyRival(MSG_BOOST);
            }
            return 0;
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
            if (racing) {
                applyRaceInput(race, RaceInput::LiftUp, 0);
                notifyRival(MSG_LIFT);
            }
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
