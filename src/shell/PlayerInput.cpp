/*
 * Turns keys, pad buttons and the race's mouse button into flying, pause choices or menu moves.
 * The key-down and pad-down handlers ask in a fixed order: the help page first, then the race with
 * its pause, then the menus. Flying inputs pass through climbHeld and boostHeld, which let several
 * inputs share one action and decide when the race and the rival hear of it. Menu moves keep their
 * place in menuFocus, show it as a mouse hover and press by sending the window a left click, so
 * they run the same code as the mouse. These sets and the focus outlive a screen, so they have to
 * be cleared when a race or a new screen begins.
 */
#include "shell/PlayerInput.h"

#include <cstdio>
#include <string>
#include <vector>

#include "protocol/MessageKinds.h"
#include "platform/Paths.h"
#include "race/RaceJournal.h"
#include "screens/MenuNavigation.h"
#include "shell/Controls.h"
#include "shell/Globals.h"
#include "shell/MainWindowSteps.h"
#include "shell/ScreenState.h"

namespace {

// Where the keys point on the pause panel: the middle of Resume and of Leave.
constexpr int32_t PAUSE_RESUME_X = PAUSE_X + (PAUSE_BUTTON_LEFT + PAUSE_BUTTON_RIGHT) / 2;
constexpr int32_t PAUSE_RESUME_Y = PAUSE_Y + (PAUSE_RESUME_TOP + PAUSE_RESUME_BOTTOM) / 2;
// Leave has no x of its own, since both buttons share their left and right edges; pauseFocus pairs
// PAUSE_RESUME_X with either height.
constexpr int32_t PAUSE_LEAVE_Y = PAUSE_Y + (PAUSE_LEAVE_TOP + PAUSE_LEAVE_BOTTOM) / 2;
// The Back buttons of the network menu and of the rooms.
constexpr int32_t NET_BACK_X = 847, NET_BACK_Y = 490;
// menuBack clicks at these points, so they must stay inside the buttons if the layout moves.
constexpr int32_t ROOM_BACK_X = 816, ROOM_BACK_Y = 498;

// The defaults hold until loadPlayerKeys replaces them.
KeyBindings playerKeys = defaultKeyBindings();
// The inputs now keeping an action down, be it keys, pad buttons or the mouse; press() and
// release() answer whether the action itself is to change.
HeldInputs climbHeld;
HeldInputs boostHeld;
MenuNavigation menuFocus;

bool racing() { return mainWindow.currentScreen == SCREEN_RACE; }

// flyKeyDown passes auto-repeats of a climb key on unfiltered, so it is press() that decides
// whether the race and the rival are told.
void pressClimb(uint32_t input) {
    if (climbHeld.press(input)) {
        applyRaceInput(race, RaceInput::LiftDown, 0);
        notifyRival(MSG_LIFT);
    }
}

// The mouse's and a key's release with nothing held still ends the climb, as the button's
// release always did: the press may have come before the race (a click on Start).
void releaseClimb(uint32_t input) {
    // Read before release() changes the set. Take a mouse button pressed on Start and let go in
    // the race: was is false and nothing is held, so LiftUp still goes out. If a key is holding
    // the climb at that moment, held() is true and the stray release does nothing. A pad's stray
    // release is left out by the INPUT_PAD test.
    const bool was = climbHeld.holds(input);
    if (climbHeld.release(input) || (!was && !climbHeld.held() && input < INPUT_PAD)) {
        applyRaceInput(race, RaceInput::LiftUp, 0);
        notifyRival(MSG_LIFT);
    }
}

// Each key down of a boost key, auto-repeats included, tells the rival again, as the space bar
// always did; a pad's button tells it once.
void pressBoost(uint32_t input, bool everyPress) {
    // press() stands first so that it runs, and records the input, even when everyPress alone
    // would make the condition true.
    if (boostHeld.press(input) || everyPress) {
        // The race knows the boost as the space bar, so whichever key or button is bound to it is
        // passed on as VKEY_SPACE.
        applyRaceInput(race, RaceInput::KeyDown, VKEY_SPACE);
        notifyRival(MSG_BOOST);
    }
}

// Follows the same rule as releaseClimb for a release whose press was not seen in the race.
void releaseBoost(uint32_t input) {
    const bool was = boostHeld.holds(input);
    if (boostHeld.release(input) || (!was && !boostHeld.held() && input < INPUT_PAD)) {
        applyRaceInput(race, RaceInput::KeyUp, VKEY_SPACE);
        notifyRival(MSG_BOOST);
    }
}

void useItem() { applyRaceInput(race, RaceInput::UseItem, 0); }

// Ends what is held and tells the race and the rival, each action only if it was held.
// forgetHeldInputs, by contrast, empties the sets silently.
void releaseEverything() {
    if (climbHeld.held()) {
        climbHeld.clear();
        applyRaceInput(race, RaceInput::LiftUp, 0);
        notifyRival(MSG_LIFT);
    }
    if (boostHeld.held()) {
        boostHeld.clear();
        applyRaceInput(race, RaceInput::KeyUp, VKEY_SPACE);
        notifyRival(MSG_BOOST);
    }
}

void flyKeyDown(uintptr_t key, intptr_t lParam) {
    const bool repeat = (lParam & KEY_WAS_DOWN) != 0;
    switch (playerKeys.actionOf(key, lParam)) {
        case FlyAction::Climb:
            pressClimb(inputOfKey(key));
            break;
        case FlyAction::Boost:
            pressBoost(inputOfKey(key), true);
            break;
        case FlyAction::Item:
            // A held key repeats its key-down, and without this test one long press would ask for
            // an item again and again.
            if (!repeat) useItem();
            break;
        case FlyAction::None:
            // Any other key goes to the flyer and tells the rival, as every key always did; a
            // space bar that is not a boost key no longer boosts.
            if (key != VKEY_SPACE) applyRaceInput(race, RaceInput::KeyDown, key);
            notifyRival(MSG_BOOST);
            break;
    }
}

void flyKeyUp(uintptr_t key, intptr_t lParam) {
    switch (playerKeys.actionOf(key, lParam)) {
        case FlyAction::Climb:
            releaseClimb(inputOfKey(key));
            break;
        case FlyAction::Boost:
            releaseBoost(inputOfKey(key));
            break;
        // An item is used on the press, so its release has nothing to end.
        case FlyAction::Item:
            break;
        case FlyAction::None:
            if (key != VKEY_SPACE) applyRaceInput(race, RaceInput::KeyUp, key);
            notifyRival(MSG_BOOST);
            break;
    }
}

// ---- the pause panel

void pauseFocus(bool leave) {
    // Lights a button by moving the pointer to its middle; pausePress then goes by what the panel
    // has lit.
    mainWindow.pause.onMouse(PAUSE_RESUME_X, leave ? PAUSE_LEAVE_Y : PAUSE_RESUME_Y);
}

void pausePress() {
    // Anything but Leave resumes, also when no button is lit, so a race is left only when Leave
    // was really chosen.
    if (mainWindow.pause.lit == PAUSE_LEAVE) {
        mainwindow::leaveRace();
    } else {
        mainwindow::resumeRace();
    }
}

// ---- the menus

bool menuKeysTaken() {
    // Keys wait for the intro to end, although a click during it already acts on the title.
    return !mainwindow::introPlaying() && mainwindow::isMenuScreen(mainWindow.currentScreen);
}

// Counts every host found, also those scrolled out of the visible rows.
size_t hostsShown() { return lanDiscovery.found.size(); }

// The hover's highlight, moved as the mouse would move it; on the field no button is lit.
void showFocus(WindowHandle window, const NavTarget& at) {
    // Moving to nowhere first puts out the old highlight, which would otherwise depend on the next
    // move to clear it.
    menuScreen.onMouse(NAV_NOWHERE_X, NAV_NOWHERE_Y, false, window);
    if (!at.field) menuScreen.onMouse(at.x, at.y, false, window);
    menuScreen.fieldFocused = at.field;
    menuScreen.hostFocused = -1;
    if (mainWindow.currentScreen == SCREEN_NET_MENU && !at.field) {
        const std::vector<NavTarget> targets = navTargets(SCREEN_NET_MENU, hostsShown());
        // Target 0 is not a host, so target i stands for row i - 1: a match at target 2 sets
        // hostFocused to 1. The loop also stops at the end of targets, as more hosts may be found
        // than have a target.
        for (size_t i = 1; i < targets.size() && i <= hostsShown(); ++i) {
            if (targets[i].x == at.x && targets[i].y == at.y) {
                menuScreen.hostFocused = static_cast<int32_t>(i - 1);
            }
        }
    }
}

// Down from the last host shown, or Up from the first, scrolls the hosts found by one while
// there are more that way: the focus stays on its row, which shows the next host.
bool scrollsFound(int32_t screen, NavDirection direction) {
    if (screen != SCREEN_NET_MENU) return false;
    const int32_t row = menuFocus.foundRow(screen, hostsShown());
    // Rows count from 0, so this is the last visible one. When scrollFound returns false at the
    // end of the list, menuMove goes on to an ordinary move and the focus can leave the hosts.
    if (direction == NavDirection::Down && row == static_cast<int32_t>(FOUND_HOSTS_SHOWN) - 1) {
        return menuScreen.scrollFound(1);
    }
    if (direction == NavDirection::Up && row == 0) return menuScreen.scrollFound(-1);
    return false;
}

void menuMove(WindowHandle window, NavDirection direction) {
    const int32_t screen = mainWindow.currentScreen;
    NavTarget at;
    // The first arrow on a screen shows where the focus is; the field shows it by its caret.
    if (menuFocus.inField(screen, hostsShown())) menuFocus.show(screen);
    // A hidden focus is only shown, not moved. Once it is shown, an arrow first tries to scroll
    // the hosts and moves the focus only if that did nothing.
    if (!menuFocus.shown(screen)) {
        if (!menuFocus.current(screen, hostsShown(), at)) return;
        menuFocus.show(screen);
    } else if (scrollsFound(screen, direction)) {
        // The focus keeps its place after a scroll, but at is still unfilled here and showFocus
        // needs it.
        if (!menuFocus.current(screen, hostsShown(), at)) return;
    } else if (!menuFocus.move(screen, hostsShown(), direction, at)) {
        return;
    }
    showFocus(window, at);
}

// Moves before it shows the focus, so the first Tab on a screen already advances, where the first
// arrow only reveals.
void menuNext(WindowHandle window) {
    const int32_t screen = mainWindow.currentScreen;
    NavTarget at;
    if (!menuFocus.next(screen, hostsShown(), at)) return;
    menuFocus.show(screen);
    showFocus(window, at);
}

// As a click on the button; the field joins, as Enter in it does.
void menuPress(WindowHandle window) {
    const int32_t screen = mainWindow.currentScreen;
    NavTarget at;
    if (!menuFocus.current(screen, hostsShown(), at)) return;
    if (at.field) {
        // Enter's answer is the next screen, and it goes through leaveNetMenu, as a click's answer
        // does, so the search ends and the room is entered.
        mainwindow::leaveNetMenu(window, menuScreen.onNetMenuKey(WMSG_KEYDOWN, VKEY_RETURN));
        return;
    }
    // Sent through the window's procedure, so the press gets everything a real click gets,
    // including the Watch button's test and the start of a race.
    mainWindowProc(window, WMSG_LBUTTONDOWN, 0, packMousePosition(at.x, at.y));
}

// Back on the network menu and in the rooms, as a click on their Back button.
void menuBack(WindowHandle window) {
    // The title has no case here, so Escape and the pad's B change nothing on it.
    switch (mainWindow.currentScreen) {
        case SCREEN_NET_MENU:
            mainWindowProc(window, WMSG_LBUTTONDOWN, 0, packMousePosition(NET_BACK_X, NET_BACK_Y));
            break;
        case SCREEN_SOLO_ROOM:
        case SCREEN_HOST_ROOM:
        case SCREEN_GUEST_ROOM:
            mainWindowProc(window, WMSG_LBUTTONDOWN, 0,
                           packMousePosition(ROOM_BACK_X, ROOM_BACK_Y));
            break;
        default:
            break;
    }
}

// Writes direction only when it returns true; callers must not read it otherwise.
bool directionOfKey(uintptr_t key, NavDirection& direction) {
    switch (key) {
        case VKEY_UP:
            direction = NavDirection::Up;
            return true;
        case VKEY_DOWN:
            direction = NavDirection::Down;
            return true;
        case VKEY_LEFT:
            direction = NavDirection::Left;
            return true;
        case VKEY_RIGHT:
            direction = NavDirection::Right;
            return true;
        default:
            return false;
    }
}

// The pad's cross and its stick arrive as separate buttons and steer alike. As with
// directionOfKey, direction is set only on true.
bool directionOfPad(uint32_t button, NavDirection& direction) {
    switch (button) {
        case PAD_UP:
        case PAD_STICK_UP:
            direction = NavDirection::Up;
            return true;
        case PAD_DOWN:
        case PAD_STICK_DOWN:
            direction = NavDirection::Down;
            return true;
        case PAD_LEFT:
        case PAD_STICK_LEFT:
            direction = NavDirection::Left;
            return true;
        case PAD_RIGHT:
        case PAD_STICK_RIGHT:
            direction = NavDirection::Right;
            return true;
        default:
            return false;
    }
}

bool menuKey(WindowHandle window, uintptr_t key, bool repeat) {
    NavDirection direction;
    if (directionOfKey(key, direction)) {
        menuMove(window, direction);
        return true;
    }
    if (key == VKEY_TAB) {
        menuNext(window);
        return true;
    }
    // Arrows and Tab, handled above, may repeat while held. Enter and Escape may not, or one long
    // press could go on to act on the screen it has just opened.
    if (repeat) return false;
    if (key == VKEY_RETURN) {
        menuPress(window);
        return true;
    }
    if (key == VKEY_ESCAPE) {
        menuBack(window);
        return true;
    }
    return false;
}

}  // namespace

