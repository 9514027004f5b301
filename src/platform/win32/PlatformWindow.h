#pragma once
// The backend's side of a WindowHandle; only the win32 sources see it.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/Surface.h"
#include "platform/Window.h"

struct PlatformWindow {
    HWND hwnd = nullptr;
    WindowProc proc = nullptr;
    Surface surface;
    std::vector<uint32_t> bgra;  // scratch for presenting, in GDI's byte order
    PAINTSTRUCT paint{};
    HDC paintDc = nullptr;
    HDC acquiredDc = nullptr;
};
