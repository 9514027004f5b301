/*
 * Turns SDL's events into the Windows-style messages that window procedures expect. gatherEvents
 * empties SDL's queue through translate, which offers each event to the pads first, then finds the
 * window by its SDL id and posts messages with key codes, button flags and picture positions
 * packed as Windows packs them. Events about size, exposure and visibility also set flags on the
 * window, which ask for a new paint or mark it as unseen. Faults of the X11 connection are acted
 * on apart from this, by actOnX11Faults, which ends the windows concerned by posting WMSG_CLOSE.
 */
#include <SDL.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>

#include "platform/PictureFit.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/Pads.h"
#include "platform/sdl/WindowState.h"
#include "platform/sdl/X11Desktop.h"
#include "platform/sdl/X11Errors.h"

namespace sdlwindow {

namespace {

constexpr uint32_t WMSG_RBUTTONUP = 0x0205;
// These flags are single bits, joined in the wParam of mouse messages by mouseKeyState.
constexpr uintptr_t MK_LBUTTON = 0x0001;
constexpr uintptr_t MK_RBUTTON = 0x0002;
constexpr uintptr_t MK_SHIFT = 0x0004;
constexpr uintptr_t MK_CONTROL = 0x0008;
constexpr uintptr_t MK_MBUTTON = 0x0010;

PlatformWindow* windowById(uint32_t id) {
    for (PlatformWindow* window : state().windows) {
        // Destroyed windows stay in the list, hence the test of alive. The null for an unknown id
        // may go straight into post and picturePosition, which both accept it.
        if (window->alive && window->sdlId == id) {
            return window;
        }
    }
    return nullptr;
}

struct KeyCode {
    SDL_Keycode key;
    uintptr_t virtualKey;
};

// Looked through from the start, after virtualKey has dealt with letters, digits and F1 to F12.
// Several keys may share a code, as both Shifts do with 16; placeBits then tells them apart in
// lParam.
constexpr KeyCode KEY_CODES[] = {
    {SDLK_BACKSPACE, 8},      {SDLK_TAB, 9},
    {SDLK_RETURN, 13},        {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},        {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},         {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},          {SDLK_RALT, 18},
    {SDLK_PAUSE, 19},         {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},        {SDLK_SPACE, 32},
    {SDLK_PAGEUP, 33},        {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},           {SDLK_HOME, 36},
    {SDLK_LEFT, 37},          {SDLK_UP, 38},
    {SDLK_RIGHT, 39},         {SDLK_DOWN, 40},
    {SDLK_PRINTSCREEN, 44},   {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},        {SDLK_LGUI, 91},
    {SDLK_RGUI, 92},          {SDLK_APPLICATION, 93},
    {SDLK_KP_0, 96},          {SDLK_KP_1, 97},
    {SDLK_KP_2, 98},          {SDLK_KP_3, 99},
    {SDLK_KP_4, 100},         {SDLK_KP_5, 101},
    {SDLK_KP_6, 102},         {SDLK_KP_7, 103},
    {SDLK_KP_8, 104},         {SDLK_KP_9, 105},
    {SDLK_KP_MULTIPLY, 106},  {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},     {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, 111},    {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145},   {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},       {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},        {SDLK_PERIOD, 190},
    {SDLK_SLASH, 191},        {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219},  {SDLK_BACKSLASH, 220},
    {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},
};

// Windows virtual-key codes, by the key's meaning on the user's layout as Windows gives them.
uintptr_t virtualKey(const SDL_Keysym& key) {
    SDL_Keycode code = key.sym;
    // SDL names letter keys by their small letter whether or not Shift is held, while Windows uses
    // the capital's code: 'a', 97, becomes 65.
    if (code >= 'a' && code <= 'z') return static_cast<uintptr_t>(code - 'a' + 'A');
    if (code >= '0' && code <= '9') return static_cast<uintptr_t>(code);
    // F1 is 112 and the rest follow in order, so F5 gives 116.
    if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<uintptr_t>(112 + code - SDLK_F1);
    for (const KeyCode& known : KEY_CODES) {
        if (known.key == code) return known.virtualKey;
    }
    // A letter or digit key whose symbol is not ASCII on this layout: go by its place.
    SDL_Scancode place = key.scancode;
    // On a Cyrillic layout, for instance, the key at the place of A has a Cyrillic symbol that
    // nothing above matches; its place still gives 65.
    if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) {
        return static_cast<uintptr_t>('A' + place - SDL_SCANCODE_A);
    }
    // SDL's scancodes run from 1 to 9 with 0 after them, so 0 cannot be part of this range and has
    // its own line.
    if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) {
        return static_cast<uintptr_t>('1' + place - SDL_SCANCODE_1);
    }
    if (place == SDL_SCANCODE_0) return '0';
    // No key has the code 0; translate drops such an event.
    return 0;
}

