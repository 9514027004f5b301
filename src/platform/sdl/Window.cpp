#include "platform/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>
#include <vector>

#include "platform/ErrorBox.h"
#include "platform/IconImage.h"
#include "platform/PictureFit.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/FrameConvert.h"
#include "platform/sdl/X11Errors.h"
#include "platform/sdl/X11Present.h"

// The program's icon, linked into the program from the generator's talvrin.ico. Weak: the tests
// and tools built without it keep the desktop's icon.
extern const uint8_t TALVRIN_ICON[] __attribute__((weak));
extern const size_t TALVRIN_ICON_SIZE __attribute__((weak));

struct PlatformWindow {
    WindowProc proc = nullptr;
    SDL_Window* sdl = nullptr;
    // The picture in the window's own pixel format, for presents that scale it.
    SDL_Surface* staging = nullptr;
    // Our own X11 image for presents at the picture's size; null where there is none.
    std::unique_ptr<X11Present> x11;
    bool x11Tried = false;
    uint32_t sdlId = 0;
    Surface surface;
    bool invalid = false;
    bool presentFailed = false;
    // Whether the window's frame buffer and the screen hold the last picture presented, so that a
    // present may send only the rows that changed. Exposure, a new size or a scaled present
    // breaks it.
    bool shownInPlace = false;
    const void* shownPixels = nullptr;
    // What the paint under way changed since the last paint, when the game says so; it holds
    // only if that paint was also the last present (no picture shown outside a paint since).
    std::vector<PixelRect> damage;
    bool damageKnown = false;
    bool lastPresentPainted = false;
    // A destroyed window stays as a tombstone: handles to it may still be held and used.
    bool alive = true;
    // Destroyed from outside: nothing is drawn into it any more, its close is on its way.
    bool lostOutside = false;
};

namespace {

constexpr uint32_t WMSG_RBUTTONUP = 0x0205;
constexpr uintptr_t MK_LBUTTON = 0x0001;
constexpr uintptr_t MK_RBUTTON = 0x0002;
constexpr uintptr_t MK_SHIFT = 0x0004;
constexpr uintptr_t MK_CONTROL = 0x0008;
constexpr uintptr_t MK_MBUTTON = 0x0010;
constexpr int USER_TIMER_MINIMUM = 10;
constexpr int64_t FOREVER = std::numeric_limits<int64_t>::max();
// Where the system's events cannot be waited for together with the sockets (no X11 connection
// to poll), the wait looks at SDL's queue at this step: at most 250 wake-ups a second.
constexpr int SOCKET_POLL_STEP_MS = 4;
constexpr int NO_FD = -1;

struct WindowClass {
    std::string name;
    WindowProc proc;
    int iconResource;
};

struct Message {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    SocketHandle socket = NO_SOCKET;
};

struct Timer {
    WindowHandle window;
    int id;
    int periodMs;
    int64_t dueMs;
};

struct WindowState {
    std::vector<WindowClass> classes;
    std::vector<PlatformWindow*> windows;
    std::deque<Message> queue;
    std::vector<Timer> timers;
    bool quitPosted = false;
    int quitCode = 0;
    // The program ends with 1 whatever the game's quit says: the X server refused a request.
    bool refused = false;
    Surface noSurface;
    // The X11 connection's descriptor, polled together with the sockets; NO_FD elsewhere.
    int displayFd = NO_FD;
    bool displayFdKnown = false;
};

WindowState& state() {
    static auto* windowState = new WindowState();
    return *windowState;
}

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool sameName(const std::string& a, const char* b) { return SDL_strcasecmp(a.c_str(), b) == 0; }

bool alive(WindowHandle window) { return window != nullptr && window->alive; }

void post(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
          SocketHandle socket = NO_SOCKET) {
    if (alive(window)) {
        state().queue.push_back(Message{window, message, wParam, lParam, socket});
    }
}

void fillBars(SDL_Surface* target, const FitRect& fit) {
    uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    for (const SDL_Rect& bar : barsAround(fit, target->w, target->h)) {
        SDL_FillRect(target, &bar, black);
    }
}

SDL_Surface* stagingFor(PlatformWindow& window, const SDL_Surface* target) {
    uint32_t format = target->format->format;
    SDL_Surface* staging = window.staging;
    if (staging == nullptr || staging->format->format != format ||
        staging->w != window.surface.width || staging->h != window.surface.height) {
        SDL_FreeSurface(staging);
        staging = SDL_CreateRGBSurfaceWithFormat(0, window.surface.width, window.surface.height,
                                                 SDL_BITSPERPIXEL(format), format);
        window.staging = staging;
    }
    return staging;
}

// The picture may be written: the present thread has read the one handed over.
void waitForPictureRead(PlatformWindow& window) {
    if (window.x11 != nullptr) window.x11->idle();
}

// At the picture's size on X11 the present thread shows it (X11Present.h). False where there is
// no such image, and SDL's frame buffer shows the picture.
bool presentThroughX11(PlatformWindow& window, const std::vector<PixelRect>* damage) {
    const Surface& picture = window.surface;
    if (window.x11 != nullptr &&
        (window.x11->width() != picture.width || window.x11->height() != picture.height)) {
        window.x11.reset();
        window.x11Tried = false;
    }
    if (!window.x11Tried) {
        window.x11Tried = true;
        window.x11 = X11Present::open(window.sdl, picture.width, picture.height);
    }
    if (window.x11 == nullptr) return false;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.sdl, &width, &height);
    FitRect fit = fitPicture(picture.width, picture.height, width, height);
    if (fit.width != picture.width || fit.height != picture.height) return false;
    const bool whole = !(window.shownInPlace && window.shownPixels == window.x11.get());
    window.x11->show(picture, fit, width, height, whole, damage);
    window.shownInPlace = true;
    window.shownPixels = window.x11.get();
    return true;
}

