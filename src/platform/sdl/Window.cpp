#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/Backend.h"

struct PlatformWindow {
    WindowProc proc = nullptr;
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    uint32_t sdlId = 0;
    Surface surface;
    bool invalid = false;
    // A destroyed window stays as a tombstone: handles to it may still be held and used.
    bool alive = true;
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
// While sockets are watched the wait alternates between poll() and SDL's queue at this step.
constexpr int SOCKET_POLL_STEP_MS = 1;

struct WindowClass {
    std::string name;
    WindowProc proc;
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
    Surface noSurface;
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

void present(PlatformWindow& window) {
    if (!window.alive || window.renderer == nullptr || window.texture == nullptr ||
        window.surface.empty() || sdlbackend::shutDown()) {
        return;
    }
    SDL_UpdateTexture(window.texture, nullptr, window.surface.pixels.data(),
                      window.surface.width * static_cast<int>(sizeof(Colour)));
    SDL_RenderClear(window.renderer);
    SDL_RenderCopy(window.renderer, window.texture, nullptr, nullptr);
    SDL_RenderPresent(window.renderer);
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
    if (!sdlbackend::shutDown()) {
        if (window->texture != nullptr) SDL_DestroyTexture(window->texture);
        if (window->renderer != nullptr) SDL_DestroyRenderer(window->renderer);
        if (window->sdl != nullptr) SDL_DestroyWindow(window->sdl);
    }
    window->texture = nullptr;
    window->renderer = nullptr;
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

void translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: {
            PlatformWindow* window = windowById(event.window.windowID);
            if (window == nullptr) break;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                post(window, WMSG_CLOSE, 0, 0);
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                window->invalid = true;
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            PlatformWindow* window = windowById(event.motion.windowID);
            post(window, WMSG_MOUSEMOVE, mouseKeyState(event.motion.state),
                 packMousePosition(event.motion.x, event.motion.y));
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
                     packMousePosition(event.button.x, event.button.y));
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            PlatformWindow* window = windowById(event.key.windowID);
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
        sdlbackend::pollSockets(0);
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

void waitForEvents(int64_t deadlineMs) {
    int64_t until = deadlineMs;
    for (const Timer& timer : state().timers) {
        until = std::min(until, timer.dueMs);
    }
    int64_t now = nowMs();
    int wait = static_cast<int>(std::clamp<int64_t>(until - now, 0, 1000));
    if (sdlbackend::socketsWatched()) {
        sdlbackend::pollSockets(std::min(wait, SOCKET_POLL_STEP_MS));
    } else if (videoRunning()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait)) {
            translate(event);
        }
    } else if (wait > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
}

bool nextMessage(Message& out, int64_t deadlineMs, PumpLimits* limits) {
    for (;;) {
        gatherEvents();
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

}  // namespace sdlbackend

InstanceHandle moduleInstance() {
    static char module;
    return &module;
}

uint16_t registerWindowClass(InstanceHandle, const char* className, WindowProc proc, int) {
    // There are no icon resources here; the window keeps the desktop's icon.
    if (className == nullptr || proc == nullptr) {
        return 0;
    }
    WindowState& s = state();
    for (const WindowClass& known : s.classes) {
        if (sameName(known.name, className)) {
            return 0;
        }
    }
    s.classes.push_back(WindowClass{className, proc});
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
    if (!sdlbackend::startSubsystem(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "Talvrin: no video output: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_Window* sdlWindow =
        SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_UNDEFINED,
                         SDL_WINDOWPOS_UNDEFINED, clientWidth, clientHeight, SDL_WINDOW_HIDDEN);
    if (sdlWindow == nullptr) {
        std::fprintf(stderr, "Talvrin: cannot open a window: %s\n", SDL_GetError());
        return nullptr;
    }
    auto* window = new PlatformWindow();
    window->proc = windowClass->proc;
    window->sdl = sdlWindow;
    window->sdlId = SDL_GetWindowID(sdlWindow);
    // Without a screen there is nothing to accelerate: the software renderer, drawing straight
    // into the window's frame buffer, spares loading GL.
    if (headless()) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    window->renderer = SDL_CreateRenderer(sdlWindow, -1, headless() ? SDL_RENDERER_SOFTWARE : 0);
    if (window->renderer == nullptr) {
        window->renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (window->renderer != nullptr) {
        window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_XBGR8888,
                                            SDL_TEXTUREACCESS_STREAMING, clientWidth, clientHeight);
    }
    if (window->texture == nullptr) {
        std::fprintf(stderr, "Talvrin: the window cannot show pictures: %s\n", SDL_GetError());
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
            return static_cast<int>(message.wParam);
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
    return window->surface;
}

void endPaint(WindowHandle window) {
    if (alive(window)) {
        present(*window);
    }
}

Surface& acquireWindowSurface(WindowHandle window) {
    if (!alive(window)) {
        state().noSurface.release();
        return state().noSurface;
    }
    return window->surface;
}

void releaseWindowSurface(WindowHandle window) {
    if (alive(window)) {
        present(*window);
    }
}

void showErrorBox(const char* text, const char* caption) {
    const char* shownText = text != nullptr ? text : "";
    const char* shownCaption = caption != nullptr ? caption : "";
    // Also on the terminal: a run without a screen still tells what went wrong.
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::fflush(stderr);
    if (headless() || sdlbackend::shutDown()) {
        return;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, shownCaption, shownText, nullptr);
}

void sleepMilliseconds(int ms) {
    if (ms <= 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

int64_t clockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

void exitProgram(int code) { std::exit(code); }