void loadPlayerKeys() {
    std::vector<std::string> problems;
    playerKeys = loadKeyBindings(userSettingsFile(), problems);
    // A problem is reported but does not stop the start; the bindings that loadKeyBindings
    // returned are already in use.
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "Talvrin: %s\n", problem.c_str());
    }
    std::fflush(stderr);
    // Done after the load, so that the help page names the keys now bound.
    mainWindow.help.setKeys(playerKeys.climbLabel(), playerKeys.boostLabel(),
                            playerKeys.itemLabel());
}

bool onPlayerKeyDown(WindowHandle window, uintptr_t key, intptr_t lParam) {
    const bool repeat = (lParam & KEY_WAS_DOWN) != 0;
    if (mainWindow.helpShown) {
        // Only a fresh Enter closes the page; other keys are handed back to the caller as not
        // taken.
        if (key == VKEY_RETURN && !repeat) {
            mainWindow.helpShown = false;
            return true;
        }
        return false;
    }
    if (racing()) {
        if (mainWindow.paused) {
            if (key == VKEY_UP || key == VKEY_DOWN) {
                pauseFocus(key == VKEY_DOWN);
                return true;
            }
            if (key == VKEY_RETURN && !repeat) {
                pausePress();
                return true;
            }
            return false;
        }
        // Returns false even when the key flew the craft, so the caller goes on with its own
        // handling of it. Keys that act on the pause panel return true instead.
        if (!mainwindow::raceHeld()) flyKeyDown(key, lParam);
        return false;
    }
    if (menuKeysTaken()) return menuKey(window, key, repeat);
    return false;
}

