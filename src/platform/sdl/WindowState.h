#pragma once
// What the files of the sdl backend's window share: the windows, the message queue and the
// timers, and the steps each file takes for the others (present, events, waiting, error box).
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/SmoothScale.h"
#include "platform/Window.h"
#include "platform/sdl/X11Present.h"

struct PlatformWindow {
    WindowProc proc = nullptr;
    SDL_Window* sdl = nullptr;
    // The picture in the window's own pixel format, for presents that scale it.
    SDL_Surface* staging = nullptr;
    // Our own X11 image for presents at any size; null where there is none.
    std::unique_ptr<X11Present> x11;
    bool x11Tried = false;
    FitRect x11TriedFor;
    // Where SDL's frame buffer shows a smooth scale.
    std::unique_ptr<SmoothScale> smooth;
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
    // Or the picture is the last one moved left by scrollDx, except inside the damage's places.
    int scrollDx = 0;
    bool scrollKnown = false;
    bool lastPresentPainted = false;
    // Hidden or minimised: nothing is presented until it shows again, and then all of it.
    bool unseen = false;
    // A destroyed window stays as a tombstone: handles to it may still be held and used.
    bool alive = true;
    // Destroyed from outside: nothing is drawn into it any more, its close is on its way.
    bool lostOutside = false;
    // Fullscreen made by hand, where no window manager would act on SDL's request: the window
    // covers its screen, and the next toggle gives it back its place and size.
    bool coversScreen = false;
    SDL_Rect windowedPlace{0, 0, 0, 0};
};

namespace sdlwindow {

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
    // SDL's X11 display (an Xlib Display), null elsewhere.
    void* display = nullptr;
    // Whether the next look for a message gathers SDL's events first (where the wait cannot
    // watch the display, every look does), when it last did, and when it last did or a wait
    // ended.
    bool gatherDue = true;
    int64_t gatheredMs = 0;
    int64_t lookedMs = 0;
    // The display's next request number as its queues were last read empty (by a gather or a
    // look after reading); 0 before that.
    unsigned long requestAtLastRead = 0;
};

WindowState& state();
int64_t nowMs();
bool alive(WindowHandle window);
void post(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
          SocketHandle socket = NO_SOCKET);
bool videoRunning();
// Drivers with nothing outside SDL's own queue: what they deliver is gathered before the wait.
bool videoWithoutEvents();

// WindowPresent.cpp
// The picture may be written: the present thread has read the one handed over.
void waitForPictureRead(PlatformWindow& window);
// With scroll, the picture is the last one moved left by that many pixels except inside the
// damage's places.
void present(PlatformWindow& window, const std::vector<PixelRect>* damage = nullptr,
             int scroll = 0);

// WindowEvents.cpp
void translate(const SDL_Event& event);
// After a protocol error or a window destroyed from outside (X11Errors.h): the present thread is
// stopped and joined before anything else, then the window closes as by its close button; a
// refusal closes every window, and the program ends with 1.
void actOnX11Faults();
void gatherEvents(bool sockets = true);
// A position in the window, as a position in its picture, which may be shown larger.
intptr_t picturePosition(const PlatformWindow* window, int x, int y);
// F11 and Alt+Enter are the window's own, as a window manager's keys are: the game never sees
// them.
bool isFullscreenToggle(const SDL_KeyboardEvent& key);
void toggleFullscreen(PlatformWindow& window);

}  // namespace sdlwindow