// The window's own frame buffer (X11's shared-memory image): no GL, no texture upload. At the
// picture's size the shuffle writes straight into it, and once a picture is shown only the rows
// that changed go to the screen, none when nothing did; any other size is scaled from a copy in
// the window's format, nearest-neighbour at whole multiples and smooth otherwise.
void present(PlatformWindow& window, const std::vector<PixelRect>* damage = nullptr) {
    if (!window.alive || window.sdl == nullptr || window.surface.empty() || window.lostOutside ||
        sdlbackend::shutDown()) {
        return;
    }
    if (presentThroughX11(window, damage)) return;
    waitForPictureRead(window);
    SDL_Surface* target = SDL_GetWindowSurface(window.sdl);
    if (target == nullptr) {
        if (!window.presentFailed) {
            std::fprintf(stderr, "Talvrin: the window cannot show pictures: %s\n", SDL_GetError());
            window.presentFailed = true;
        }
        window.shownInPlace = false;
        return;
    }
    const Surface& picture = window.surface;
    FitRect fit = fitPicture(picture.width, picture.height, target->w, target->h);
    uint32_t format = target->format->format;
    bool direct = fit.width == picture.width && fit.height == picture.height &&
                  target->format->BytesPerPixel == 4;
    // A frame buffer SDL made anew holds none of our pixels.
    bool inPlace = direct && window.shownInPlace && window.shownPixels == target->pixels;
    if (!inPlace) fillBars(target, fit);
    if (direct) {
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        auto* at = static_cast<uint8_t*>(target->pixels) +
                   static_cast<size_t>(fit.y) * target->pitch + static_cast<size_t>(fit.x) * 4;
        std::vector<SDL_Rect> changed;
        if (inPlace) {
            inPlace = convertChangedPlaces(picture, at, target->pitch, format, damage, changed);
        }
        if (!inPlace) convertPicture(picture, at, target->pitch, format);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (inPlace) {
            for (SDL_Rect& r : changed) {
                r.x += fit.x;
                r.y += fit.y;
            }
            if (!changed.empty()) {
                SDL_UpdateWindowSurfaceRects(window.sdl, changed.data(),
                                             static_cast<int>(changed.size()));
            }
            return;
        }
    } else if (SDL_Surface* staging = stagingFor(window, target)) {
        convertPicture(picture, staging->pixels, staging->pitch, format);
        SDL_Rect to{fit.x, fit.y, fit.width, fit.height};
        if (wholeMultiple(fit, picture.width, picture.height) ||
            staging->format->BytesPerPixel != 4) {
            SDL_SoftStretch(staging, nullptr, target, &to);
        } else {
            SDL_SoftStretchLinear(staging, nullptr, target, &to);
        }
    }
    bool shown = SDL_UpdateWindowSurface(window.sdl) == 0;
    window.shownInPlace = shown && direct;
    window.shownPixels = target->pixels;
}