uintptr_t mouseKeyState(uint32_t buttons) {
    uintptr_t state = 0;
    if (buttons & SDL_BUTTON_LMASK) state |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) state |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) state |= MK_MBUTTON;
    // The modifiers are those held now, while the event is translated. The left button with Shift
    // gives 0x0001 | 0x0004, which is 5.
    SDL_Keymod mods = SDL_GetModState();
    if (mods & KMOD_SHIFT) state |= MK_SHIFT;
    if (mods & KMOD_CTRL) state |= MK_CONTROL;
    return state;
}

}  // namespace

intptr_t picturePosition(const PlatformWindow* window, int x, int y) {
    // Without a window or picture there is nothing to fit, and the position goes out as it came.
    if (window == nullptr || window->sdl == nullptr || window->surface.empty()) {
        return packMousePosition(x, y);
    }
    int clientWidth = 0;
    int clientHeight = 0;
    // Asked anew at each call, because the user can resize the window while the picture keeps its
    // own size.
    SDL_GetWindowSize(window->sdl, &clientWidth, &clientHeight);
    const Surface& picture = window->surface;
    FitRect fit = fitPicture(picture.width, picture.height, clientWidth, clientHeight);
    PicturePoint point = clientToPicture(fit, picture.width, picture.height, x, y);
    // x goes into the low 16 bits and y into the next 16, each read back as a signed number, as
    // the error box does.
    return packMousePosition(point.x, point.y);
}

bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
    // F11 counts with or without modifiers, Enter only while either Alt is held.
    if (key.keysym.sym == SDLK_F11) return true;
    bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

void toggleFullscreen(PlatformWindow& window) {
    SDL_Window* sdl = window.sdl;
    if (sdl == nullptr) return;
    // Asked first: a window that covers the screen by hand does not carry SDL's fullscreen flag,
    // so the later branches would take it for an ordinary window and save the screen's size as its
    // place.
    if (window.coversScreen) {
        const SDL_Rect& back = window.windowedPlace;
        SDL_SetWindowSize(sdl, back.w, back.h);
        SDL_SetWindowPosition(sdl, back.x, back.y);
        window.coversScreen = false;
    } else if ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(sdl, 0);
    } else if (x11desktop::windowManagerRuns(sdl)) {
        // The desktop kind of fullscreen keeps the screen's mode and stretches the window instead.
        SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Nobody would act on SDL's request, and SDL would take the window for fullscreen all the
        // same (the picture scaled to a screen it does not cover): the window covers the screen
        // it is on by hand.
        const int display = SDL_GetWindowDisplayIndex(sdl);
        SDL_Rect screen;
        // Nothing has been changed yet at this point, so a failure leaves the window as it was.
        if (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0) return;
        SDL_Rect& back = window.windowedPlace;
        // The place is saved before the move. A window at 100,80 on a screen that begins at 1920,0
        // goes to 1920,0, and the next toggle brings it back to 100,80 in its old size.
        SDL_GetWindowPosition(sdl, &back.x, &back.y);
        SDL_GetWindowSize(sdl, &back.w, &back.h);
        SDL_SetWindowPosition(sdl, screen.x, screen.y);
        SDL_SetWindowSize(sdl, screen.w, screen.h);
        window.coversScreen = true;
    }
    // Every branch that got here changed the window's size or mode, so the picture has to be drawn
    // and shown afresh.
    window.invalid = true;
    window.shownInPlace = false;
}

