#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/Backend.h"

namespace sdlbackend {
namespace {

struct SdlState {
    bool hookRegistered = false;
    bool shut = false;
    std::vector<void (*)()> releasers;
};

SdlState& sdlState() {
    static auto* state = new SdlState();
    return *state;
}

void shutDownAtExit() {
    SdlState& state = sdlState();
    for (auto it = state.releasers.rbegin(); it != state.releasers.rend(); ++it) {
        (*it)();
    }
    state.shut = true;
    SDL_Quit();
}

// The first start registers the shutdown, so it runs after the destructors of every global
// constructed later and before those of the ones constructed earlier; those find SDL gone and
// do nothing.
void registerShutdown() {
    SdlState& state = sdlState();
    if (!state.hookRegistered) {
        state.hookRegistered = true;
        std::atexit(shutDownAtExit);
    }
}

}  // namespace

bool startSubsystem(uint32_t sdlInitFlags) {
    SdlState& state = sdlState();
    if (state.shut) {
        return false;
    }
    registerShutdown();
    if (SDL_WasInit(sdlInitFlags) == sdlInitFlags) {
        return true;
    }
    // SIGINT and SIGTERM end the program as they end any other; SDL would turn them into a quit
    // event. A click on the window while another one has the focus is a click, as on Windows.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A window of the desktop like any other: the screen saver and the compositor stay on.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetMainReady();
    return SDL_InitSubSystem(sdlInitFlags) == 0;
}

bool shutDown() { return sdlState().shut; }

void onShutDown(void (*release)()) {
    SdlState& state = sdlState();
    registerShutdown();
    for (auto known : state.releasers) {
        if (known == release) {
            return;
        }
    }
    state.releasers.push_back(release);
}

}  // namespace sdlbackend