void destroyWindow(WindowHandle window) {
    if (!alive(window)) {
        return;
    }
    // The procedure still sees a whole window while it handles its destroy message.
    if (window->proc != nullptr) {
        window->proc(window, WMSG_DESTROY, 0, 0);
    }
    window->alive = false;
    WindowState& s = state();
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [window](const Timer& t) { return t.window == window; }),
                   s.timers.end());
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                                 [window](const Message& m) { return m.window == window; }),
                  s.queue.end());
    // The present thread keeps a connection of its own, which outlives SDL's.
    window->x11.reset();
    if (!sdlbackend::shutDown()) {
        SDL_FreeSurface(window->staging);
        x11errors::destroyWindow(window->sdl);
    }
    window->staging = nullptr;
    window->sdl = nullptr;
    window->surface.release();
}

PlatformWindow* windowById(uint32_t id) {
    for (PlatformWindow* window : state().windows) {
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
    if (code >= 'a' && code <= 'z') return static_cast<uintptr_t>(code - 'a' + 'A');
    if (code >= '0' && code <= '9') return static_cast<uintptr_t>(code);
    if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<uintptr_t>(112 + code - SDLK_F1);
    for (const KeyCode& known : KEY_CODES) {
        if (known.key == code) return known.virtualKey;
    }
    // A letter or digit key whose symbol is not ASCII on this layout: go by its place.
    SDL_Scancode place = key.scancode;
    if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) {
        return static_cast<uintptr_t>('A' + place - SDL_SCANCODE_A);
    }
    if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) {
        return static_cast<uintptr_t>('1' + place - SDL_SCANCODE_1);
    }
    if (place == SDL_SCANCODE_0) return '0';
    return 0;
}

uintptr_t mouseKeyState(uint32_t buttons) {
    uintptr_t state = 0;
    if (buttons & SDL_BUTTON_LMASK) state |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) state |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) state |= MK_MBUTTON;
    SDL_Keymod mods = SDL_GetModState();
    if (mods & KMOD_SHIFT) state |= MK_SHIFT;
    if (mods & KMOD_CTRL) state |= MK_CONTROL;
    return state;
}

// A position in the window, as a position in its picture, which may be shown larger.
intptr_t picturePosition(const PlatformWindow* window, int x, int y) {
    if (window == nullptr || window->sdl == nullptr || window->surface.empty()) {
        return packMousePosition(x, y);
    }
    int clientWidth = 0;
    int clientHeight = 0;
    SDL_GetWindowSize(window->sdl, &clientWidth, &clientHeight);
    const Surface& picture = window->surface;
    FitRect fit = fitPicture(picture.width, picture.height, clientWidth, clientHeight);
    PicturePoint point = clientToPicture(fit, picture.width, picture.height, x, y);
    return packMousePosition(point.x, point.y);
}

// F11 and Alt+Enter are the window's own, as a window manager's keys are: the game never sees
// them.
bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
    if (key.keysym.sym == SDLK_F11) return true;
    bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