void onPlayerKeyUp(uintptr_t key, intptr_t lParam) {
    // Releases pass even while the race is paused or held, unlike presses; a key let go during a
    // pause would otherwise still count as held afterwards.
    if (racing()) flyKeyUp(key, lParam);
}

void onPlayerSysKey(bool down, uintptr_t key, intptr_t lParam) {
    // Unbound keys stop here, so the None branches of flyKeyDown and flyKeyUp, which pass any key
    // to the flyer, are not reached with Alt held.
    if (!racing() || playerKeys.actionOf(key, lParam) == FlyAction::None) return;
    if (!down) {
        flyKeyUp(key, lParam);
    } else if (!mainwindow::raceHeld()) {
        flyKeyDown(key, lParam);
    }
}

void onPadDown(WindowHandle window, uint32_t button) {
    if (mainWindow.helpShown) {
        if (button == PAD_A || button == PAD_B || button == PAD_START) {
            mainWindow.helpShown = false;
        }
        return;
    }
    if (racing()) {
        if (mainWindow.paused) {
            NavDirection direction;
            // Left and Right fail the inner test and match no later branch, so they do nothing on
            // the pause panel.
            if (directionOfPad(button, direction) &&
                (direction == NavDirection::Up || direction == NavDirection::Down)) {
                pauseFocus(direction == NavDirection::Down);
            } else if (button == PAD_A) {
                pausePress();
            } else if (button == PAD_B || button == PAD_START) {
                mainwindow::resumeRace();
            }
            return;
        }
        if (mainwindow::raceHeld()) return;
        switch (button) {
            case PAD_A:
            case PAD_RIGHT_TRIGGER:
                pressClimb(inputOfPad(button));
                break;
            case PAD_B:
            case PAD_RIGHT_SHOULDER:
                // With everyPress false the rival is told only when press() reports a change.
                pressBoost(inputOfPad(button), false);
                break;
            case PAD_X:
                useItem();
                break;
            case PAD_START:
                // Start pauses under the same condition as a lost focus does: only when
                // soloRacing() says so.
                if (mainwindow::soloRacing()) mainwindow::pauseRace();
                break;
            default:
                break;
        }
        return;
    }
    if (!menuKeysTaken()) return;
    NavDirection direction;
    if (directionOfPad(button, direction)) {
        menuMove(window, direction);
    } else if (button == PAD_A || button == PAD_START) {
        menuPress(window);
    } else if (button == PAD_B) {
        menuBack(window);
    }
}

