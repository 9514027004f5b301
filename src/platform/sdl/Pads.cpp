/*
 * Keeps a list of open controllers and turns SDL's controller events into button-down and
 * button-up messages. A button or axis event first alters the pad's raw reading; update then works
 * out which buttons count as held and posts the differences from the last set, so sticks and
 * triggers take the same path as buttons. Pads are told apart by SDL's instance id, which the
 * messages carry too.
 */
#include "platform/sdl/Pads.h"

#include <algorithm>
#include <vector>

#include "platform/PadState.h"
#include "platform/Window.h"
#include "platform/sdl/Backend.h"

namespace sdlbackend {

namespace {

struct OpenPad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    PadReading reading;
    // The set that the messages posted so far add up to. Only update changes it; set elsewhere, a
    // press or release would go untold.
    uint32_t held = 0;
};

std::vector<OpenPad>& pads() {
    static auto* open = new std::vector<OpenPad>();
    return *open;
}

// The pointer leads into the vector and holds only until a pad is opened or closed.
OpenPad* padById(SDL_JoystickID id) {
    for (OpenPad& pad : pads()) {
        if (pad.id == id) return &pad;
    }
    return nullptr;
}

// SDL's button numbers are the PadButton numbers; the guide and the stick clicks are not used.
bool usedButton(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_X:
        case SDL_CONTROLLER_BUTTON_Y:
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return true;
        default:
            return false;
    }
}

void update(OpenPad& pad, const PadPost& post) {
    const uint32_t held = padButtonsHeld(pad.reading, pad.held);
    forEachPadChange(pad.held, held, [&](bool down, uint32_t button) {
        post(down ? WMSG_PAD_DOWN : WMSG_PAD_UP, button, static_cast<intptr_t>(pad.id));
    });
    pad.held = held;
}

void openPad(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (padById(id) != nullptr) {
        // SDL counts the opens of a controller, so this gives back the second one and the listed
        // pad stays open.
        SDL_GameControllerClose(controller);  // the same pad told twice
        return;
    }
    OpenPad pad;
    pad.controller = controller;
    pad.id = id;
    pads().push_back(pad);
}

void closePad(SDL_JoystickID id, const PadPost& post) {
    OpenPad* pad = padById(id);
    if (pad == nullptr) return;
    // An empty reading makes update post the releases. This has to come before the erase, which
    // ends the entry that pad points to.
    pad->reading = PadReading{};
    update(*pad, post);
    SDL_GameControllerClose(pad->controller);
    auto& open = pads();
    open.erase(
        std::remove_if(open.begin(), open.end(), [id](const OpenPad& p) { return p.id == id; }),
        open.end());
}

// SDL's triggers read 0..32767 and its stick's y grows downwards.
void readAxis(PadReading& reading, uint8_t axis, int value) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            reading.stickX = value;
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            // The axis reaches down to -32768, whose negation would be 32768, one past the top;
            // held at -32767 it becomes 32767.
            reading.stickY = -std::max(value, -32767);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            // Brings the trigger to 0..255: 32767 / 128 is 255 and 16384 / 128 is 128.
            reading.leftTrigger = std::clamp(value, 0, 32767) / 128;
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            reading.rightTrigger = std::clamp(value, 0, 32767) / 128;
            break;
        default:
            break;
    }
}

}  // namespace

void startPads() {
    static bool started = false;
    if (started) return;
    // Set whatever the start answers, so a failed one is not tried again.
    started = true;
    // Pads are read whether or not a window has the focus: a solo race pauses by itself then,
    // and a test's window under Xvfb may never get it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    startSubsystem(SDL_INIT_GAMECONTROLLER);
}

bool translatePadEvent(const SDL_Event& event, const PadPost& post) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added pad, which is a device index, good for opening it; the later events
            // carry the instance id instead.
            openPad(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            closePad(event.cdevice.which, post);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            OpenPad* pad = padById(event.cbutton.which);
            // Still true: the event was a controller's and is dealt with, though there is nothing
            // to post.
            if (pad == nullptr || !usedButton(event.cbutton.button)) return true;
            const uint32_t bit = 1u << event.cbutton.button;
            if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                pad->reading.buttons |= bit;
            } else {
                pad->reading.buttons &= ~bit;
            }
            update(*pad, post);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            OpenPad* pad = padById(event.caxis.which);
            if (pad == nullptr) return true;
            readAxis(pad->reading, event.caxis.axis, event.caxis.value);
            // A movement that leaves the held set as it was posts nothing.
            update(*pad, post);
            return true;
        }
        default:
            return false;
    }
}

int openPads() { return static_cast<int>(pads().size()); }

}  // namespace sdlbackend