void toggleFullscreen(PlatformWindow& window) {
    if (window.sdl == nullptr) return;
    bool full = (SDL_GetWindowFlags(window.sdl) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window.sdl, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window.invalid = true;
    window.shownInPlace = false;
}

void translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: {
            PlatformWindow* window = windowById(event.window.windowID);
            if (window == nullptr) break;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                post(window, WMSG_CLOSE, 0, 0);
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                window->invalid = true;
                window->shownInPlace = false;
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            PlatformWindow* window = windowById(event.motion.windowID);
            post(window, WMSG_MOUSEMOVE, mouseKeyState(event.motion.state),
                 picturePosition(window, event.motion.x, event.motion.y));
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
            if (message != 0) {
                post(window, message, mouseKeyState(SDL_GetMouseState(nullptr, nullptr)),
                     picturePosition(window, event.button.x, event.button.y));
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            PlatformWindow* window = windowById(event.key.windowID);
            if (window != nullptr && isFullscreenToggle(event.key)) {
                if (event.type == SDL_KEYDOWN && !event.key.repeat) toggleFullscreen(*window);
                break;
            }
            uintptr_t key = virtualKey(event.key.keysym);
            if (key == 0) break;
            // lParam as Windows fills it: repeat count 1, bit 30 the previous state, bit 31 up.
            uint32_t bits = 1;
            if (event.type == SDL_KEYUP) {
                bits |= 0xC0000000u;
            } else if (event.key.repeat) {
                bits |= 0x40000000u;
            }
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

bool videoRunning() { return !sdlbackend::shutDown() && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

void gatherEvents() {
    if (videoRunning()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            translate(event);
        }
    }
    if (sdlbackend::socketsWatched()) {
        sdlbackend::pollSockets(0, NO_FD);
    }
}

// What one pump may still produce: a timer or a paint that keeps coming back would otherwise
// hold the pump for ever when a frame is slower than the timer.
struct PumpLimits {
    std::vector<std::pair<WindowHandle, int>> timersFired;
    bool painted = false;
};

// Windows' order: posted and input messages, then the quit message, then a paint for an invalid
// window, then a due timer.
bool takeNext(Message& out, PumpLimits* limits) {
    WindowState& s = state();
    if (!s.queue.empty()) {
        out = s.queue.front();
        s.queue.pop_front();
        return true;
    }
    if (s.quitPosted) {
        s.quitPosted = false;
        out = Message{nullptr, WMSG_QUIT, static_cast<uintptr_t>(s.quitCode), 0};
        return true;
    }
    if (limits == nullptr || !limits->painted) {
        for (PlatformWindow* window : s.windows) {
            if (window->alive && window->invalid) {
                // Validated here as well, so a procedure that skips beginPaint gets one paint.
                window->invalid = false;
                if (limits != nullptr) limits->painted = true;
                out = Message{window, WMSG_PAINT, 0, 0};
                return true;
            }
        }
    }
    int64_t now = nowMs();
    for (Timer& timer : s.timers) {
        if (timer.dueMs > now) continue;
        std::pair<WindowHandle, int> key{timer.window, timer.id};
        if (limits != nullptr) {
            auto& fired = limits->timersFired;
            if (std::find(fired.begin(), fired.end(), key) != fired.end()) continue;
            fired.push_back(key);
        }
        // A tick that is late is one tick: missed periods are not made up for.
        timer.dueMs += timer.periodMs;
        if (timer.dueMs <= now) timer.dueMs = now + timer.periodMs;
        out = Message{timer.window, WMSG_TIMER, static_cast<uintptr_t>(timer.id), 0};
        return true;
    }
    return false;
}

// The X11 connection, polled beside the sockets, so one poll() sleeps until input, a socket
// event or the next tick, whichever comes first.
int displayFd() {
    WindowState& s = state();
    if (s.displayFdKnown) return s.displayFd;
    for (PlatformWindow* window : s.windows) {
        if (!window->alive || window->sdl == nullptr) continue;
        s.displayFdKnown = true;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
#if defined(SDL_VIDEO_DRIVER_X11)
        if (SDL_GetWindowWMInfo(window->sdl, &info) && info.subsystem == SDL_SYSWM_X11) {
            s.displayFd = ConnectionNumber(info.info.x11.display);
        }
#endif
        break;
    }
    return s.displayFd;
}

// Drivers with nothing outside SDL's own queue: what they deliver is gathered before the wait.
bool videoWithoutEvents() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr &&
           (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

void waitForEvents(int64_t deadlineMs) {
    int64_t until = deadlineMs;
    for (const Timer& timer : state().timers) {
        until = std::min(until, timer.dueMs);
    }
    int64_t now = nowMs();
    int wait = static_cast<int>(std::clamp<int64_t>(until - now, 0, 1000));
    if (!videoRunning() || videoWithoutEvents()) {
        sdlbackend::pollSockets(wait, NO_FD);
        return;
    }
    int fd = displayFd();
    if (fd != NO_FD) {
        sdlbackend::pollSockets(wait, fd);
    } else if (sdlbackend::socketsWatched()) {
        sdlbackend::pollSockets(std::min(wait, SOCKET_POLL_STEP_MS), NO_FD);
    } else {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait)) {
            translate(event);
        }
    }
}

// The present thread is stopped and joined before anything else, then the window closes as by its
// close button; a refusal ends every window, and the program with 1.
void actOnX11Faults() {
    SDL_Window* lost = nullptr;
    for (;;) {
        const x11errors::Fault fault = x11errors::takeFault(&lost);
        if (fault == x11errors::Fault::NONE) return;
        WindowState& s = state();
        if (fault == x11errors::Fault::REFUSED) {
            std::fprintf(stderr, "%s\n", x11errors::refusalLine());
            std::fflush(stderr);
            s.refused = true;
        }
        for (PlatformWindow* window : s.windows) {
            if (!window->alive || window->sdl == nullptr) continue;
            if (fault == x11errors::Fault::WINDOW_GONE && window->sdl != lost) continue;
            window->x11.reset();
            window->lostOutside = true;
            post(window, WMSG_CLOSE, 0, 0);
        }
    }
}

bool nextMessage(Message& out, int64_t deadlineMs, PumpLimits* limits) {
    for (;;) {
        gatherEvents();
        actOnX11Faults();
        if (takeNext(out, limits)) {
            return true;
        }
        if (nowMs() >= deadlineMs) {
            return false;
        }
        waitForEvents(deadlineMs);
    }
}

void dispatch(const Message& message) {
    if (alive(message.window) && message.window->proc != nullptr) {
        message.window->proc(message.window, message.message, message.wParam, message.lParam);
    }
}

bool driverAskedFor(const char* driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && asked != nullptr && SDL_strcasecmp(asked, driver) == 0;
}

void setProgramIcon(SDL_Window* window) {
    if (&TALVRIN_ICON == nullptr || &TALVRIN_ICON_SIZE == nullptr) return;
    IconImage icon = decodeIcon(TALVRIN_ICON, TALVRIN_ICON_SIZE);
    if (icon.empty()) return;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.argb.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (picture != nullptr) {
        SDL_SetWindowIcon(window, picture);
        SDL_FreeSurface(picture);
    }
}

bool headless() {
    const char* driver = videoRunning() ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver == nullptr) {
        driver = std::getenv("SDL_VIDEODRIVER");
    }
    return driver != nullptr &&
           (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

}  // namespace

namespace sdlbackend {

void postSocketMessage(WindowHandle window, uint32_t message, SocketHandle socket,
                       intptr_t lParam) {
    post(window, message, static_cast<uintptr_t>(socket), lParam, socket);
}

void discardSocketMessages(SocketHandle socket) {
    std::deque<Message>& queue = state().queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [socket](const Message& m) { return m.socket == socket; }),
                queue.end());
}

SDL_Window* sdlWindowOf(WindowHandle window) { return alive(window) ? window->sdl : nullptr; }

bool presentedThroughX11(WindowHandle window) {
    return alive(window) && window->x11 != nullptr && window->shownInPlace &&
           window->shownPixels == window->x11.get();
}

}  // namespace sdlbackend

