#pragma once
// What the files of the sdl backend share. The game's globals call into the backend during static
// initialisation, so all state lives in function-local statics built on first use, and it is
// never destroyed: a global destroyed late may still close a socket or a sound.
#include <cstdint>

#include "platform/Socket.h"
#include "platform/Window.h"

struct SDL_Window;

namespace sdlbackend {

// Starts the SDL subsystems on first use; false if they cannot start or SDL has been shut down.
bool startSubsystem(uint32_t sdlInitFlags);
// Registered with the first start: shuts SDL, the mixer and the fonts down at exit. Everything
// the backend does after it is a harmless no-op.
bool shutDown();
// Fonts and sounds free what they hold before SDL goes; each registers once.
void onShutDown(void (*release)());

// Queues a socket notification for the window; closing the socket drops what is still queued.
void postSocketMessage(WindowHandle window, uint32_t message, SocketHandle socket, intptr_t lParam);
void discardSocketMessages(SocketHandle socket);

// The message loop's view of the watched sockets: whether any needs watching, and one poll()
// that waits up to timeoutMs for a socket or for wakeFd (-1 for none) to be readable, and posts
// what it finds on the sockets. With nothing to wait for it sleeps the time out. True when
// wakeFd is readable.
bool socketsWatched();
bool pollSockets(int timeoutMs, int wakeFd);

// Winsock's number for a system error (errno).
int winsockError(int systemError);

// For the backend's own tests: the SDL window behind a window handle (null if there is none).
SDL_Window* sdlWindowOf(WindowHandle window);
// Whether the window's last present went through its own X11 image (X11Present.h).
bool presentedThroughX11(WindowHandle window);
// The mixer's library, and the fonts' and fontconfig's, taken from these files (null: the usual
// ones) when a sound or a text next needs them; what plays stops, the font is let go.
void loadSoundFrom(const char* library);
void loadTextFrom(const char* ttfLibrary, const char* fontconfigLibrary);
// Whether the window holds an X11 image of its own (with its thread and connection).
bool holdsX11Image(WindowHandle window);
// Whether the X server scales that image to the window's size (a whole multiple above 1).
bool x11ServerScales(WindowHandle window);
// Whether, as the server last told that image, the window can be seen whole: only then may a
// moved picture move on the server.
bool x11SeesWindowWhole(WindowHandle window);

}  // namespace sdlbackend
