#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sdl/Backend.h"
#include "platform/sdl/WindowState.h"

using namespace sdlwindow;

namespace {

constexpr int64_t FOREVER = std::numeric_limits<int64_t>::max();
// Where the system's events cannot be waited for together with the sockets (no X11 connection
// to poll), the wait looks at SDL's queue at this step: at most 250 wake-ups a second.
constexpr int SOCKET_POLL_STEP_MS = 4;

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

}  // namespace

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

void sleepMilliseconds(int ms) {
    if (ms <= 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}
