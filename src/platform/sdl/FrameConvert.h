#pragma once
// Our pictures into a frame buffer of the window's pixel format, for every way the SDL backend
// shows them.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/PictureFit.h"
#include "platform/Surface.h"

// The whole picture into rows of the format.
void convertPicture(const Surface& picture, void* to, int pitch, uint32_t format);
// The same into an image the X server reads next: in the window's usual order the stores go
// past the caches, so the image's lines, long gone from them, are not fetched only to be
// overwritten (a tenth of a race's cost).
void streamPicture(const Surface& picture, void* to, int pitch, uint32_t format);
// The picture into a frame buffer that already holds the last picture: only pixels that differ
// are written, and only inside the damage when there is one (else everywhere). The parts that
// changed, one rectangle for each place (or for the rows of the whole picture). False for a
// format it does not write in place.
bool convertChangedPlaces(const Surface& picture, uint8_t* out, int pitch, uint32_t format,
                          const std::vector<PixelRect>* damage, std::vector<SDL_Rect>& changed);
// The places of the picture into a frame buffer whatever it holds (one whose pixels the screen
// no longer mirrors: they moved there), at factor times their size where factor is above 1 (each
// pixel a block). The places as written, in the picture's pixels; false for a format it does not
// write in place.
bool convertPlaces(const Surface& picture, int factor, uint8_t* out, int pitch, uint32_t format,
                   const std::vector<PixelRect>& places, std::vector<SDL_Rect>& written);
// The picture at factor times its size, each pixel a factor x factor block, into rows of 0x00RRGGBB
// (swap) or of our own order.
void widenPicture(const Surface& picture, int factor, uint8_t* out, int pitch, bool swap);
// The same into rows that hold the last picture so widened: only pixels that differ are written,
// inside the damage when there is one. The places that changed, in the picture's pixels.
void widenChangedPlaces(const Surface& picture, int factor, uint8_t* out, int pitch, bool swap,
                        const std::vector<PixelRect>* damage, std::vector<SDL_Rect>& changed);
// The bars around a picture at fit in a client area of the given size.
std::vector<SDL_Rect> barsAround(const FitRect& fit, int width, int height);
