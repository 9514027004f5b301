/*
 * Puts a Windows-style window interface on top of SDL: window classes, handles, messages, timers
 * and paint calls all work on one shared WindowState. A class has to be registered before a window
 * of it can be created; creation starts SDL's video, makes a hidden SDL window with a picture
 * surface beside it and sends WMSG_CREATE to the class's procedure. Drawing goes into the surface
 * from beginPaint or acquireWindowSurface, and the matching endPaint or releaseWindowSurface
 * presents it. A destroyed window stays in the list with its alive flag cleared, which is why
 * handles are tested against that flag before use.
 */
#include "platform/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/IconImage.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/LoadedLibrary.h"
#include "platform/sdl/Pads.h"
#include "platform/sdl/WindowState.h"
#include "platform/sdl/X11Errors.h"

// The program's icon, linked into the program from the generator's talvrin.ico. Weak: the tests
// and tools built without it keep the desktop's icon.
extern const uint8_t TALVRIN_ICON[] __attribute__((weak));
extern const size_t TALVRIN_ICON_SIZE __attribute__((weak));

namespace sdlwindow {

// Made on the first call and never freed, so code that runs while the program exits can still
// reach it.
WindowState& state() {
    static auto* windowState = new WindowState();
    return *windowState;
}

// The steady clock does not jump when the system time is set, so timers keep their distance. Only
// differences between two values mean something.
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool alive(WindowHandle window) { return window != nullptr && window->alive; }

void post(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
          SocketHandle socket) {
    // A message for a null or destroyed window is dropped without a word, so callers may pass the
    // result of a failed lookup.
    if (alive(window)) {
        state().queue.push_back(Message{window, message, wParam, lParam, socket});
    }
}

// The shutdown flag is asked first, so that SDL is not called once it is set.
bool videoRunning() { return !sdlbackend::shutDown() && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool videoWithoutEvents() {
    // Asked at every look for a message: the answer for the driver's name last seen is kept.
    static const char* seen = nullptr;
    static bool without = false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // The name is compared by address and its text only after a change. Before a driver runs the
    // name is null, which equals the first value of seen, and the answer stays false.
    if (driver != seen) {
        seen = driver;
        without = driver != nullptr && (SDL_strcasecmp(driver, "offscreen") == 0 ||
                                        SDL_strcasecmp(driver, "dummy") == 0);
    }
    return without;
}

}  // namespace sdlwindow

using namespace sdlwindow;

namespace {

// What the first picture does not wait for: the pads, and the libraries of the sounds and texts.
void startWhatThePictureDidNotWaitFor() {
    // Reached after the present of every endPaint and releaseWindowSurface on a live window, not
    // just after the first.
    sdlbackend::startPads();
    sdlbackend::preloadLibraries();
}

// In milliseconds. It also catches zero and negative periods, which would otherwise make a timer
// due at once.
constexpr int USER_TIMER_MINIMUM = 10;

// Case does not count: "Main" and "MAIN" are one class. The callers rule out a null b beforehand.
bool sameClassName(const std::string& a, const char* b) {
    return SDL_strcasecmp(a.c_str(), b) == 0;
}

void destroyWindow(WindowHandle window) {
    if (!alive(window)) {
        return;
    }
    // The procedure still sees a whole window while it handles its destroy message.
    if (window->proc != nullptr) {
        window->proc(window, WMSG_DESTROY, 0, 0);
    }
    // Cleared after the destroy message but before the sweeps below: from here post() refuses the
    // window, so nothing new can enter the queue, and what the procedure posted to it during
    // WMSG_DESTROY is swept with the rest.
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
    // After SDL's shutdown its surface and window are not touched again; the pointers are just
    // cleared below.
    if (!sdlbackend::shutDown()) {
        SDL_FreeSurface(window->staging);
        x11errors::destroyWindow(window->sdl);
    }
    window->staging = nullptr;
    window->smooth.reset();
    window->sdl = nullptr;
    window->surface.release();
}

bool driverAskedFor(const char* driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // The whole value has to match apart from case: "OFFSCREEN" asks for the driver "offscreen".
    return driver != nullptr && asked != nullptr && SDL_strcasecmp(asked, driver) == 0;
}

void setProgramIcon(SDL_Window* window) {
    // A weak symbol that nothing defines has a null address, so the addresses are tested before
    // the data or the size is read.
    if (&TALVRIN_ICON == nullptr || &TALVRIN_ICON_SIZE == nullptr) return;
    IconImage icon = decodeIcon(TALVRIN_ICON, TALVRIN_ICON_SIZE);
    if (icon.empty()) return;
    // The surface borrows the icon's pixels instead of copying them, so icon has to outlive it. A
    // row is width * 4 bytes: 128 for an icon 32 pixels wide.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.argb.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (picture != nullptr) {
        SDL_SetWindowIcon(window, picture);
        SDL_FreeSurface(picture);
    }
}

}  // namespace