// Does not ask raceHeld(), so a button let go during a pause still leaves its set. A and the right
// trigger are separate inputs of the same climb.
void onPadUp(uint32_t button) {
    if (!racing()) return;
    switch (button) {
        case PAD_A:
        case PAD_RIGHT_TRIGGER:
            releaseClimb(inputOfPad(button));
            break;
        case PAD_B:
        case PAD_RIGHT_SHOULDER:
            releaseBoost(inputOfPad(button));
            break;
        default:
            break;
    }
}

void onRaceMouseLift(bool down) {
    if (down) {
        pressClimb(INPUT_MOUSE);
    } else {
        releaseClimb(INPUT_MOUSE);
    }
}

void onFocusLost() {
    if (!racing()) return;
    // Windows sends a key's release to the window that has the focus then, so a key let go
    // elsewhere would stay held here. This runs for a race against a rival too, which is not
    // paused below.
    releaseEverything();
    if (mainwindow::soloRacing() && !mainWindow.paused) {
        mainwindow::pauseRace();
        std::printf("talvrin: the window lost the focus: the race pauses\n");
        std::fflush(stdout);
    }
}

// Tells neither the race nor the rival, as startRaceFromRoom calls it before the new race starts.
void forgetHeldInputs() {
    climbHeld.clear();
    boostHeld.clear();
}

