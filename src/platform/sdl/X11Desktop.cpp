/*
 * Tells whether a window manager announces itself on the X11 root window, through Xlib functions
 * looked up at run time. Where the question cannot be put, as under another video driver or
 * without one of those functions, the answer is yes. Once it can be put, an absent or unusable
 * property means no.
 */
#include "platform/sdl/X11Desktop.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace x11desktop {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// From the library SDL has loaded; the program itself does not link Xlib.
struct Xlib {
    decltype(&::XInternAtom) internAtom = nullptr;
    decltype(&::XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&::XFree) free = nullptr;
};

// Looked up on the first call and kept, null included. One missing function makes the whole result
// null, so a caller tests one pointer.
const Xlib* xlib() {
    static const Xlib* loaded = [] {
        static Xlib x;
        void* library = SDL_LoadObject("libX11.so.6");
        if (library == nullptr) return static_cast<const Xlib*>(nullptr);
        x.internAtom =
            reinterpret_cast<decltype(x.internAtom)>(SDL_LoadFunction(library, "XInternAtom"));
        x.getWindowProperty = reinterpret_cast<decltype(x.getWindowProperty)>(
            SDL_LoadFunction(library, "XGetWindowProperty"));
        x.free = reinterpret_cast<decltype(x.free)>(SDL_LoadFunction(library, "XFree"));
        const bool all =
            x.internAtom != nullptr && x.getWindowProperty != nullptr && x.free != nullptr;
        return all ? static_cast<const Xlib*>(&x) : nullptr;
    }();
    return loaded;
}

// The window a property of `on` names, or 0.
::Window namedWindow(const Xlib& x, Display* display, ::Window on, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    ::Window named = 0;
    if (x.getWindowProperty(display, on, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                            &after, &data) == Success &&
        data != nullptr) {
        // Xlib returns format 32 items as C longs, 8 bytes each on 64-bit Linux, hence the read as
        // a ::Window. A property of another type comes with count 0.
        if (type == XA_WINDOW && format == 32 && count == 1) {
            named = *reinterpret_cast<const ::Window*>(data);
        }
    }
    // Xlib allocates data even for an empty property, so it is freed whether or not the checks
    // passed.
    if (data != nullptr) x.free(data);
    return named;
}

}  // namespace

bool windowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    const Xlib* x = xlib();
    if (x == nullptr) return true;
    Display* display = info.info.x11.display;
    // True creates no atom: 0 means no client has named it on this server, so no window can carry
    // the property.
    const Atom check = x->internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    // Only the root is asked: a question about the manager's own window, gone meanwhile, would
    // be a refused request (X11Errors.h).
    return namedWindow(*x, display, DefaultRootWindow(display), check) != 0;
}

#else

bool windowManagerRuns(SDL_Window*) { return true; }

#endif

}  // namespace x11desktop
