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
#include "platform/sdl/Pads.h"
#include "platform/sdl/WindowState.h"

using namespace sdlwindow;

namespace {

constexpr int64_t FOREVER = std::numeric_limits<int64_t>::max();
// Where the system's events cannot be waited for together with the sockets (no X11 connection
// to poll), the wait looks at SDL's queue at this step: at most 250 wake-ups a second.
constexpr int SOCKET_POLL_STEP_MS = 4;
// SDL notices devices that come and go (and signals) only as its events are gathered: at least
// this often, whatever the display says.
constexpr int64_t GATHER_AT_LEAST_EVERY_MS = 100;
// A look this long after the last gather or wake gathers too: a loop kept busy by frames that
// take a tick or more never waits, and its input must not wait for it.
constexpr int64_t GATHER_WHEN_BUSY_MS = 2;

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

#if defined(SDL_VIDEO_DRIVER_X11)
// From the library SDL has loaded; the program itself does not link Xlib.
struct XlibQueue {
    decltype(&::XEventsQueued) eventsQueued = nullptr;
    decltype(&::XNextRequest) nextRequest = nullptr;
};

const XlibQueue& xlibQueue() {
    static const XlibQueue loaded = [] {
        XlibQueue x;
        if (void* library = SDL_LoadObject("libX11.so.6")) {
            x.eventsQueued = reinterpret_cast<decltype(&::XEventsQueued)>(
                SDL_LoadFunction(library, "XEventsQueued"));
            x.nextRequest = reinterpret_cast<decltype(&::XNextRequest)>(
                SDL_LoadFunction(library, "XNextRequest"));
        }
        return x;
    }();
    return loaded;
}
#endif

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
            // Without Xlib's queue to look into, each look gathers, as the wait cannot tell.
            if (xlibQueue().eventsQueued != nullptr) s.display = info.info.x11.display;
        }
#endif
        break;
    }
    return s.displayFd;
}

// Whether poll() on the display's descriptor wakes the wait for whatever SDL would gather.
bool waitWatchesDisplay() {
    return videoRunning() && !videoWithoutEvents() && displayFd() != NO_FD &&
           state().display != nullptr;
}

// The display's next request number, 0 where it is not known.
unsigned long nextRequest() {
#if defined(SDL_VIDEO_DRIVER_X11)
    auto* display = static_cast<Display*>(state().display);
    if (display != nullptr && xlibQueue().nextRequest != nullptr) {
        return xlibQueue().nextRequest(display);
    }
#endif
    return 0;
}

// What a wait on the descriptors would not see: events SDL queued itself, and events read from
// the connection along with a reply (SDL's present syncs, so does its warp), which wait in
// xcb's queue until Xlib is asked after reading. The connection is read only by such asks, by
// a gather, and as requests are written or their replies awaited: where no request went out
// since the queues were last read empty, nothing can wait there, and the look that reads (two
// system calls, a tenth of an idle frame) is left out.
bool eventsHeldInside() {
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (auto* display = static_cast<Display*>(state().display)) {
        const unsigned long request = nextRequest();
        if (request != 0 && request == state().requestAtLastRead) {
            return xlibQueue().eventsQueued(display, QueuedAlready) > 0;
        }
        state().requestAtLastRead = request;
        return xlibQueue().eventsQueued(display, QueuedAfterReading) > 0;
    }
#endif
    return false;
}

// Waits for a socket, the display or the next tick; false when the display's descriptor was
// watched and stayed quiet.
bool waitForEvents(int64_t deadlineMs) {
    int64_t until = deadlineMs;
    for (const Timer& timer : state().timers) {
        until = std::min(until, timer.dueMs);
    }
    int64_t now = nowMs();
    int wait = static_cast<int>(std::clamp<int64_t>(until - now, 0, 1000));
    if (!videoRunning() || videoWithoutEvents()) {
        sdlbackend::pollSockets(wait, NO_FD);
        return true;
    }
    int fd = displayFd();
    if (fd != NO_FD) {
        return sdlbackend::pollSockets(wait, fd);
    } else if (sdlbackend::socketsWatched()) {
        sdlbackend::pollSockets(std::min(wait, SOCKET_POLL_STEP_MS), NO_FD);
    } else {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait)) {
            translate(event);
        }
    }
    return true;
}

// Where the wait watches the display, SDL's events are gathered after a wait the display (or a
// pad, or time) ended, and when something is held inside before one: gathering before each
// message, three times a frame, cost an idle screen most of its time in SDL's and Xlib's calls.
bool nextMessage(Message& out, int64_t deadlineMs, PumpLimits* limits) {
    WindowState& s = state();
    bool waited = false;
    for (;;) {
        const bool watched = waitWatchesDisplay();
        const int64_t now = nowMs();
        const bool gathering = s.gatherDue || !watched || now - s.lookedMs >= GATHER_WHEN_BUSY_MS;
        if (gathering) {
            // The wait has just handled the sockets. Taken before: a request the gather sends
            // may leave what it reads for the next look.
            s.requestAtLastRead = nextRequest();
            gatherEvents(!(waited && watched));
            s.gatherDue = false;
            s.gatheredMs = now;
            s.lookedMs = now;
        }
        waited = false;
        actOnX11Faults();
        if (takeNext(out, limits)) {
            return true;
        }
        if (deadlineMs != FOREVER && nowMs() >= deadlineMs) {
            return false;
        }
        // Once a look: what a gather leaves inside stays for the wait's end.
        if (watched && !gathering && eventsHeldInside()) {
            s.gatherDue = true;
            continue;
        }
        const bool displaySpoke = waitForEvents(deadlineMs);
        s.lookedMs = nowMs();
        s.gatherDue = displaySpoke || sdlbackend::openPads() > 0 ||
                      s.lookedMs - s.gatheredMs >= GATHER_AT_LEAST_EVERY_MS;
        waited = true;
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
    // A pump always looks at what came.
    state().gatherDue = true;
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