// lParam's bits 16 to 24 as Windows fills them for the keys it tells apart by them: the left and
// right Shift by their scan code, the right Ctrl and Alt, the arrows and the keypad's Enter by the
// extended-key bit.
uint32_t placeBits(const SDL_Keysym& key) {
    // Bit 24 tells two keys with the same scan code apart: the left Ctrl gives 0x001D0000, the
    // right one 0x011D0000.
    constexpr uint32_t EXTENDED = 1u << 24;
    switch (key.sym) {
        case SDLK_LSHIFT:
            return 0x2Au << 16;
        case SDLK_RSHIFT:
            return 0x36u << 16;
        case SDLK_LCTRL:
            return 0x1Du << 16;
        case SDLK_RCTRL:
            return 0x1Du << 16 | EXTENDED;
        case SDLK_LALT:
            return 0x38u << 16;
        case SDLK_RALT:
            return 0x38u << 16 | EXTENDED;
        case SDLK_KP_ENTER:
            return 0x1Cu << 16 | EXTENDED;
        case SDLK_UP:
            return 0x48u << 16 | EXTENDED;
        case SDLK_DOWN:
            return 0x50u << 16 | EXTENDED;
        case SDLK_LEFT:
            return 0x4Bu << 16 | EXTENDED;
        case SDLK_RIGHT:
            return 0x4Du << 16 | EXTENDED;
        default:
            // Other keys carry no scan code, so a procedure has to know them by the virtual key in
            // wParam.
            return 0;
    }
}

// A pad belongs to no window: its buttons go to every window (the game has one).
void postToEveryWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Given to the pads by translate as their way to post, which is why it takes no window.
    for (PlatformWindow* window : state().windows) {
        if (window->alive) post(window, message, wParam, lParam);
    }
}

