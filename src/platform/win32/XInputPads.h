#pragma once
// Gamepads through XInput, loaded at run time: a Windows without any of its DLLs still starts,
// with no pad. The pads are read with each frame tick; what changed goes to the window as
// WMSG_PAD_DOWN / WMSG_PAD_UP, and a pad pulled out lets go of what it held.
#include <windows.h>

#include <xinput.h>

#include <array>
#include <cstdint>
#include <functional>

#include "platform/PadState.h"

namespace win32backend {

using XInputGetStateEntry = DWORD(WINAPI*)(DWORD user, XINPUT_STATE* state);

class XInputPads {
public:
    // The first of xinput1_4, xinput1_3 and xinput9_1_0 that loads; false with none.
    bool load();
    // Reads through this entry instead of a DLL's (tests).
    void useEntry(XInputGetStateEntry entry);
    bool loaded() const { return getState != nullptr; }
    // Reads the pads; `post(message, button, pad)` for every change. A slot with no pad is asked
    // again only every EMPTY_SLOT_TICKS calls, as asking it costs more than a frame can spare.
    void poll(const std::function<void(uint32_t, uintptr_t, intptr_t)>& post);

    static constexpr int EMPTY_SLOT_TICKS = 100;

private:
    struct Slot {
        bool connected = false;
        uint32_t held = 0;
        int untilAsked = 0;
    };
    XInputGetStateEntry getState = nullptr;
    std::array<Slot, XUSER_MAX_COUNT> slots{};
};

// XInput's reading as the pads' common form.
PadReading padReadingOf(const XINPUT_GAMEPAD& pad);

// The window's pads, polled on each of its frame ticks.
XInputPads& windowPads();

}  // namespace win32backend
