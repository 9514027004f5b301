#pragma once
// How the window's fixed-size picture is shown in a client area of any size: as large as fits,
// with its aspect kept and bars around it, and how positions in the client area map back to the
// picture. Pure arithmetic, shared by every backend.
#include <cstddef>
#include <cstdint>

struct FitRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The picture's place in the client area, centred; empty when either size is not positive.
FitRect fitPicture(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight);
// True when the picture is shown at a whole multiple of its size (1 included), where nearest-
// neighbour scaling keeps every pixel sharp; any other size is scaled smoothly.
bool wholeMultiple(const FitRect& fit, int pictureWidth, int pictureHeight);
// That multiple, or 0 where the size is no whole multiple.
int wholeFactor(const FitRect& fit, int pictureWidth, int pictureHeight);

struct PicturePoint {
    int x = 0;
    int y = 0;
};

// The picture pixel under a client position; positions on the bars fall outside the picture
// (negative or past its size), so they reach no button.
PicturePoint clientToPicture(const FitRect& fit, int pictureWidth, int pictureHeight, int clientX,
                             int clientY);

// Our pixels are 0x00BBGGRR; most windows want 0x00RRGGBB: red and blue trade places.
void swapRedBlue(const uint32_t* from, uint32_t* to, size_t count);
// The same with stores that go past the caches, for a picture handed to another process that
// reads it later: the lines written are not read from memory first. endStreamedPixels() must
// follow before the other side is told.
void streamRedBlue(const uint32_t* from, uint32_t* to, size_t count);
void endStreamedPixels();
// The same into pixels that may hold them already: only pixels that differ are written, and the
// answer is whether any did, so a present can leave an unchanged picture alone.
bool swapRedBlueChanged(const uint32_t* from, uint32_t* to, size_t count);
// A row shown factor times as wide, each pixel repeated (nearest-neighbour at a whole multiple),
// red and blue traded when swap is set: count pixels in, count * factor out.
void widenRow(const uint32_t* from, uint32_t* to, size_t count, int factor, bool swap);
// The same into pixels that may hold them already: only pixels that differ are written, and the
// answer is whether any did.
bool widenRowChanged(const uint32_t* from, uint32_t* to, size_t count, int factor, bool swap);
