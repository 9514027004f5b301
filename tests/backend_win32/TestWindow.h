#pragma once
// A window of its own for the backend's tests, with a procedure that records what it gets.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/Window.h"
#include "platform/win32/PlatformWindow.h"

namespace win32test {

struct Received {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

inline std::vector<Received>& received() {
    static std::vector<Received> log;
    return log;
}

// Paints draw nothing of their own: a test fills the surface and presents it itself.
inline intptr_t recordingProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam) {
    received().push_back(Received{message, wParam, lParam});
    if (message == WMSG_PAINT) {
        beginPaint(window);
        endPaint(window);
        return 0;
    }
    return defaultWindowProc(window, message, wParam, lParam);
}

inline WindowHandle testWindow() {
    static WindowHandle window = [] {
        registerWindowClass(moduleInstance(), "TalvrinBackendTest", recordingProc, 101);
        WindowHandle made =
            createWindow(moduleInstance(), "TalvrinBackendTest", "Backend test", 320, 200);
        showWindow(made);
        return made;
    }();
    return window;
}

// Everything the queue holds now, so a test starts from an empty log.
inline void drain() {
    for (int i = 0; i < 50 && pumpMessages(0); ++i) {
    }
    received().clear();
}

inline bool hasMessage(uint32_t message) {
    for (const Received& r : received()) {
        if (r.message == message) return true;
    }
    return false;
}

// The colour the window shows at a client point, as GDI reads it back (0x00BBGGRR, like ours).
inline Colour shownAt(WindowHandle window, int x, int y) {
    HDC dc = GetDC(window->hwnd);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window->hwnd, dc);
    return static_cast<Colour>(colour);
}

}  // namespace win32test
