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
    std::vector<uint32_t> bgra;  // scratch for presenting, in GDI's byte order
    PAINTSTRUCT paint{};
    HDC paintDc = nullptr;
    HDC acquiredDc = nullptr;
    // Fullscreen keeps what the window looked like, to go back to it.
    bool fullscreen = false;
    LONG_PTR windowedStyle = 0;
    WINDOWPLACEMENT placement{};  // its length is set before each use
};
