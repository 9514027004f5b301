#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/PictureFit.h"
#include "platform/SmoothScale.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/FrameConvert.h"
#include "platform/sdl/WindowState.h"

namespace sdlwindow {

namespace {

void fillBars(SDL_Surface* target, const FitRect& fit) {
    uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    for (const SDL_Rect& bar : barsAround(fit, target->w, target->h)) {
        SDL_FillRect(target, &bar, black);
    }
}

SDL_Surface* stagingFor(PlatformWindow& window, const SDL_Surface* target) {
    uint32_t format = target->format->format;
    SDL_Surface* staging = window.staging;
    if (staging == nullptr || staging->format->format != format ||
        staging->w != window.surface.width || staging->h != window.surface.height) {
        SDL_FreeSurface(staging);
        staging = SDL_CreateRGBSurfaceWithFormat(0, window.surface.width, window.surface.height,
                                                 SDL_BITSPERPIXEL(format), format);
        window.staging = staging;
    }
    return staging;
}

// On X11 the present thread shows the picture at every size (X11Present.h): at the picture's
// size or a whole multiple of it scaled by the server or widened by our rows, at any other size
// scaled smoothly by our rows, into an image of its own each time. False where there is no such
// image: SDL's frame buffer shows the picture then.
bool presentThroughX11(PlatformWindow& window, const std::vector<PixelRect>* damage, int scroll) {
    const Surface& picture = window.surface;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.sdl, &width, &height);
    const FitRect fit = fitPicture(picture.width, picture.height, width, height);
    if (fit.width <= 0 || fit.height <= 0) return false;
    // An image for another size goes, with its thread and its connection.
    if (window.x11 != nullptr && !window.x11->showsAt(picture.width, picture.height, fit)) {
        window.x11.reset();
        window.x11Tried = false;
    }
    // Where no image could be made, it is tried again at another size.
    if (window.x11 == nullptr && window.x11Tried &&
        (window.x11TriedFor.width != fit.width || window.x11TriedFor.height != fit.height)) {
        window.x11Tried = false;
    }
    if (!window.x11Tried) {
        window.x11Tried = true;
        window.x11TriedFor = fit;
        window.x11 = X11Present::open(window.sdl, picture.width, picture.height, fit);
    }
    if (window.x11 == nullptr) return false;
    // What a scaled present through SDL needed.
    if (window.staging != nullptr) {
        SDL_FreeSurface(window.staging);
        window.staging = nullptr;
    }
    window.smooth.reset();
    const bool whole = !(window.shownInPlace && window.shownPixels == window.x11.get());
    window.x11->show(picture, fit, width, height, whole, damage, scroll);
    window.shownInPlace = true;
    window.shownPixels = window.x11.get();
    return true;
}

// Our smooth scale straight into SDL's frame buffer, where its format is one of ours; false at a
// whole multiple or another format.
bool smoothInto(PlatformWindow& window, SDL_Surface* target, const FitRect& fit) {
    const Surface& picture = window.surface;
    const uint32_t format = target->format->format;
    const bool swap = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    if (wholeMultiple(fit, picture.width, picture.height) ||
        (!swap && format != SDL_PIXELFORMAT_XBGR8888 && format != SDL_PIXELFORMAT_ABGR8888)) {
        window.smooth.reset();
        return false;
    }
    const SmoothScale* scale = window.smooth.get();
    if (scale == nullptr || !scale->scales(picture.width, picture.height, fit.width, fit.height)) {
        window.smooth =
            std::make_unique<SmoothScale>(picture.width, picture.height, fit.width, fit.height);
        scale = window.smooth.get();
    }
    if (window.staging != nullptr) {
        SDL_FreeSurface(window.staging);
        window.staging = nullptr;
    }
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    const int pitch = target->pitch / 4;
    auto* at = static_cast<uint32_t*>(target->pixels) + static_cast<size_t>(fit.y) * pitch + fit.x;
    scale->scale(picture.pixels.data(), picture.width, at, pitch,
                 PixelRect{0, 0, fit.width, fit.height}, swap);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
}

}  // namespace

void waitForPictureRead(PlatformWindow& window) {
    if (window.x11 != nullptr) window.x11->idle();
}

// The window's own frame buffer (X11's shared-memory image): no GL, no texture upload. At the
// picture's size the shuffle writes straight into it, and once a picture is shown only the rows
// that changed go to the screen, none when nothing did; any other size is scaled into it, smooth
// by our rows, nearest-neighbour at whole multiples (and smooth in a format not ours) from a copy
// in the window's format.
void present(PlatformWindow& window, const std::vector<PixelRect>* damage, int scroll) {
    if (!window.alive || window.sdl == nullptr || window.surface.empty() || window.lostOutside ||
        sdlbackend::shutDown()) {
        return;
    }
    if (window.unseen) {
        window.shownInPlace = false;
        return;
    }
    if (presentThroughX11(window, damage, scroll)) return;
    // SDL's frame buffer cannot move what the screen holds: a moved picture is looked at whole.
    if (scroll != 0) damage = nullptr;
    waitForPictureRead(window);
    SDL_Surface* target = SDL_GetWindowSurface(window.sdl);
    if (target == nullptr) {
        if (!window.presentFailed) {
            std::fprintf(stderr, "Talvrin: the window cannot show pictures: %s\n", SDL_GetError());
            window.presentFailed = true;
        }
        window.shownInPlace = false;
        return;
    }
    const Surface& picture = window.surface;
    FitRect fit = fitPicture(picture.width, picture.height, target->w, target->h);
    uint32_t format = target->format->format;
    bool direct = fit.width == picture.width && fit.height == picture.height &&
                  target->format->BytesPerPixel == 4;
    // A frame buffer SDL made anew holds none of our pixels.
    bool inPlace = direct && window.shownInPlace && window.shownPixels == target->pixels;
    if (!inPlace) fillBars(target, fit);
    if (direct) {
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        auto* at = static_cast<uint8_t*>(target->pixels) +
                   static_cast<size_t>(fit.y) * target->pitch + static_cast<size_t>(fit.x) * 4;
        std::vector<SDL_Rect> changed;
        if (inPlace) {
            inPlace = convertChangedPlaces(picture, at, target->pitch, format, damage, changed);
        }
        if (!inPlace) convertPicture(picture, at, target->pitch, format);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (inPlace) {
            for (SDL_Rect& r : changed) {
                r.x += fit.x;
                r.y += fit.y;
            }
            if (!changed.empty()) {
                SDL_UpdateWindowSurfaceRects(window.sdl, changed.data(),
                                             static_cast<int>(changed.size()));
            }
            return;
        }
    } else if (!smoothInto(window, target, fit)) {
        if (SDL_Surface* staging = stagingFor(window, target)) {
            convertPicture(picture, staging->pixels, staging->pitch, format);
            SDL_Rect to{fit.x, fit.y, fit.width, fit.height};
            if (wholeMultiple(fit, picture.width, picture.height) ||
                staging->format->BytesPerPixel != 4) {
                SDL_SoftStretch(staging, nullptr, target, &to);
            } else {
                SDL_SoftStretchLinear(staging, nullptr, target, &to);
            }
        }
    }
    bool shown = SDL_UpdateWindowSurface(window.sdl) == 0;
    window.shownInPlace = shown && direct;
    window.shownPixels = target->pixels;
}

}  // namespace sdlwindow
