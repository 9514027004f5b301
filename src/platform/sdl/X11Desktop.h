#pragma once
// What the X11 desktop offers a window beyond SDL's view of it.
#include <SDL.h>

namespace x11desktop {

// Whether a window manager (one that says so, as every current one does, through
// _NET_SUPPORTING_WM_CHECK) runs on the window's screen: without one nobody acts on a fullscreen
// request, and the window stays as it is. True where the window is not an X11 window.
bool windowManagerRuns(SDL_Window* window);

}  // namespace x11desktop