InstanceHandle moduleInstance() {
    static char module;
    return &module;
}

uint16_t registerWindowClass(InstanceHandle, const char* className, WindowProc proc,
                             int iconResource) {
    if (className == nullptr || proc == nullptr) {
        return 0;
    }
    WindowState& s = state();
    for (const WindowClass& known : s.classes) {
        if (sameName(known.name, className)) {
            return 0;
        }
    }
    s.classes.push_back(WindowClass{className, proc, iconResource});
    return static_cast<uint16_t>(0xC000 + s.classes.size() - 1);
}

WindowHandle createWindow(InstanceHandle, const char* className, const char* title, int clientWidth,
                          int clientHeight) {
    WindowState& s = state();
    const WindowClass* windowClass = nullptr;
    for (const WindowClass& known : s.classes) {
        if (className != nullptr && sameName(known.name, className)) {
            windowClass = &known;
        }
    }
    if (windowClass == nullptr || clientWidth <= 0 || clientHeight <= 0) {
        return nullptr;
    }
    // X11 groups and finds windows by their class: the game's class name, not the file's name.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", windowClass->name.c_str(), 0);
    // The window's own frame buffer, not one drawn through GL: see present().
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!sdlbackend::startSubsystem(SDL_INIT_VIDEO)) {
        std::fprintf(stderr,
                     "Talvrin: no display to open the window on (%s). Start it on a desktop, or "
                     "set DISPLAY to an X server.\n",
                     SDL_GetError());
        return nullptr;
    }
    // SDL falls back to drawing off screen when no display answers; that is only wanted when
    // asked for by name, as the tests do.
    if (videoWithoutEvents() && !driverAskedFor(SDL_GetCurrentVideoDriver())) {
        std::fprintf(stderr,
                     "Talvrin: no display to open the window on (DISPLAY is %s). Start it on a "
                     "desktop, or set DISPLAY to an X server; SDL_VIDEODRIVER=offscreen runs it "
                     "without a screen.\n",
                     std::getenv("DISPLAY") != nullptr ? "not usable" : "not set");
        return nullptr;
    }
    SDL_Window* sdlWindow = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_UNDEFINED,
                                             SDL_WINDOWPOS_UNDEFINED, clientWidth, clientHeight,
                                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (sdlWindow == nullptr) {
        std::fprintf(stderr, "Talvrin: cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    x11errors::watch(sdlWindow);
    auto* window = new PlatformWindow();
    window->proc = windowClass->proc;
    window->sdl = sdlWindow;
    window->sdlId = SDL_GetWindowID(sdlWindow);
    if (windowClass->iconResource != 0) {
        setProgramIcon(sdlWindow);
    }
    // The class background is white, and so is the window until the first paint.
    window->surface.create(clientWidth, clientHeight, rgb(255, 255, 255));
    s.windows.push_back(window);
    if (window->proc(window, WMSG_CREATE, 0, 0) == -1) {
        destroyWindow(window);
        return nullptr;
    }
    return window;
}

void showWindow(WindowHandle window) {
    if (!alive(window)) {
        return;
    }
    if (window->sdl != nullptr && !sdlbackend::shutDown()) {
        SDL_ShowWindow(window->sdl);
    }
    window->invalid = true;
}

int runMessageLoop() {
    Message message;
    for (;;) {
        nextMessage(message, FOREVER, nullptr);
        if (message.message == WMSG_QUIT) {
            return state().refused ? 1 : static_cast<int>(message.wParam);
        }
        dispatch(message);
    }
}

void postQuitMessage(int exitCode) {
    WindowState& s = state();
    s.quitPosted = true;
    s.quitCode = exitCode;
}

bool pumpMessages(int timeoutMs) {
    PumpLimits limits;
    Message message;
    int64_t deadline = timeoutMs < 0 ? FOREVER : nowMs() + timeoutMs;
    if (!nextMessage(message, deadline, &limits)) {
        return true;
    }
    // What was waiting is handled; events that come meanwhile wait for the next pump, so a
    // socket that keeps notifying cannot hold one pump for ever.
    for (;;) {
        if (message.message == WMSG_QUIT) {
            return false;
        }
        dispatch(message);
        if (message.message == WMSG_PAINT || !takeNext(message, &limits)) {
            return true;
        }
    }
}

intptr_t defaultWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
    if (message == WMSG_CLOSE) {
        destroyWindow(window);
    }
    return 0;
}

