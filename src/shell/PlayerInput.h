#pragma once
// The player's keys and pad buttons beyond the mouse: flying a race (the climb, the boost and the
// item, as the mouse's buttons and the space bar fly it, with the same messages to the rival),
// the pause, and every menu without a pointer.
#include <cstdint>

#include "platform/Window.h"

// Config.ini's [Keys], read once at start; a name no key has is reported on standard error.
void loadPlayerKeys();

// True when the key was the player's and is taken.
bool onPlayerKeyDown(WindowHandle window, uintptr_t key, intptr_t lParam);
void onPlayerKeyUp(uintptr_t key, intptr_t lParam);
// Alt and keys held with it (Windows sends them apart); only a flying key of a race is taken.
void onPlayerSysKey(bool down, uintptr_t key, intptr_t lParam);
void onPadDown(WindowHandle window, uint32_t button);
void onPadUp(uint32_t button);
// The race's left button, one of the climb's holders.
void onRaceMouseLift(bool down);
// Another window took the focus or the window was minimised: nothing stays held, and a solo
// race pauses.
void onFocusLost();
// A new race starts with nothing held.
void forgetHeldInputs();
// A new screen starts its keys' focus at its first button.
void forgetMenuFocus();
// The network menu's keys: the address field takes them while it has the focus; false when
// the field is to have this one.
bool onNetMenuNavigationKey(WindowHandle window, uintptr_t key, intptr_t lParam);
// A typed character on the network menu goes to the field, which takes the focus.
void focusAddressField();