void forgetMenuFocus() {
    menuFocus.forget();
    menuScreen.fieldFocused = true;
    // -1 means that no host row has the focus.
    menuScreen.hostFocused = -1;
}

bool onNetMenuNavigationKey(WindowHandle window, uintptr_t key, intptr_t lParam) {
    const bool repeat = (lParam & KEY_WAS_DOWN) != 0;
    // Must come before the rest, because with the focus on a button the last line takes every key
    // that gets there.
    if (key == VKEY_F1) return false;
    if (menuFocus.inField(SCREEN_NET_MENU, hostsShown())) {
        // The field takes what it takes; the arrows and Tab lead out of it, and Escape with
        // nothing to undo goes back.
        NavDirection direction;
        // For Tab directionOfKey returns false and leaves direction unset; the choice below reads
        // it only for an arrow.
        if (directionOfKey(key, direction) || key == VKEY_TAB) {
            menuFocus.show(SCREEN_NET_MENU);
            NavTarget at;
            const bool moved = key == VKEY_TAB
                                   ? menuFocus.next(SCREEN_NET_MENU, hostsShown(), at)
                                   : menuFocus.move(SCREEN_NET_MENU, hostsShown(), direction, at);
            if (moved) showFocus(window, at);
            return true;
        }
        if (key == VKEY_ESCAPE && !repeat && !menuScreen.joinField.edited()) {
            menuBack(window);
            return true;
        }
        return false;
    }
    if (key == VKEY_BACK) {
        // The focus goes back to the field first, and false then lets the field have this same
        // Backspace.
        focusAddressField();
        return false;
    }
    // menuKey is called for what it does, and its answer is overridden: a key it has no use for is
    // still taken, so it does not reach the field while a button has the focus.
    return menuKey(window, key, repeat) || true;
}

void focusAddressField() {
    menuFocus.forget();
    NavTarget at;
    menuFocus.current(SCREEN_NET_MENU, hostsShown(), at);
    menuFocus.show(SCREEN_NET_MENU);
    // Puts out any lit button, since the caret now shows where the focus is.
    menuScreen.onMouse(NAV_NOWHERE_X, NAV_NOWHERE_Y, false, nullptr);
    menuScreen.fieldFocused = true;
    menuScreen.hostFocused = -1;
}