void setTimer(WindowHandle window, int id, int periodMs) {
    if (!alive(window)) {
        return;
    }
    int period = std::max(periodMs, USER_TIMER_MINIMUM);
    int64_t due = nowMs() + period;
    for (Timer& timer : state().timers) {
        if (timer.window == window && timer.id == id) {
            timer.periodMs = period;
            timer.dueMs = due;
            return;
        }
    }
    state().timers.push_back(Timer{window, id, period, due});
}

void invalidateWindow(WindowHandle window) {
    if (window == nullptr) {
        for (PlatformWindow* each : state().windows) {
            each->invalid = each->alive;
        }
    } else if (window->alive) {
        window->invalid = true;
    }
}

Surface& beginPaint(WindowHandle window) {
    if (!alive(window)) {
        state().noSurface.release();
        return state().noSurface;
    }
    window->invalid = false;
    waitForPictureRead(*window);
    return window->surface;
}

void setPaintDamage(WindowHandle window, const std::vector<PixelRect>& places) {
    if (!alive(window)) return;
    window->damage = places;
    window->damageKnown = true;
}

void endPaint(WindowHandle window) {
    if (alive(window)) {
        const bool useDamage = window->damageKnown && window->lastPresentPainted;
        present(*window, useDamage ? &window->damage : nullptr);
        window->damageKnown = false;
        window->lastPresentPainted = true;
    }
}

