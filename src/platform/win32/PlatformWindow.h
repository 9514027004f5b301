#pragma once
// The backend's side of a WindowHandle; only the win32 sources see it.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/Surface.h"
#include "platform/Window.h"

struct PlatformWindow {
    HWND hwnd = nullptr;  // null once the window is destroyed; the record itself stays
    WindowProc proc = nullptr;
    bool created = false;  // the procedure sees the window from its create message on
    bool hiddenInvalid = false;
    Surface surface;
    std::vector<uint32_t> bgra;  // scratch for scaled presents, in GDI's byte order
    // The picture at its own size in GDI's byte order, in a DIB section of a memory DC, so that
    // a present copies only the places that changed; null until the first such present.
    HBITMAP shownBitmap = nullptr;
    HDC shownDc = nullptr;
    uint32_t* shownBits = nullptr;
    int shownWidth = 0;
    int shownHeight = 0;
    // The window shows the last picture presented, at its own size, and nothing of the system's
    // (an erased background, a new size) is over it: the game's damage may then be trusted.
    bool shownInPlace = false;
    // What the paint under way changed since the last paint, when the game says so; it holds
    // only if that paint was also the last present.
    std::vector<PixelRect> damage;
    bool damageKnown = false;
    // Or the picture is the last one moved left by scrollDx, except inside the damage's places.
    int scrollDx = 0;
    bool lastPresentPainted = false;
    PAINTSTRUCT paint{};
    HDC paintDc = nullptr;
    HDC acquiredDc = nullptr;
    // Fullscreen keeps what the window looked like, to go back to it.
    bool fullscreen = false;
    LONG_PTR windowedStyle = 0;
    WINDOWPLACEMENT placement{};  // its length is set before each use
};
