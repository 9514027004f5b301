#pragma once
// What ends the program when the X server refuses a request or a window is destroyed from
// outside. Xlib's own handler calls exit() inside the Xlib call that met the error, and SDL's exit
// handler then trips over the connection Xlib still holds (an abort). Ours only notes the fault,
// on whichever thread met it; the game's thread acts on it in its own time (Window.cpp): the
// present thread stopped and joined first, then the window closed as by its close button (exit
// code 0 once the last window is gone), or, for any other refusal, one line on standard error and
// exit code 1. Xlib keeps one handler for the process: it serves SDL's connection and the present
// thread's alike.
#include <SDL.h>
#include <SDL_syswm.h>

namespace x11errors {

enum class Fault {
    NONE,
    WINDOW_GONE,  // a watched window was destroyed by someone else
    REFUSED,      // the server refused a request for another reason
};

// Installs the handlers (protocol errors and a lost connection) where SDL runs on X11, once, and
// watches the window: its loss is a WINDOW_GONE, not a refusal.
void watch(SDL_Window* window);
// SDL_DestroyWindow, its errors met (a window destroyed from outside already is no refusal),
// and the window no longer watched. At exit SDL puts Xlib's own handler back before it closes
// the connection: an error still on its way would meet that one.
void destroyWindow(SDL_Window* window);
// A render picture drawn into the watched window: the server frees it with the window, and an
// error about it then is the window's loss too.
void watchPicture(SDL_Window* window, unsigned long picture);
// An X event as SDL hands it on: a watched window's DestroyNotify is its loss even when nothing
// is drawn into it.
void noteEvent(const SDL_SysWMmsg* message);
// The next fault to act on, and for WINDOW_GONE the window; NONE when there is none. A refusal
// is handed out once.
Fault takeFault(SDL_Window** window);
// What the server refused, as the one line to print (after a REFUSED).
const char* refusalLine();

}  // namespace x11errors
