#include "platform/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Glyphs.h"
#include "platform/sdl/Backend.h"

namespace {

// The Windows default user-interface font is about 16 pixels from one line to the next.
constexpr int LINE_HEIGHT = 16;
constexpr int SMALLEST_SIZE = 6;
constexpr size_t CACHED_TEXTS = 32;

// A rendered string as coverage, so a label drawn every frame is rendered once.
struct Rendered {
    std::string text;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

struct TextState {
    bool tried = false;
    TTF_Font* font = nullptr;
    std::vector<Rendered> cache;
    size_t nextSlot = 0;
};

TextState& textState() {
    static auto* state = new TextState();
    return *state;
}

void releaseFont() {
    TextState& t = textState();
    if (t.font != nullptr) {
        TTF_CloseFont(t.font);
        t.font = nullptr;
        TTF_Quit();
    }
    t.cache.clear();
}

// A font with Latin and Hangul glyphs: NanumGothic if it is there, else fontconfig's best
// match for Korean text.
std::string findFontFile(int& index) {
    std::string file;
    {
#if defined(__SANITIZE_ADDRESS__)
        // fontconfig loses a few bytes reading its configuration, once; not ours to report.
        __lsan::ScopedDisabler fontconfigKeepsItsOwn;
#endif
        if (!FcInit()) return file;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("NanumGothic"));
    if (pattern == nullptr) return file;
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ko"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match != nullptr) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
            file = reinterpret_cast<const char*>(path);
        }
        int found = 0;
        index = FcPatternGetInteger(match, FC_INDEX, 0, &found) == FcResultMatch ? found : 0;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

TTF_Font* font() {
    TextState& t = textState();
    if (t.tried || sdlbackend::shutDown()) return t.font;
    t.tried = true;
    int index = 0;
    std::string file = findFontFile(index);
    if (file.empty() || TTF_Init() != 0) return nullptr;
    // FreeType reads the file itself, piece by piece; the game's reader looks at it first.
    // Font collections of every script run to a few tens of megabytes.
    constexpr size_t FONT_MAX_FILE_BYTES = size_t{256} << 20;
    TTF_Font* opened = checkGameFile(file, FONT_MAX_FILE_BYTES) == FileRead::Read
                           ? TTF_OpenFontIndex(file.c_str(), LINE_HEIGHT, index)
                           : nullptr;
    if (opened == nullptr) {
        TTF_Quit();
        return nullptr;
    }
    // The largest size whose line fits the default font's.
    for (int size = LINE_HEIGHT; size > SMALLEST_SIZE; --size) {
        if (TTF_SetFontSize(opened, size) == 0 && TTF_FontHeight(opened) <= LINE_HEIGHT) break;
    }
    t.font = opened;
    sdlbackend::onShutDown(releaseFont);
    return t.font;
}

const Rendered* render(const char* utf8) {
    TextState& t = textState();
    for (const Rendered& known : t.cache) {
        if (known.text == utf8) return &known;
    }
    TTF_Font* f = font();
    if (f == nullptr) return nullptr;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, utf8, white);
    if (glyphs == nullptr) return nullptr;
    Rendered made;
    made.text = utf8;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyphs);
    if (argb == nullptr) return nullptr;
    made.width = argb->w;
    made.height = argb->h;
    made.coverage.resize(static_cast<size_t>(made.width) * static_cast<size_t>(made.height));
    SDL_LockSurface(argb);
    for (int y = 0; y < made.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch);
        for (int x = 0; x < made.width; ++x) {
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
    Rendered& slot = t.cache[t.nextSlot];
    t.nextSlot = (t.nextSlot + 1) % CACHED_TEXTS;
    slot = std::move(made);
    return &slot;
}

}  // namespace

int textWidth(const char* utf8) {
    TTF_Font* f = utf8 != nullptr && utf8[0] != '\0' ? font() : nullptr;
    int width = 0;
    int height = 0;
    if (f == nullptr || TTF_SizeUTF8(f, utf8, &width, &height) != 0) return 0;
    return width;
}

void drawText(Surface& dst, int x, int y, const char* utf8, Colour colour, bool opaque,
              Colour background) {
    if (utf8 == nullptr || utf8[0] == '\0' || dst.empty() ||
        dst.pixels.size() < static_cast<size_t>(dst.width) * static_cast<size_t>(dst.height)) {
        return;
    }
    const Rendered* text = render(utf8);
    if (text == nullptr) return;
    drawCoverage(dst, x, y, text->width, text->height, text->coverage.data(), text->width, colour,
                 opaque, background);
}