namespace sdlbackend {

void postSocketMessage(WindowHandle window, uint32_t message, SocketHandle socket,
                       intptr_t lParam) {
    // The socket travels twice: in wParam for the window procedure, and in the message's own
    // field, by which discardSocketMessages finds it.
    post(window, message, static_cast<uintptr_t>(socket), lParam, socket);
}

void discardSocketMessages(SocketHandle socket) {
    std::deque<Message>& queue = state().queue;
    // Takes out the socket's messages for whichever window they were meant; the others keep their
    // order.
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [socket](const Message& m) { return m.socket == socket; }),
                queue.end());
}

SDL_Window* sdlWindowOf(WindowHandle window) { return alive(window) ? window->sdl : nullptr; }

bool holdsX11Image(WindowHandle window) { return alive(window) && window->x11 != nullptr; }

bool x11ServerScales(WindowHandle window) {
    return holdsX11Image(window) && window->x11->serverScales();
}

bool x11SeesWindowWhole(WindowHandle window) {
    return holdsX11Image(window) && window->x11->seenWhole();
}

bool presentedThroughX11(WindowHandle window) {
    // All three have to hold: the X11 image exists, what it showed is still in place, and the
    // pixels last shown are those of this very image. An exposure or a change of size clears
    // shownInPlace.
    return alive(window) && window->x11 != nullptr && window->shownInPlace &&
           window->shownPixels == window->x11.get();
}

}  // namespace sdlbackend

InstanceHandle moduleInstance() {
    // Only the address matters: it is never null and the same at each call. The byte is not read.
    static char module;
    return &module;
}

uint16_t registerWindowClass(InstanceHandle, const char* className, WindowProc proc,
                             int iconResource) {
    // Zero means failure, here and for a name already taken in any case of letters; the first
    // registration stays in force.
    if (className == nullptr || proc == nullptr) {
        return 0;
    }
    WindowState& s = state();
    for (const WindowClass& known : s.classes) {
        if (sameClassName(known.name, className)) {
            return 0;
        }
    }
    s.classes.push_back(WindowClass{className, proc, iconResource});
    // The size is read after the push, so the first class gets 0xC000 and the second 0xC001,
    // neither of which can be mistaken for the zero of a failure.
    return static_cast<uint16_t>(0xC000 + s.classes.size() - 1);
}

