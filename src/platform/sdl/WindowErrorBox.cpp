#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/ErrorBox.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/WindowState.h"

using namespace sdlwindow;

namespace {

bool headless() {
    const char* driver = videoRunning() ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver == nullptr) {
        driver = std::getenv("SDL_VIDEODRIVER");
    }
    return driver != nullptr &&
           (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

PlatformWindow* windowToShowBoxIn() {
    for (PlatformWindow* window : state().windows) {
        if (window->alive && window->sdl != nullptr && !window->surface.empty()) return window;
    }
    return nullptr;
}

// The box is modal: until it is closed the game's messages wait, as behind the system's box.
void runErrorBox(PlatformWindow& window, const char* text, const char* caption) {
    waitForPictureRead(window);
    const Surface under = window.surface;
    ErrorBoxLayout layout = layoutErrorBox(under.width, under.height, text);
    SDL_ShowWindow(window.sdl);
    SDL_RaiseWindow(window.sdl);
    bool pressed = false;
    bool open = true;
    while (open) {
        actOnX11Faults();
        if (window.lostOutside || state().refused) break;
        waitForPictureRead(window);
        window.surface = under;
        drawErrorBox(window.surface, layout, caption, pressed);
        present(window);
        window.lastPresentPainted = false;
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 500)) continue;
        switch (event.type) {
            case SDL_KEYDOWN:
                if (isFullscreenToggle(event.key)) {
                    if (!event.key.repeat) toggleFullscreen(window);
                } else if (event.key.keysym.sym == SDLK_RETURN ||
                           event.key.keysym.sym == SDLK_KP_ENTER ||
                           event.key.keysym.sym == SDLK_ESCAPE) {
                    open = false;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (event.button.button != SDL_BUTTON_LEFT) break;
                intptr_t at = picturePosition(&window, event.button.x, event.button.y);
                bool onOk = insideRect(layout.okButton, static_cast<int16_t>(at & 0xFFFF),
                                       static_cast<int16_t>(at >> 16 & 0xFFFF));
                // As a button does: it acts when released over it after a press on it.
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    pressed = onOk;
                } else {
                    open = !(pressed && onOk);
                    pressed = false;
                }
                break;
            }
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                break;
            case SDL_QUIT:
                open = false;
                break;
            default:
                break;
        }
    }
    waitForPictureRead(window);
    window.surface = under;
}

}  // namespace

void showErrorBox(const char* text, const char* caption) {
    const char* shownText = text != nullptr ? text : "";
    const char* shownCaption = caption != nullptr ? caption : "";
    // Also on the terminal: a run without a screen still tells what went wrong.
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::fflush(stderr);
    if (headless() || sdlbackend::shutDown() || !videoRunning()) {
        return;
    }
    // Drawn by the game in its own window: SDL's own box needs helper programs or X core fonts
    // that a desktop may not have, and then shows nothing.
    if (PlatformWindow* window = windowToShowBoxIn()) {
        runErrorBox(*window, shownText, shownCaption);
    } else {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, shownCaption, shownText, nullptr);
    }
}

// The box of showErrorBox is drawn in the window already.
void showErrorBoxInWindow(const char* text, const char* caption) { showErrorBox(text, caption); }
