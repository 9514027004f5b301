#pragma once
// The window's picture through an X11 shared-memory image of our own, shown by a thread of its
// own on a connection of its own. SDL's frame buffer converts the picture and then waits for the
// server to have copied it, a millisecond or more in each present, and a message arriving
// meanwhile waits with it: here the game's thread hands the picture over and goes back to its
// messages.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/PictureFit.h"
#include "platform/Surface.h"

class X11Present {
public:
    // For a picture of the given size shown at fit: at a whole multiple each pixel a block, at
    // any other size smoothly scaled (SmoothScale.h) by the thread into an image of fit's size.
    // Null where the window is not an X11 window, the server shares no memory with this process
    // (a remote display), or its pixels are not 32-bit with 8-bit red, green and blue. At a
    // whole multiple above 1, where the server shares pixmaps and has the render extension, it
    // scales the picture itself; else the image is factor times the picture and our rows widen
    // it.
    static std::unique_ptr<X11Present> open(SDL_Window* window, int pictureWidth, int pictureHeight,
                                            const FitRect& fit);
    ~X11Present();
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;

    // Whether this is the image for a picture of that size shown at a place of fit's size.
    bool showsAt(int pictureWidth, int pictureHeight, const FitRect& fit) const;
    bool serverScales() const;

    // Shows the picture at fit in a client area of the given size: all of it with the bars when
    // whole, else only the pixels that differ from the picture shown last, inside the damage
    // when there is one. With scroll, the picture is the last one moved left by that many
    // pixels except inside the damage's places: at the picture's size or a whole multiple, in a
    // window that can be seen whole, the window's pixels move on the server and only the places
    // are sent; else it is shown as without damage. A picture with damage and no scroll is
    // shown before this returns; any other is handed to the thread and must stay as it is until
    // idle() returns.
    void show(const Surface& picture, const FitRect& fit, int clientWidth, int clientHeight,
              bool whole, const std::vector<PixelRect>* damage, int scroll = 0);
    // Whether the server last told that the window can be seen whole (for tests).
    bool seenWhole();
    // Waits until the last picture handed over has been read.
    void idle();

    // The display connection of its own, the shared image and the thread that shows it.
    struct Connection;

private:
    explicit X11Present(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};
