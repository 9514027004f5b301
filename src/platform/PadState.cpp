/*
 * Turns a raw pad reading into one set of button bits, with the triggers and stick ways as buttons
 * of their own. The caller passes the last result back in, as nothing is remembered here.
 */
#include "platform/PadState.h"

#include "platform/Window.h"

namespace {

bool pastThreshold(int value, bool before, int press, int letGo) {
    // If press were 100 and letGo 60, a rise to 80 would not press, but a fall from 100 to 80
    // would still hold.
    return before ? value > letGo : value >= press;
}

uint32_t bit(uint32_t button) { return 1u << button; }

}  // namespace

uint32_t padButtonsHeld(const PadReading& reading, uint32_t heldBefore) {
    constexpr uint32_t analog = 1u << PAD_LEFT_TRIGGER | 1u << PAD_RIGHT_TRIGGER |
                                1u << PAD_STICK_UP | 1u << PAD_STICK_DOWN | 1u << PAD_STICK_LEFT |
                                1u << PAD_STICK_RIGHT;
    // Analog bits in the raw buttons are dropped, so only the thresholds below decide them.
    uint32_t held = reading.buttons & ~analog & ((1u << PAD_BUTTONS) - 1);
    struct Axis {
        uint32_t button;
        int value;
        int press, letGo;
    };
    const Axis axes[] = {
        {PAD_LEFT_TRIGGER, reading.leftTrigger, PAD_TRIGGER_PRESS, PAD_TRIGGER_LET_GO},
        {PAD_RIGHT_TRIGGER, reading.rightTrigger, PAD_TRIGGER_PRESS, PAD_TRIGGER_LET_GO},
        {PAD_STICK_UP, reading.stickY, PAD_STICK_PRESS, PAD_STICK_LET_GO},
        {PAD_STICK_DOWN, -reading.stickY, PAD_STICK_PRESS, PAD_STICK_LET_GO},
        {PAD_STICK_LEFT, -reading.stickX, PAD_STICK_PRESS, PAD_STICK_LET_GO},
        {PAD_STICK_RIGHT, reading.stickX, PAD_STICK_PRESS, PAD_STICK_LET_GO},
    };
    for (const Axis& axis : axes) {
        if (pastThreshold(axis.value, (heldBefore & bit(axis.button)) != 0, axis.press,
                          axis.letGo)) {
            held |= bit(axis.button);
        }
    }
    return held;
}
