/*
 * Loads the sound and font libraries ahead on one background thread, which is not started after
 * shutdown and is joined before SDL quits.
 */
#include "platform/sdl/LoadedLibrary.h"

#include <thread>

#include "platform/sdl/Backend.h"

namespace sdlbackend {

namespace {

// Held by pointer, since destroying a std::thread that is still joinable ends the program.
std::thread*& preloader() {
    static std::thread* thread = nullptr;
    return thread;
}

void joinPreloader() {
    std::thread* thread = preloader();
    if (thread != nullptr && thread->joinable()) thread->join();
}

}  // namespace

void preloadLibraries() {
    if (preloader() != nullptr || shutDown()) return;
    expectFontAhead();
    preloader() = new std::thread([] {
        // Loaded for good: the uses that come take the same handles.
        for (const char* file : {MIXER_LIBRARY, TTF_LIBRARY, FONTCONFIG_LIBRARY}) {
            SDL_LoadObject(file);
        }
        findFontAhead();
    });
    onShutDown(joinPreloader);
}

}  // namespace sdlbackend
