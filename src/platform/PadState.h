#pragma once
// What a gamepad holds, read the same way from SDL's game controllers and from XInput: the
// digital buttons as bits of PadButton, the triggers and the left stick as they read. A trigger
// or a stick way counts as pressed past its threshold and as let go only well back, so a pad
// that reads near the threshold does not press and let go frame after frame.
#include <cstdint>

struct PadReading {
    uint32_t buttons = 0;  // 1 << PadButton for each digital button down
    int leftTrigger = 0;   // 0..255
    int rightTrigger = 0;
    int stickX = 0;  // -32768..32767, right positive
    int stickY = 0;  // up positive
};

// The buttons held, analog ones included, given those held at the last reading.
uint32_t padButtonsHeld(const PadReading& reading, uint32_t heldBefore);

// Calls `change(down, button)` for each button that went up (first) or down between the two.
template <typename Change>
void forEachPadChange(uint32_t before, uint32_t now, Change change) {
    for (uint32_t button = 0; button < 32; ++button) {
        const uint32_t bit = 1u << button;
        if ((before & bit) != 0 && (now & bit) == 0) change(false, button);
    }
    for (uint32_t button = 0; button < 32; ++button) {
        const uint32_t bit = 1u << button;
        if ((before & bit) == 0 && (now & bit) != 0) change(true, button);
    }
}
