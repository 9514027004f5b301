/*
 * Carries the main window from one screen to the next and does the work each change needs. A click
 * comes in through onLeftButtonDown, which tests the Watch button first and hands the rest to
 * onScreenClick; there menuScreen.onMouse answers with the next screen, which is stored in
 * mainWindow.currentScreen. Entering a network room also sets the role, starts the peer and opens
 * the meeting, and leaving the network menu ends the LAN search. Pausing, resuming and leaving a
 * race work on the flags in mainWindow, and the keyboard and pad code calls the same functions.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "protocol/MessageKinds.h"
#include "net/NetPeer.h"
#include "shell/Globals.h"
#include "shell/PlayerInput.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowSteps.h"
#include "shell/RaceWatch.h"
#include "shell/ReplayPlayer.h"
#include "shell/ScreenState.h"

namespace mainwindow {

namespace {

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

// Handed to lanDiscovery as a callback, so it reads the screen and the rival at the moment of each
// call instead of a flag someone has to keep up to date.
bool hostMayAnswer() {
    return mainWindow.currentScreen == SCREEN_HOST_ROOM && !race.rivalFlyer().isConnected();
}

void enterNetMenu(WindowHandle window) {
    menuScreen.openNetMenu(settingsJoinText(netGuest.settingsFile.c_str()));
    lanDiscovery.startSearch(window);
}

void enterNetRoom(WindowHandle window, int32_t screen) {
    // Another screen, such as the title, matches neither branch, so leaveNetMenu can pass on
    // whatever comes next.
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
        // The request is stored before netGuest.start is called, so that the start can already
        // find it.
        netGuest.joinRequest = menuScreen.joinField.value();
        menuScreen.joinField.commit();
        netGuest.start(window);
        menuScreen.roomKind = ROOM_GUEST;
        menuScreen.openMeeting({});
    }
}

}  // namespace

void startRaceFromRoom(bool solo) {
    // onPlayerKeyUp and onPadUp ignore releases off the race screen, so an input let go there
    // could still count as held when this race begins.
    forgetHeldInputs();
    race.startRace(menuScreen.chosenCraftValue());
    race.journal.role = mainWindow.netRole;
    race.journal.netMode = race.hostMode;
    mainWindow.rebuildRaceBuffers = true;
    mainWindow.soloRace = solo;
    mainWindow.paused = false;
    mainWindow.pause.unfreeze();
    mainWindow.hold.active = false;
    // A solo race has no rival to wait for.
    if (!solo) openStartGate();
}

void pauseRace() {
    mainWindow.paused = true;
    mainWindow.pause.unfreeze();  // the next paint keeps the frame the race showed last
}

void resumeRace() {
    // leaveRace comes through here too, so the line is printed only when a pause really ends,
    // while the flags are reset either way.
    if (mainWindow.paused) {
        std::printf("talvrin: the race goes on\n");
        std::fflush(stdout);
    }
    mainWindow.paused = false;
    mainWindow.pause.unfreeze();
}

void leaveRace() {
    resumeRace();
    race.endLift();
    // The replay is kept while the race still has its resources; the release comes after it.
    keepRaceReplay(false);
    race.releaseResources();
    mainWindow.currentScreen = SCREEN_SOLO_ROOM;
}

int32_t screenAfterRaceFrame(int32_t next) {
    if (next == SCREEN_SOLO_ROOM && mainWindow.netRole == ROLE_HOST && netHost.isListening()) {
        return SCREEN_HOST_ROOM;
    }
    return next;
}

void leaveNetMenu(WindowHandle window, int32_t next) {
    // Stored before enterNetRoom starts the answering, because hostMayAnswer compares
    // currentScreen with SCREEN_HOST_ROOM and would refuse until then. A click that stays on the
    // network menu leaves the search running.
    mainWindow.currentScreen = next;
    if (next != SCREEN_NET_MENU) {
        lanDiscovery.stopSearch();
        enterNetRoom(window, next);
    }
}

void onLeftButtonDown(WindowHandle window, int32_t x, int32_t y) {
    // Watch sends nothing: the room does not see the click.
    const bool inRoom = mainWindow.currentScreen == SCREEN_SOLO_ROOM ||
                        mainWindow.currentScreen == SCREEN_HOST_ROOM ||
                        mainWindow.currentScreen == SCREEN_GUEST_ROOM;
    if (inRoom && menuScreen.menuPage == MENU_PAGE_ROOM && MenuScreen::onWatchButton(x, y)) {
        startWatching(window);
        return;
    }
    onScreenClick(window, x, y);
    // The click may have changed the room or the chosen map, and both decide which replay the
    // Watch button offers.
    refreshRaceToWatch();
}

void onScreenClick(WindowHandle window, int32_t x, int32_t y) {
    switch (mainWindow.currentScreen) {
        case SCREEN_TITLE:
            mainWindow.currentScreen = menuScreen.onMouse(x, y, true, window);
            // A click that opens the network menu is the moment to fill in the saved join text and
            // begin the search.
            if (mainWindow.currentScreen == SCREEN_NET_MENU) {
                enterNetMenu(window);
            }
            break;
        case SCREEN_RACE:
            onRaceMouseLift(true);
            break;
        case SCREEN_NET_MENU:
            leaveNetMenu(window, menuScreen.onMouse(x, y, true, window));
            break;
        case SCREEN_SOLO_ROOM: {
            // Set before onMouse, which serves all three rooms.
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
            // Sent after each click in the room, whether or not it changed the craft.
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

}  // namespace mainwindow
