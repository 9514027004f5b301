#include "platform/sdl/X11Errors.h"

#include <atomic>
#include <cstdio>

#include <unistd.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace x11errors {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// A program has one window; the backend's tests open a few.
constexpr int WATCHED = 8;

// An id of 0 marks a free slot. The fields are atomic because the error handler may run on another
// thread than the one that fills or clears them.
struct Watched {
    std::atomic<unsigned long> id{0};
    std::atomic<SDL_Window*> window{nullptr};
    std::atomic<bool> gone{false};
    std::atomic<unsigned long> picture{0};
};

Watched watched[WATCHED];
std::atomic<bool> refused{false};
std::atomic<bool> refusalTaken{false};
// Claimed before the text is written, so one thread alone writes it; refused is set after, so
// whoever sees it set finds the line complete.
std::atomic<bool> refusalClaimed{false};
char refusal[160] = "";

unsigned long idOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return info.info.x11.window;
}

bool noteGone(unsigned long id, bool picture = false) {
    // Free slots and windows without a picture hold 0, so an id of 0 would match them.
    if (id == 0) return false;
    for (Watched& w : watched) {
        if ((picture ? w.picture.load() : w.id.load()) == id) {
            w.gone.store(true);
            return true;
        }
    }
    return false;
}

// Called inside Xlib, on the thread whose request failed: it may not make a request itself.
int onProtocolError(Display*, XErrorEvent* error) {
    const bool aboutAWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (aboutAWindow && noteGone(error->resourceid)) return 0;
    // Tried for any error code, as the render extension's codes are assigned by the server. With
    // window 0x2a00007 and picture 0x2a00010, a BadDrawable on the first matches above, an error
    // on the second matches here.
    if (noteGone(error->resourceid, true)) return 0;
    if (!refusalClaimed.exchange(true)) {
        std::snprintf(refusal, sizeof refusal,
                      "Talvrin: the X server refused a request of the window (error %d, request "
                      "%d.%d, resource 0x%lx)",
                      error->error_code, error->request_code, error->minor_code, error->resourceid);
        refused.store(true);
    }
    return 0;
}

// Xlib ends the program when its connection to the display breaks, and SDL's shutdown at exit
// would then wait for ever on that connection: the program leaves at once instead; the system
// closes its sockets.
int onConnectionLost(Display*) {
    std::fprintf(stderr, "Talvrin: the connection to the display is lost\n");
    std::fflush(stderr);
    _exit(1);
}

decltype(&::XSync) syncDisplay = nullptr;

void installHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The library SDL has loaded; the program itself does not link Xlib.
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (xlib == nullptr) return;
    auto setError =
        reinterpret_cast<decltype(&::XSetErrorHandler)>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
    auto setLost = reinterpret_cast<decltype(&::XSetIOErrorHandler)>(
        SDL_LoadFunction(xlib, "XSetIOErrorHandler"));
    syncDisplay = reinterpret_cast<decltype(&::XSync)>(SDL_LoadFunction(xlib, "XSync"));
    if (setError != nullptr) setError(onProtocolError);
    if (setLost != nullptr) setLost(onConnectionLost);
}

}  // namespace

void watch(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) return;
    installHandlers();
    // A window destroyed from outside is known by its DestroyNotify, which only SDL's
    // window-system events carry.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    const unsigned long id = idOf(window);
    if (id == 0) return;
    for (Watched& w : watched) {
        if (w.id.load() == 0) {
            w.gone.store(false);
            w.picture.store(0);
            w.window.store(window);
            // Stored last: the handler finds slots by id, so the rest must be ready by then. With
            // no slot free, the window stays unwatched.
            w.id.store(id);
            return;
        }
    }
}

void destroyWindow(SDL_Window* window) {
    if (window == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Fetched while the window still exists, as SDL cannot be asked about it afterwards.
    Display* display = nullptr;
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        display = info.info.x11.display;
    }
    SDL_DestroyWindow(window);
    // Waits until the server has handled the destruction, so that its errors arrive while the slot
    // still holds the ids and are taken for a loss; only then is the slot cleared.
    if (display != nullptr && syncDisplay != nullptr) syncDisplay(display, False);
    for (Watched& w : watched) {
        if (w.window.load() == window) {
            w.id.store(0);
            w.picture.store(0);
            w.window.store(nullptr);
            w.gone.store(false);
        }
    }
}

void watchPicture(SDL_Window* window, unsigned long picture) {
    for (Watched& w : watched) {
        if (w.window.load() == window && w.id.load() != 0) w.picture.store(picture);
    }
}

void noteEvent(const SDL_SysWMmsg* message) {
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify) noteGone(event.xdestroywindow.window);
}

Fault takeFault(SDL_Window** window) {
    for (Watched& w : watched) {
        // Reading clears the flag but leaves the slot watched, so a later error about the same
        // window raises it again. Lost windows come before a refusal.
        if (w.gone.exchange(false)) {
            SDL_Window* lost = w.window.load();
            if (lost == nullptr) continue;
            if (window != nullptr) *window = lost;
            return Fault::WINDOW_GONE;
        }
    }
    // refused is tested first, so an early poll does not use up the single hand-out.
    if (refused.load() && !refusalTaken.exchange(true)) return Fault::REFUSED;
    return Fault::NONE;
}

const char* refusalLine() { return refusal; }

#else

void watch(SDL_Window*) {}
void destroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }
void watchPicture(SDL_Window*, unsigned long) {}
void noteEvent(const SDL_SysWMmsg*) {}
Fault takeFault(SDL_Window**) { return Fault::NONE; }
const char* refusalLine() { return ""; }

#endif

}  // namespace x11errors
