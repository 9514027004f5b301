/*
 * Polls the XInput slots, reduces each state to a mask of held buttons and posts its differences
 * from the slot's previous mask as down and up messages. load or useEntry must supply the entry
 * first, as poll returns at once without one. Held masks and empty-slot countdowns last from one
 * poll to the next.
 */
#include "platform/win32/XInputPads.h"

#include "platform/Window.h"

namespace win32backend {

namespace {

struct ButtonBit {
    WORD xinput;
    uint32_t button;
};

constexpr ButtonBit BUTTON_BITS[] = {
    {XINPUT_GAMEPAD_A, PAD_A},
    {XINPUT_GAMEPAD_B, PAD_B},
    {XINPUT_GAMEPAD_X, PAD_X},
    {XINPUT_GAMEPAD_Y, PAD_Y},
    {XINPUT_GAMEPAD_BACK, PAD_BACK},
    {XINPUT_GAMEPAD_START, PAD_START},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, PAD_LEFT_SHOULDER},
    {XINPUT_GAMEPAD_RIGHT_SHOULDER, PAD_RIGHT_SHOULDER},
    {XINPUT_GAMEPAD_DPAD_UP, PAD_UP},
    {XINPUT_GAMEPAD_DPAD_DOWN, PAD_DOWN},
    {XINPUT_GAMEPAD_DPAD_LEFT, PAD_LEFT},
    {XINPUT_GAMEPAD_DPAD_RIGHT, PAD_RIGHT},
};

}  // namespace

PadReading padReadingOf(const XINPUT_GAMEPAD& pad) {
    PadReading reading;
    for (const ButtonBit& b : BUTTON_BITS) {
        // xinput is a mask but button is a bit position, so a button numbered 3 sets 1u << 3, or
        // 8.
        if ((pad.wButtons & b.xinput) != 0) reading.buttons |= 1u << b.button;
    }
    reading.leftTrigger = pad.bLeftTrigger;
    reading.rightTrigger = pad.bRightTrigger;
    reading.stickX = pad.sThumbLX;
    reading.stickY = pad.sThumbLY;
    return reading;
}

bool XInputPads::load() {
    if (getState != nullptr) return true;
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
        HMODULE library = LoadLibraryW(name);
        if (library == nullptr) continue;
        auto entry = reinterpret_cast<XInputGetStateEntry>(
            reinterpret_cast<void*>(GetProcAddress(library, "XInputGetState")));
        if (entry != nullptr) {
            // The library stays loaded from here on, since getState points into its code.
            getState = entry;
            return true;
        }
        FreeLibrary(library);
    }
    return false;
}

void XInputPads::useEntry(XInputGetStateEntry entry) {
    getState = entry;
    // Drops old countdowns too, so the next poll asks every slot.
    slots = {};
}

void XInputPads::poll(const std::function<void(uint32_t, uintptr_t, intptr_t)>& post) {
    if (getState == nullptr) return;
    for (DWORD user = 0; user < XUSER_MAX_COUNT; ++user) {
        Slot& slot = slots[user];
        if (!slot.connected && slot.untilAsked > 0) {
            // A slot set to 100 skips the next 100 polls and is asked again on the one after.
            --slot.untilAsked;
            continue;
        }
        XINPUT_STATE state{};
        const bool connected = getState(user, &state) == ERROR_SUCCESS;
        // A failed read counts as nothing held, so buttons still down are posted as released.
        const uint32_t held =
            connected ? padButtonsHeld(padReadingOf(state.Gamepad), slot.held) : 0;
        forEachPadChange(slot.held, held, [&](bool down, uint32_t button) {
            post(down ? WMSG_PAD_DOWN : WMSG_PAD_UP, button, static_cast<intptr_t>(user));
        });
        slot.held = held;
        slot.connected = connected;
        if (!connected) slot.untilAsked = EMPTY_SLOT_TICKS;
    }
}

XInputPads& windowPads() {
    static auto* pads = new XInputPads();
    return *pads;
}

}  // namespace win32backend
