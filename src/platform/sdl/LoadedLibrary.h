#pragma once
// Libraries the backend loads when it first needs them rather than with the program: the mixer
// and the fonts each bring a score of libraries of their own (decoders, synthesizers, sound
// servers, shaping), which the first picture need not wait for. The program uses their headers
// for the prototypes and links none of them.
#include <SDL_loadso.h>

#include <cstdio>

namespace sdlbackend {

constexpr const char* MIXER_LIBRARY = "libSDL2_mixer-2.0.so.0";
constexpr const char* TTF_LIBRARY = "libSDL2_ttf-2.0.so.0";
constexpr const char* FONTCONFIG_LIBRARY = "libfontconfig.so.1";

template <typename F>
bool loadFunction(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(SDL_LoadFunction(library, name));
    return function != nullptr;
}

// The library, or null after one line on stderr saying what the program does without it.
inline void* loadLibrary(const char* file, const char* without) {
    void* library = SDL_LoadObject(file);
    if (library == nullptr) {
        std::fprintf(stderr, "Talvrin: %s: %s could not be loaded (%s)\n", without, file,
                     SDL_GetError());
    }
    return library;
}

// Loads the three libraries once on a thread of its own (their loading takes some 15 ms), and
// looks for the font there, so that the first sound or text finds them ready; it says nothing of
// one that is missing, which the first use does. Joined at exit.
void preloadLibraries();
// The font's part of it (Text.cpp): expected before the thread starts, then found on it.
void expectFontAhead();
void findFontAhead();

}  // namespace sdlbackend