void translate(const SDL_Event& event) {
    // The pads come first; an event they take goes no further.
    if (sdlbackend::translatePadEvent(event, postToEveryWindow)) {
        return;
    }
    switch (event.type) {
        case SDL_WINDOWEVENT: {
            PlatformWindow* window = windowById(event.window.windowID);
            if (window == nullptr) break;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                // Only posted: the window lives on until its procedure has dealt with the message,
                // and it may decline.
                post(window, WMSG_CLOSE, 0, 0);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                post(window, WMSG_KILLFOCUS, 0, 0);
            } else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                post(window, WMSG_SIZE, SIZE_MINIMISED, 0);
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // What was on the window may be gone or have the wrong size, so it is painted
                // again and no longer counts as shown in place.
                window->invalid = true;
                window->shownInPlace = false;
            }
            // Any of these may come alone, depending on the window manager; an exposure means
            // the window shows at least in part.
            switch (event.window.event) {
                // A switch of its own beside the chain above, because an event can matter to both:
                // minimising posts WMSG_SIZE there and marks the window unseen here.
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    window->unseen = true;
                    window->shownInPlace = false;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_EXPOSED:
                    // Only a window that was unseen needs a new paint on these events; an exposure
                    // has asked for one already.
                    if (window->unseen) window->invalid = true;
                    window->unseen = false;
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            PlatformWindow* window = windowById(event.motion.windowID);
            // For an unknown window the position is left unfitted and post drops the message.
            post(window, WMSG_MOUSEMOVE, mouseKeyState(event.motion.state),
                 picturePosition(window, event.motion.x, event.motion.y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            PlatformWindow* window = windowById(event.wheel.windowID);
            int notches = event.wheel.y;
            // With flipped scrolling SDL reports the opposite sign; this turns it back, so up is
            // positive in either setting.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // Keeps the product below within 16 bits: 100 notches make 12000, and the limit is
            // 32767.
            notches = std::clamp(notches, -100, 100);
            if (window != nullptr && notches != 0) {
                // Windows counts 120 for a notch and puts the turn, as a signed 16-bit number,
                // into the high half of wParam. Three notches down are -360, which is 0xFE98
                // there.
                const uint16_t turn = static_cast<uint16_t>(static_cast<int16_t>(notches * 120));
                post(window, WMSG_MOUSEWHEEL,
                     static_cast<uintptr_t>(turn) << 16 |
                         mouseKeyState(SDL_GetMouseState(nullptr, nullptr)),
                     0);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            PlatformWindow* window = windowById(event.button.windowID);
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            uint32_t message = 0;
            if (event.button.button == SDL_BUTTON_LEFT) {
                message = down ? WMSG_LBUTTONDOWN : WMSG_LBUTTONUP;
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                message = down ? WMSG_RBUTTONDOWN : WMSG_RBUTTONUP;
            }
            // Other buttons leave the message at zero and post nothing; the middle one shows only
            // as a flag in other mouse messages.
            if (message != 0) {
                // A button event names just the one button that changed, so the flags for all of
                // them are asked from SDL.
                post(window, message, mouseKeyState(SDL_GetMouseState(nullptr, nullptr)),
                     picturePosition(window, event.button.x, event.button.y));
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            PlatformWindow* window = windowById(event.key.windowID);
            if (window != nullptr && isFullscreenToggle(event.key)) {
                // Holding the keys would otherwise flip the window to and fro. Repeats and
                // releases that match are swallowed too, so the procedure does not see half of a
                // key stroke.
                if (event.type == SDL_KEYDOWN && !event.key.repeat) toggleFullscreen(*window);
                break;
            }
            uintptr_t key = virtualKey(event.key.keysym);
            if (key == 0) break;
            // lParam as Windows fills it: repeat count 1, the key's place, bit 30 the previous
            // state, bit 31 up.
            uint32_t bits = 1 | placeBits(event.key.keysym);
            if (event.type == SDL_KEYUP) {
                // Sets bits 31 and 30 together, since a key that is released was down before.
                bits |= 0xC0000000u;
            } else if (event.key.repeat) {
                bits |= 0x40000000u;
            }
            // Where intptr_t has 64 bits the value stays positive even for a release, so bit 31
            // has to be tested as a bit and not as a sign.
            post(window, event.type == SDL_KEYDOWN ? WMSG_KEYDOWN : WMSG_KEYUP, key,
                 static_cast<intptr_t>(bits));
            break;
        }
        case SDL_TEXTINPUT: {
            PlatformWindow* window = windowById(event.text.windowID);
            // One message per character, as Windows sends it; only plain ASCII is passed on,
            // the game types nothing else.
            for (const char* c = event.text.text; *c != '\0'; ++c) {
                const auto code = static_cast<unsigned char>(*c);
                // The text is UTF-8, and each byte of a character outside ASCII is 128 or more, so
                // such a character is dropped whole. An 'A' posts 65 with a repeat count of 1.
                if (code >= 32 && code < 127) post(window, WMSG_CHAR, code, 1);
            }
            break;
        }
        case SDL_SYSWMEVENT:
            x11errors::noteEvent(event.syswm.msg);
            break;
        default:
            // SDL's quit event follows the last window's close request, which is posted above.
            break;
    }
}

void actOnX11Faults() {
    SDL_Window* lost = nullptr;
    // More than one fault may be waiting, so they are taken one by one until none is left.
    for (;;) {
        const x11errors::Fault fault = x11errors::takeFault(&lost);
        if (fault == x11errors::Fault::NONE) return;
        WindowState& s = state();
        if (fault == x11errors::Fault::REFUSED) {
            std::fprintf(stderr, "%s\n", x11errors::refusalLine());
            std::fflush(stderr);
            // Besides closing the windows below, this flag ends the loop of an open error box.
            s.refused = true;
        }
        for (PlatformWindow* window : s.windows) {
            if (!window->alive || window->sdl == nullptr) continue;
            // A lost window concerns only itself; any other fault goes on to all live windows.
            if (fault == x11errors::Fault::WINDOW_GONE && window->sdl != lost) continue;
            window->x11.reset();
            // Set at once, while the close message waits in the queue: the error box runs its own
            // loop without reading that queue and leaves it by this flag.
            window->lostOutside = true;
            // post only adds to the queue and runs no procedure, so the list of windows does not
            // change under the loop.
            post(window, WMSG_CLOSE, 0, 0);
        }
    }
}

void gatherEvents(bool sockets) {
    // Without running video this part is left out, but the sockets below are still looked at.
    if (videoRunning()) {
        SDL_Event event;
        // Goes on until SDL has nothing left, so one call can queue many messages.
        while (SDL_PollEvent(&event)) {
            translate(event);
        }
    }
    // A caller that passes false gets SDL's events alone.
    if (sockets && sdlbackend::socketsWatched()) {
        sdlbackend::pollSockets(0, NO_FD);
    }
}

}  // namespace sdlwindow