Surface& acquireWindowSurface(WindowHandle window) {
    if (!alive(window)) {
        state().noSurface.release();
        return state().noSurface;
    }
    waitForPictureRead(*window);
    return window->surface;
}

void releaseWindowSurface(WindowHandle window) {
    if (alive(window)) {
        present(*window);
        window->lastPresentPainted = false;
    }
}

namespace {

PlatformWindow* windowToShowBoxIn() {
    for (PlatformWindow* window : state().windows) {
        if (window->alive && window->sdl != nullptr && !window->surface.empty()) return window;
    }
    return nullptr;
}

// The box is modal: until it is closed the game's messages wait, as behind the system's box.
void runErrorBox(PlatformWindow& window, const char* text, const char* caption) {
    waitForPictureRead(window);
    const Surface under = window.surface;
    ErrorBoxLayout layout = layoutErrorBox(under.width, under.height, text);
    SDL_ShowWindow(window.sdl);
    SDL_RaiseWindow(window.sdl);
    bool pressed = false;
    bool open = true;
    while (open) {
        actOnX11Faults();
        if (window.lostOutside || state().refused) break;
        waitForPictureRead(window);
        window.surface = under;
        drawErrorBox(window.surface, layout, caption, pressed);
        present(window);
        window.lastPresentPainted = false;
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 500)) continue;
        switch (event.type) {
            case SDL_KEYDOWN:
                if (isFullscreenToggle(event.key)) {
                    if (!event.key.repeat) toggleFullscreen(window);
                } else if (event.key.keysym.sym == SDLK_RETURN ||
                           event.key.keysym.sym == SDLK_KP_ENTER ||
                           event.key.keysym.sym == SDLK_ESCAPE) {
                    open = false;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (event.button.button != SDL_BUTTON_LEFT) break;
                intptr_t at = picturePosition(&window, event.button.x, event.button.y);
                bool onOk = insideRect(layout.okButton, static_cast<int16_t>(at & 0xFFFF),
                                       static_cast<int16_t>(at >> 16 & 0xFFFF));
                // As a button does: it acts when released over it after a press on it.
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    pressed = onOk;
                } else {
                    open = !(pressed && onOk);
                    pressed = false;
                }
                break;
            }
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                break;
            case SDL_QUIT:
                open = false;
                break;
            default:
                break;
        }
    }
    waitForPictureRead(window);
    window.surface = under;
}

}  // namespace

void showErrorBox(const char* text, const char* caption) {
    const char* shownText = text != nullptr ? text : "";
    const char* shownCaption = caption != nullptr ? caption : "";
    // Also on the terminal: a run without a screen still tells what went wrong.
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::fflush(stderr);
    if (headless() || sdlbackend::shutDown() || !videoRunning()) {
        return;
    }
    // Drawn by the game in its own window: SDL's own box needs helper programs or X core fonts
    // that a desktop may not have, and then shows nothing.
    if (PlatformWindow* window = windowToShowBoxIn()) {
        runErrorBox(*window, shownText, shownCaption);
    } else {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, shownCaption, shownText, nullptr);
    }
}

void sleepMilliseconds(int ms) {
    if (ms <= 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}
