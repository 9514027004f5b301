/*
 * Measures and draws UTF-8 text with SDL_ttf, using a font file that fontconfig picks. Both
 * libraries are loaded when the font is first needed, and that one attempt decides whether there
 * is text at all until loadTextFrom resets it. drawText gets a string's coverage from a small
 * cache or renders it, then blends it in the wanted colour. A preloading thread can look for the
 * font file beforehand; the first text then waits for its result under a lock, while the font and
 * the cache have none and belong to the drawing side.
 */
#include "platform/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Glyphs.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/LoadedLibrary.h"

namespace {

// What the backend calls of SDL_ttf and fontconfig, loaded with the first text
// (LoadedLibrary.h).
struct TextLibraries {
    // decltype takes the signatures from the library headers without linking to the functions.
    // They are null until loaded.
    decltype(&::TTF_Init) init = nullptr;
    decltype(&::TTF_Quit) quit = nullptr;
    decltype(&::TTF_OpenFontIndex) openFontIndex = nullptr;
    decltype(&::TTF_CloseFont) closeFont = nullptr;
    decltype(&::TTF_SetFontSize) setFontSize = nullptr;
    decltype(&::TTF_FontHeight) fontHeight = nullptr;
    decltype(&::TTF_SizeUTF8) sizeUtf8 = nullptr;
    decltype(&::TTF_RenderUTF8_Blended) renderUtf8Blended = nullptr;
    decltype(&::FcInit) fcInit = nullptr;
    decltype(&::FcNameParse) fcNameParse = nullptr;
    decltype(&::FcPatternAddString) fcPatternAddString = nullptr;
    decltype(&::FcPatternAddBool) fcPatternAddBool = nullptr;
    decltype(&::FcConfigSubstitute) fcConfigSubstitute = nullptr;
    decltype(&::FcDefaultSubstitute) fcDefaultSubstitute = nullptr;
    decltype(&::FcFontMatch) fcFontMatch = nullptr;
    decltype(&::FcPatternGetString) fcPatternGetString = nullptr;
    decltype(&::FcPatternGetInteger) fcPatternGetInteger = nullptr;
    decltype(&::FcPatternDestroy) fcPatternDestroy = nullptr;
};

// Stops at the first function that is missing, which leaves the rest null, so the table may be
// used only after true.
bool loadFontconfig(void* fc, TextLibraries& l) {
    using sdlbackend::loadFunction;
    return loadFunction(fc, "FcInit", l.fcInit) && loadFunction(fc, "FcNameParse", l.fcNameParse) &&
           loadFunction(fc, "FcPatternAddString", l.fcPatternAddString) &&
           loadFunction(fc, "FcPatternAddBool", l.fcPatternAddBool) &&
           loadFunction(fc, "FcConfigSubstitute", l.fcConfigSubstitute) &&
           loadFunction(fc, "FcDefaultSubstitute", l.fcDefaultSubstitute) &&
           loadFunction(fc, "FcFontMatch", l.fcFontMatch) &&
           loadFunction(fc, "FcPatternGetString", l.fcPatternGetString) &&
           loadFunction(fc, "FcPatternGetInteger", l.fcPatternGetInteger) &&
           loadFunction(fc, "FcPatternDestroy", l.fcPatternDestroy);
}

bool loadTextLibraries(const std::string& ttfFile, const std::string& fontconfigFile,
                       TextLibraries& l) {
    void* ttf = sdlbackend::loadLibrary(ttfFile.c_str(), "no texts");
    // fontconfig is not tried when SDL_ttf is missing, as neither is of use alone.
    void* fc =
        ttf != nullptr ? sdlbackend::loadLibrary(fontconfigFile.c_str(), "no texts") : nullptr;
    if (fc == nullptr) return false;
    using sdlbackend::loadFunction;
    bool all = loadFunction(ttf, "TTF_Init", l.init) && loadFunction(ttf, "TTF_Quit", l.quit) &&
               loadFunction(ttf, "TTF_OpenFontIndex", l.openFontIndex) &&
               loadFunction(ttf, "TTF_CloseFont", l.closeFont) &&
               loadFunction(ttf, "TTF_SetFontSize", l.setFontSize) &&
               loadFunction(ttf, "TTF_FontHeight", l.fontHeight) &&
               loadFunction(ttf, "TTF_SizeUTF8", l.sizeUtf8) &&
               loadFunction(ttf, "TTF_RenderUTF8_Blended", l.renderUtf8Blended) &&
               loadFontconfig(fc, l);
    if (!all) std::fprintf(stderr, "Talvrin: no texts: %s\n", SDL_GetError());
    return all;
}

// The Windows default user-interface font is about 16 pixels from one line to the next.
constexpr int LINE_HEIGHT = 16;
constexpr int SMALLEST_SIZE = 6;
constexpr size_t CACHED_TEXTS = 32;

// A rendered string as coverage, so a label drawn every frame is rendered once.
struct Rendered {
    std::string text;
    int width = 0;
    int height = 0;
    // One byte per pixel, 0 clear to 255 solid, in rows of width bytes without padding.
    std::vector<uint8_t> coverage;
};

struct TextState {
    std::string ttfLibrary = sdlbackend::TTF_LIBRARY;
    // Also compared with the default name: a font file found ahead counts only for the default
    // library.
    std::string fontconfigLibrary = sdlbackend::FONTCONFIG_LIBRARY;
    TextLibraries lib;
    // Set by the first attempt, whether it works or not, so a system without the libraries is not
    // searched again for every label.
    bool tried = false;
    TTF_Font* font = nullptr;
    std::vector<Rendered> cache;
    // The cache entry to be replaced next once the cache is full.
    size_t nextSlot = 0;
};

TextState& textState() {
    static auto* state = new TextState();
    return *state;
}

// Closes the font before shutting SDL_ttf down, which must come last. Since tried stays set, the
// font is not opened again afterwards unless loadTextFrom clears it.
void releaseFont() {
    TextState& t = textState();
    if (t.font != nullptr) {
        t.lib.closeFont(t.font);
        t.font = nullptr;
        t.lib.quit();
    }
    t.cache.clear();
}

// A font with Latin and Hangul glyphs: NanumGothic if it is there, else fontconfig's best
// match for Korean text.
std::string findFontFile(const TextLibraries& lib, int& index) {
    std::string file;
    {
#if defined(__SANITIZE_ADDRESS__)
        // fontconfig loses a few bytes reading its configuration, once; not ours to report.
        __lsan::ScopedDisabler fontconfigKeepsItsOwn;
#endif
        if (!lib.fcInit()) return file;
    }
    FcPattern* pattern = lib.fcNameParse(reinterpret_cast<const FcChar8*>("NanumGothic"));
    if (pattern == nullptr) return file;
    // The language steers the match to a font with Korean glyphs when the named one is not
    // installed.
    lib.fcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ko"));
    lib.fcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // fontconfig expects both substitutions before a match: the first applies the user's rules,
    // the second fills in what is still unset.
    lib.fcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    lib.fcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = lib.fcFontMatch(nullptr, pattern, &result);
    if (match != nullptr) {
        FcChar8* path = nullptr;
        if (lib.fcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
            // The path belongs to the match, so it is copied before the match is destroyed.
            file = reinterpret_cast<const char*>(path);
        }
        int found = 0;
        // A font collection holds several faces in one file; this says which one to open. A plain
        // font file has 0.
        index = lib.fcPatternGetInteger(match, FC_INDEX, 0, &found) == FcResultMatch ? found : 0;
        lib.fcPatternDestroy(match);
    }
    lib.fcPatternDestroy(pattern);
    return file;
}

// The font file as the preloading thread found it (fontconfig's first call reads its whole cache,
// some 10 ms): the first text, often on the screen a click opened, takes it from there.
struct FontAhead {
    std::mutex lock;
    std::condition_variable done;
    // Set before the search starts, so a text that comes first knows to wait.
    bool expected = false;
    // The search has ended, even if without a font; file is then empty.
    bool found = false;
    std::string file;
    int index = 0;
};

FontAhead& fontAhead() {
    static auto* ahead = new FontAhead();
    return *ahead;
}

// The file found ahead, waiting for it if need be; false when none is looked for.
bool takeFontAhead(std::string& file, int& index) {
    FontAhead& ahead = fontAhead();
    std::unique_lock<std::mutex> hold(ahead.lock);
    if (!ahead.expected) return false;
    // Waits without a time limit, so once expectFontAhead has been called, findFontAhead must run
    // to its end.
    ahead.done.wait(hold, [&ahead] { return ahead.found; });
    file = ahead.file;
    index = ahead.index;
    return true;
}

TTF_Font* font() {
    TextState& t = textState();
    if (t.tried || sdlbackend::shutDown()) return t.font;
    t.tried = true;
    if (!loadTextLibraries(t.ttfLibrary, t.fontconfigLibrary, t.lib)) return nullptr;
    const TextLibraries& lib = t.lib;
    int index = 0;
    std::string file;
    // With another fontconfig library, or no search ahead, the file is looked for here.
    if (t.fontconfigLibrary != sdlbackend::FONTCONFIG_LIBRARY || !takeFontAhead(file, index)) {
        file = findFontFile(lib, index);
    }
    if (file.empty() || lib.init() != 0) return nullptr;
    // FreeType reads the file itself, piece by piece; the game's reader looks at it first.
    // Font collections of every script run to a few tens of megabytes.
    constexpr size_t FONT_MAX_FILE_BYTES = size_t{256} << 20;
    TTF_Font* opened = checkGameFile(file, FONT_MAX_FILE_BYTES) == FileRead::Read
                           ? lib.openFontIndex(file.c_str(), LINE_HEIGHT, index)
                           : nullptr;
    if (opened == nullptr) {
        // Balances the successful init(); releaseFont does so for a font that was opened.
        lib.quit();
        return nullptr;
    }
    // The largest size whose line fits the default font's.
    for (int size = LINE_HEIGHT; size > SMALLEST_SIZE; --size) {
        if (lib.setFontSize(opened, size) == 0 && lib.fontHeight(opened) <= LINE_HEIGHT) break;
    }
    t.font = opened;
    // Registered once a font is open, so shutdown has something to release.
    sdlbackend::onShutDown(releaseFont);
    return t.font;
}

// The result points into the cache and holds until the next call, which may move the entries or
// overwrite this one. The text alone is the key, as there is one font and the colour is applied
// later.
const Rendered* render(const char* utf8) {
    TextState& t = textState();
    for (const Rendered& known : t.cache) {
        if (known.text == utf8) return &known;
    }
    TTF_Font* f = font();
    if (f == nullptr) return nullptr;
    // White, because just the alpha is kept; drawText applies the real colour, so one rendering
    // serves them all.
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* glyphs = t.lib.renderUtf8Blended(f, utf8, white);
    if (glyphs == nullptr) return nullptr;
    Rendered made;
    made.text = utf8;
    // A known format puts alpha in the top byte of each pixel, where the loop below reads it.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyphs);
    if (argb == nullptr) return nullptr;
    made.width = argb->w;
    made.height = argb->h;
    made.coverage.resize(static_cast<size_t>(made.width) * static_cast<size_t>(made.height));
    SDL_LockSurface(argb);
    for (int y = 0; y < made.height; ++y) {
        // Rows are found by pitch, which may be more than four bytes times the width.
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch);
        for (int x = 0; x < made.width; ++x) {
            // A half-covered pixel, hex 80FFFFFF, becomes 128.
            made.coverage[static_cast<size_t>(y) * made.width + x] =
                static_cast<uint8_t>(row[x] >> 24);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    if (t.cache.size() < CACHED_TEXTS) {
        t.cache.push_back(std::move(made));
        return &t.cache.back();
    }
    // With 32 texts held, the 33rd takes the place of the first, the 34th that of the second, and
    // so on round.
    Rendered& slot = t.cache[t.nextSlot];
    t.nextSlot = (t.nextSlot + 1) % CACHED_TEXTS;
    slot = std::move(made);
    return &slot;
}

}  // namespace

namespace sdlbackend {

// Must be called before the first text can ask for the font, or that text will not wait and will
// search by itself.
void expectFontAhead() {
    FontAhead& ahead = fontAhead();
    std::lock_guard<std::mutex> hold(ahead.lock);
    ahead.expected = true;
}

void findFontAhead() {
    // A function table of its own, so the preloading thread does not touch the one the drawing
    // side uses. The slow search runs outside the lock.
    TextLibraries lib;
    void* fc = SDL_LoadObject(FONTCONFIG_LIBRARY);
    int index = 0;
    std::string file = fc != nullptr && loadFontconfig(fc, lib) ? findFontFile(lib, index) : "";
    FontAhead& ahead = fontAhead();
    {
        std::lock_guard<std::mutex> hold(ahead.lock);
        ahead.file = file;
        ahead.index = index;
        // Set even when the library or the font is missing: a waiting text would otherwise hang.
        ahead.found = true;
    }
    ahead.done.notify_all();
}

void loadTextFrom(const char* ttfLibrary, const char* fontconfigLibrary) {
    // Comes first, since closing the old font needs the function pointers that are reset below.
    // Null names bring back the defaults.
    releaseFont();
    TextState& t = textState();
    t.ttfLibrary = ttfLibrary != nullptr ? ttfLibrary : TTF_LIBRARY;
    t.fontconfigLibrary = fontconfigLibrary != nullptr ? fontconfigLibrary : FONTCONFIG_LIBRARY;
    t.lib = TextLibraries{};
    t.tried = false;
}

}  // namespace sdlbackend

// Null or empty text, a missing font and a failed measurement all give 0. Measuring does not use
// the cache.
int textWidth(const char* utf8) {
    TTF_Font* f = utf8 != nullptr && utf8[0] != '\0' ? font() : nullptr;
    int width = 0;
    int height = 0;
    if (f == nullptr || textState().lib.sizeUtf8(f, utf8, &width, &height) != 0) return 0;
    return width;
}

void drawText(Surface& dst, int x, int y, const char* utf8, Colour colour, bool opaque,
              Colour background) {
    // The pixel count is checked against the stated size, so a surface with too little memory
    // behind it is not drawn on.
    if (utf8 == nullptr || utf8[0] == '\0' || dst.empty() ||
        dst.pixels.size() < static_cast<size_t>(dst.width) * static_cast<size_t>(dst.height)) {
        return;
    }
    const Rendered* text = render(utf8);
    if (text == nullptr) return;
    drawCoverage(dst, x, y, text->width, text->height, text->coverage.data(), text->width, colour,
                 opaque, background);
}