WindowHandle createWindow(InstanceHandle, const char* className, const char* title, int clientWidth,
                          int clientHeight) {
    WindowState& s = state();
    // Points into the class list. The procedure and the icon number are read through it before
    // WMSG_CREATE is sent, so it does not matter if the procedure registers further classes.
    const WindowClass* windowClass = nullptr;
    for (const WindowClass& known : s.classes) {
        if (className != nullptr && sameClassName(known.name, className)) {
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
    // The class name and the hint have to be set before video starts. The name is set without
    // overwriting, so a value already in the environment wins.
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
        // Reached when SDL runs a driver without a screen that SDL_VIDEODRIVER did not name. The
        // text tells a DISPLAY that is set but did not serve from one that is missing.
        std::fprintf(stderr,
                     "Talvrin: no display to open the window on (DISPLAY is %s). Start it on a "
                     "desktop, or set DISPLAY to an X server; SDL_VIDEODRIVER=offscreen runs it "
                     "without a screen.\n",
                     std::getenv("DISPLAY") != nullptr ? "not usable" : "not set");
        return nullptr;
    }
    // Hidden until showWindow, so a window whose procedure refuses WMSG_CREATE is never seen.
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
    // SDL's events carry this number, not the pointer; windowById matches them by it.
    window->sdlId = SDL_GetWindowID(sdlWindow);
    // The number only says whether the class wants an icon; the picture is the linked one whatever
    // the number.
    if (windowClass->iconResource != 0) {
        setProgramIcon(sdlWindow);
    }
    // The class background is white, and so is the window until the first paint.
    window->surface.create(clientWidth, clientHeight, rgb(255, 255, 255));
    // Surface, procedure and list entry are ready before WMSG_CREATE, so the procedure may already
    // post messages, set timers or draw.
    s.windows.push_back(window);
    // An answer of -1 refuses the window. The procedure then gets WMSG_DESTROY as well, before the
    // caller gets null.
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
    // Nothing is painted here; the flag asks for a paint later.
    window->invalid = true;
}

bool windowShowing(WindowHandle window) { return alive(window) && !window->unseen; }

intptr_t defaultWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
    // A procedure that wants to keep its window open handles WMSG_CLOSE itself and does not pass
    // it on to here.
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
    // A period of 3 asked for at time 1000 becomes 10 and falls due at 1010. Setting the same
    // window and id again restarts that timer instead of adding a second one.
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
            // A null handle means all windows; destroyed ones in the list get false, so they do
            // not ask for a paint.
            each->invalid = each->alive;
        }
    } else if (window->alive) {
        window->invalid = true;
    }
}

Surface& beginPaint(WindowHandle window) {
    if (!alive(window)) {
        // The caller still gets a surface to refer to, shared by all dead handles and released
        // anew at each call.
        state().noSurface.release();
        return state().noSurface;
    }
    // Cleared before the caller draws, so an invalidation made while painting is kept and leads to
    // another paint.
    window->invalid = false;
    waitForPictureRead(*window);
    return window->surface;
}

void setPaintDamage(WindowHandle window, const std::vector<PixelRect>& places) {
    if (!alive(window)) return;
    window->damage = places;
    window->damageKnown = true;
    // Damage and scroll exclude each other: of the two calls before an endPaint the later one
    // counts.
    window->scrollKnown = false;
}

void setPaintScroll(WindowHandle window, int dx, const std::vector<PixelRect>& places) {
    if (!alive(window)) return;
    window->damage = places;
    window->damageKnown = false;
    window->scrollDx = dx;
    // A shift has to leave part of the old picture in view: at width 640 only 1 to 639 count. For
    // other values both flags are false and endPaint uses neither hint.
    window->scrollKnown = dx > 0 && dx < window->surface.width;
}

void endPaint(WindowHandle window) {
    if (alive(window)) {
        // The hints tell what changed since the last painted picture. If something else was
        // presented in between, they do not fit what is on the window and are ignored.
        const bool useDamage = window->damageKnown && window->lastPresentPainted;
        const int scroll = window->scrollKnown && window->lastPresentPainted ? window->scrollDx : 0;
        // With a scroll of 4 after a painted present this passes the places and 4; after a
        // releaseWindowSurface it passes null and 0.
        present(*window, useDamage || scroll != 0 ? &window->damage : nullptr, scroll);
        // The hints serve one paint; the next has to give its own.
        window->damageKnown = false;
        window->scrollKnown = false;
        window->lastPresentPainted = true;
        startWhatThePictureDidNotWaitFor();
    }
}

Surface& acquireWindowSurface(WindowHandle window) {
    if (!alive(window)) {
        state().noSurface.release();
        return state().noSurface;
    }
    // Unlike beginPaint this leaves the invalid flag alone, so a paint already asked for still
    // comes.
    waitForPictureRead(*window);
    return window->surface;
}

void releaseWindowSurface(WindowHandle window) {
    if (alive(window)) {
        present(*window);
        // Makes the next endPaint ignore its hints, since the window now shows a picture that no
        // paint made.
        window->lastPresentPainted = false;
        startWhatThePictureDidNotWaitFor();
    }
}
