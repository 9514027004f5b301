#include "platform/Window.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ErrorBox.h"
#include "platform/PictureFit.h"
#include "platform/win32/PlatformWindow.h"
#include "platform/win32/TopDownBitmap.h"
#include "platform/win32/WideText.h"
#include "platform/win32/XInputPads.h"

namespace {

struct ClassEntry {
    std::wstring name;
    WindowProc proc;
};

// Never destroyed: windows and classes are still used by the globals' destructors at exit.
std::vector<ClassEntry>& registeredClasses() {
    static auto* classes = new std::vector<ClassEntry>();
    return *classes;
}

std::vector<PlatformWindow*>& allWindows() {
    static auto* windows = new std::vector<PlatformWindow*>();
    return *windows;
}

bool alive(WindowHandle window) { return window != nullptr && window->hwnd != nullptr; }

Surface& noSurface() {
    static auto* nothing = new Surface();
    nothing->release();
    return *nothing;
}

// Class names compare without case, as the system compares them.
ClassEntry* findClass(const std::wstring& name) {
    for (ClassEntry& entry : registeredClasses()) {
        if (CompareStringOrdinal(entry.name.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL) {
            return &entry;
        }
    }
    return nullptr;
}

FitRect pictureFit(const PlatformWindow& window) {
    RECT client{};
    GetClientRect(window.hwnd, &client);
    return fitPicture(window.surface.width, window.surface.height, client.right - client.left,
                      client.bottom - client.top);
}

// Mouse messages carry client positions; the game gets the picture's, which may be shown
// larger. The wheel's positions are the screen's and stay as they are.
bool carriesClientPosition(UINT message) {
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL &&
           message != WM_MOUSEHWHEEL;
}

LPARAM picturePosition(const PlatformWindow& window, LPARAM lParam) {
    if (window.surface.empty()) return lParam;
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    PicturePoint point =
        clientToPicture(pictureFit(window), window.surface.width, window.surface.height, x, y);
    return static_cast<LPARAM>(packMousePosition(point.x, point.y));
}

// F11 and Alt+Enter switch between the window and the whole monitor, borderless.
void toggleFullscreen(PlatformWindow& window) {
    HWND hwnd = window.hwnd;
    if (!window.fullscreen) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        window.placement.length = sizeof(window.placement);
        if (!GetWindowPlacement(hwnd, &window.placement) ||
            !GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
            return;
        }
        window.windowedStyle = GetWindowLongPtrW(hwnd, GWL_STYLE);
        SetWindowLongPtrW(hwnd, GWL_STYLE, window.windowedStyle & ~WS_OVERLAPPEDWINDOW);
        const RECT& r = monitor.rcMonitor;
        SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        window.fullscreen = true;
    } else {
        SetWindowLongPtrW(hwnd, GWL_STYLE, window.windowedStyle);
        SetWindowPlacement(hwnd, &window.placement);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        window.fullscreen = false;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The window's own keys, as a window manager's are: the game never sees them.
bool isFullscreenKey(UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == VK_F11) return true;
    bool alt = (lParam & (1 << 29)) != 0;
    return (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) && wParam == VK_RETURN && alt;
}

LRESULT CALLBACK windowThunk(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* window = reinterpret_cast<PlatformWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window == nullptr && message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        window = static_cast<PlatformWindow*>(create->lpCreateParams);
        if (window != nullptr) {
            window->hwnd = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        }
    }
    if (window != nullptr && message == WM_CREATE) {
        window->created = true;
        win32backend::windowPads().load();
    }
    // The frame's sizing messages before the create message are the system's business.
    if (window == nullptr || window->proc == nullptr || !window->created) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // The background is ours to erase: the next present covers the whole window, as it does
    // after anything of the system's that may have changed what the window shows.
    if (message == WM_ERASEBKGND) {
        window->shownInPlace = false;
        return 1;
    }
    if (message == WM_SIZE || message == WM_SHOWWINDOW || message == WM_DISPLAYCHANGE) {
        window->shownInPlace = false;
    }
    if (isFullscreenKey(message, wParam, lParam)) {
        bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        bool repeat = (lParam & (1 << 30)) != 0;
        if (down && !repeat) toggleFullscreen(*window);
        return 0;
    }
    if (carriesClientPosition(message)) {
        lParam = picturePosition(*window, lParam);
    }
    // The pads are read with the frame's tick: what changed since comes before the tick.
    if (message == WM_TIMER) {
        win32backend::windowPads().poll(
            [window](uint32_t padMessage, uintptr_t button, intptr_t pad) {
                if (alive(window)) window->proc(window, padMessage, button, pad);
            });
    }
    LRESULT result = window->proc(window, message, wParam, static_cast<intptr_t>(lParam));
    if (message == WM_NCDESTROY) {
        // A destroyed window's handle may still be held: it gets and paints nothing more.
        window->hwnd = nullptr;
        window->surface.release();
        window->hiddenInvalid = false;
        if (window->shownDc != nullptr) DeleteDC(window->shownDc);
        if (window->shownBitmap != nullptr) DeleteObject(window->shownBitmap);
        window->shownDc = nullptr;
        window->shownBitmap = nullptr;
        window->shownBits = nullptr;
        window->shownInPlace = false;
    }
    return result;
}

// Windows paints only visible windows; a hidden one still gets its paint when the queue is
// empty, as the window model promises every window.
PlatformWindow* hiddenWindowToPaint() {
    for (PlatformWindow* window : allWindows()) {
        if (window->hiddenInvalid && alive(window) && !IsWindowVisible(window->hwnd)) {
            return window;
        }
    }
    return nullptr;
}

void paintHidden(PlatformWindow* window) {
    window->hiddenInvalid = false;
    window->proc(window, WMSG_PAINT, 0, 0);
}

void fillBars(HDC dc, const RECT& client, const FitRect& fit) {
    auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT bars[4] = {
        {0, 0, client.right, fit.y},
        {0, fit.y + fit.height, client.right, client.bottom},
        {0, fit.y, fit.x, fit.y + fit.height},
        {fit.x + fit.width, fit.y, client.right, fit.y + fit.height},
    };
    for (const RECT& bar : bars) {
        if (bar.right > bar.left && bar.bottom > bar.top) FillRect(dc, &bar, black);
    }
}

void freeShownBitmap(PlatformWindow& window) {
    if (window.shownDc != nullptr) DeleteDC(window.shownDc);
    if (window.shownBitmap != nullptr) DeleteObject(window.shownBitmap);
    window.shownDc = nullptr;
    window.shownBitmap = nullptr;
    window.shownBits = nullptr;
    window.shownWidth = 0;
    window.shownHeight = 0;
    window.shownInPlace = false;
}

// The DIB section the picture is shown from at its own size or a whole multiple of it (width x
// height), made again for another size.
bool shownBitmapFor(PlatformWindow& window, HDC dc, int width, int height) {
    if (window.shownBitmap != nullptr && window.shownWidth == width &&
        window.shownHeight == height) {
        return true;
    }
    freeShownBitmap(window);
    BITMAPINFO info = topDownBitmap(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) return false;
    HDC memory = CreateCompatibleDC(dc);
    if (memory == nullptr) {
        DeleteObject(bitmap);
        return false;
    }
    SelectObject(memory, bitmap);
    window.shownBitmap = bitmap;
    window.shownDc = memory;
    window.shownBits = static_cast<uint32_t*>(bits);
    window.shownWidth = width;
    window.shownHeight = height;
    return true;
}

// Each named place, clipped to the picture, converted into the DIB (each pixel a factor x factor
// block) and copied to the window.
void presentPlaces(PlatformWindow& window, HDC dc, const FitRect& fit,
                   const std::vector<PixelRect>& places, int factor) {
    const Surface& surface = window.surface;
    const size_t pitch = static_cast<size_t>(window.shownWidth);
    for (const PixelRect& place : places) {
        const int left = std::max(place.x, 0);
        const int top = std::max(place.y, 0);
        const int right = std::min(place.x + place.w, surface.width);
        const int bottom = std::min(place.y + place.h, surface.height);
        if (right <= left || bottom <= top) continue;
        const size_t n = static_cast<size_t>(right - left);
        for (int y = top; y < bottom; ++y) {
            const Colour* from =
                surface.pixels.data() + static_cast<size_t>(y) * surface.width + left;
            uint32_t* to =
                window.shownBits + pitch * y * factor + static_cast<size_t>(left) * factor;
            if (factor == 1) {
                swapRedBlue(from, to, n);
                continue;
            }
            widenRow(from, to, n, factor, true);
            for (int k = 1; k < factor; ++k) {
                std::memcpy(to + pitch * k, to, n * factor * sizeof(uint32_t));
            }
        }
        GdiFlush();  // the DIB's bits are read by the copy
        BitBlt(dc, fit.x + left * factor, fit.y + top * factor, (right - left) * factor,
               (bottom - top) * factor, window.shownDc, left * factor, top * factor, SRCCOPY);
    }
}

// The picture's place on the window moves left by dx on the window itself. False where a part
// of it could not be moved (under another window, where the system keeps no pixels of it): what
// it could not fill comes back as a region, which holds no more than the columns at the right
// when all went well.
bool movedOnWindow(HDC dc, const FitRect& fit, int dx) {
    RECT area{fit.x, fit.y, fit.x + fit.width, fit.y + fit.height};
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    if (uncovered == nullptr) return false;
    const bool moved = ScrollDC(dc, -dx, 0, &area, &area, uncovered, nullptr) != 0;
    RECT box{};
    const int kind = GetRgnBox(uncovered, &box);
    DeleteObject(uncovered);
    return moved && (kind == NULLREGION ||
                     (kind == SIMPLEREGION && box.left >= area.right - dx &&
                      box.right <= area.right && box.top >= area.top && box.bottom <= area.bottom));
}

// Our pixels are 0x00BBGGRR; a 32-bit DIB wants blue in the low byte, so red and blue swap. At
// the picture's size or a whole multiple of it it is shown from a DIB section, each pixel a block
// at a multiple: only the places the game names as changed when the window holds the last
// picture untouched, the whole picture otherwise. Any other size is StretchDIBits with the
// system's smooth halftone, always whole.
void present(PlatformWindow& window, HDC dc, const std::vector<PixelRect>* damage = nullptr,
             int scroll = 0) {
    const Surface& surface = window.surface;
    if (dc == nullptr || surface.empty() || !windowShowing(&window)) {
        window.shownInPlace = false;
        return;
    }
    RECT client{};
    GetClientRect(window.hwnd, &client);
    FitRect fit = pictureFit(window);
    if (fit.width <= 0 || fit.height <= 0) {
        window.shownInPlace = false;
        return;  // minimised
    }
    const int factor = wholeFactor(fit, surface.width, surface.height);
    if (factor > 0 && shownBitmapFor(window, dc, fit.width, fit.height)) {
        // The copy a smooth present needed.
        std::vector<uint32_t>().swap(window.bgra);
        // A moved picture: the window's pixels move, and only the places are converted (the DIB
        // is read only where places are converted into it).
        if (damage != nullptr && window.shownInPlace && scroll > 0 && scroll < surface.width &&
            movedOnWindow(dc, fit, scroll * factor)) {
            presentPlaces(window, dc, fit, *damage, factor);
        } else if (damage != nullptr && window.shownInPlace && scroll == 0) {
            presentPlaces(window, dc, fit, *damage, factor);
        } else {
            fillBars(dc, client, fit);
            presentPlaces(window, dc, fit, {PixelRect{0, 0, surface.width, surface.height}},
                          factor);
        }
        window.shownInPlace = true;
        GdiFlush();  // Windows batches GDI calls
        return;
    }
    // The DIB section a size of a whole multiple needed.
    freeShownBitmap(window);
    size_t count = static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height);
    window.bgra.resize(count);
    swapRedBlue(surface.pixels.data(), window.bgra.data(), count);
    const BITMAPINFO info = topDownBitmap(surface.width, surface.height);
    fillBars(dc, client, fit);
    SetStretchBltMode(dc, factor > 0 ? COLORONCOLOR : HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);  // as HALFTONE asks
    StretchDIBits(dc, fit.x, fit.y, fit.width, fit.height, 0, 0, surface.width, surface.height,
                  window.bgra.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();  // Windows batches GDI calls
}

}  // namespace

InstanceHandle moduleInstance() { return GetModuleHandleW(nullptr); }

uint16_t registerWindowClass(InstanceHandle instance, const char* className, WindowProc proc,
                             int iconResource) {
    std::wstring name = widen(className);
    if (name.empty() || proc == nullptr || findClass(name) != nullptr) {
        return 0;  // as the system refuses a class that exists
    }
    registeredClasses().push_back(ClassEntry{name, proc});
    auto module = static_cast<HINSTANCE>(instance);
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowThunk;
    windowClass.hInstance = module;
    windowClass.hIcon = LoadIconW(module, MAKEINTRESOURCEW(iconResource));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = name.c_str();
    return RegisterClassW(&windowClass);
}

WindowHandle createWindow(InstanceHandle instance, const char* className, const char* title,
                          int clientWidth, int clientHeight) {
    std::wstring wideClass = widen(className);
    std::wstring wideTitle = widen(title);
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);

    auto* window = new PlatformWindow();
    ClassEntry* known = findClass(wideClass);
    window->proc = known != nullptr ? known->proc : nullptr;
    // White like the class background until the first paint.
    window->surface.create(clientWidth, clientHeight, rgb(255, 255, 255));
    HWND hwnd =
        CreateWindowExW(0, wideClass.c_str(), wideTitle.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                        nullptr, static_cast<HINSTANCE>(instance), window);
    if (hwnd == nullptr) {
        delete window;
        return nullptr;
    }
    allWindows().push_back(window);
    return window;
}

void showWindow(WindowHandle window) {
    if (alive(window)) {
        ShowWindow(window->hwnd, SW_SHOW);
    }
}

int runMessageLoop() {
    MSG msg{};
    for (;;) {
        PlatformWindow* hidden = hiddenWindowToPaint();
        if (hidden != nullptr && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            paintHidden(hidden);
            continue;
        }
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            return static_cast<int>(msg.wParam);
        }
        if (got == -1) {
            return -1;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

namespace {

bool isInputPaintOrTimer(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_PAINT ||
           message == WM_TIMER;
}

}  // namespace

bool pumpMessages(int timeoutMs) {
    MSG msg{};
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && hiddenWindowToPaint() == nullptr) {
        DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    // What was waiting is handled, and what comes meanwhile waits for the next pump, so a socket
    // that keeps notifying cannot hold a pump for ever: a marker posted behind the waiting
    // messages tells where they end. One paint ends a pump too, as the system makes paints and
    // ticks whenever the queue is empty.
    static const UINT marker = RegisterWindowMessageW(L"TalvrinPumpMarker");
    static WPARAM pumpNumber = 0;
    ++pumpNumber;
    PostThreadMessageW(GetCurrentThreadId(), marker, pumpNumber, 0);
    bool markerSeen = false;
    for (;;) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (PlatformWindow* hidden = hiddenWindowToPaint()) {
                paintHidden(hidden);
            }
            return true;
        }
        if (msg.message == marker && msg.hwnd == nullptr) {
            markerSeen = markerSeen || msg.wParam == pumpNumber;
            continue;
        }
        if (msg.message == WM_QUIT) {
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (msg.message == WM_PAINT || (markerSeen && !isInputPaintOrTimer(msg.message))) {
            return true;
        }
    }
}

intptr_t defaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
    if (!alive(window)) {
        return 0;
    }
    return DefWindowProcW(window->hwnd, message, wParam, lParam);
}

bool windowShowing(WindowHandle window) {
    return alive(window) && IsWindowVisible(window->hwnd) && !IsIconic(window->hwnd);
}

void setTimer(WindowHandle window, int id, int periodMs) {
    if (alive(window)) {
        SetTimer(window->hwnd, static_cast<UINT_PTR>(id), static_cast<UINT>(periodMs), nullptr);
    }
}

void invalidateWindow(WindowHandle window) {
    // No window means every window, not the whole desktop.
    if (window == nullptr) {
        for (PlatformWindow* each : allWindows()) {
            invalidateWindow(each);
        }
        return;
    }
    if (!alive(window)) {
        return;
    }
    InvalidateRect(window->hwnd, nullptr, FALSE);
    if (!IsWindowVisible(window->hwnd)) {
        window->hiddenInvalid = true;
    }
}

Surface& beginPaint(WindowHandle window) {
    if (!alive(window)) {
        return noSurface();
    }
    window->hiddenInvalid = false;
    window->paintDc = BeginPaint(window->hwnd, &window->paint);
    return window->surface;
}

// A paint also answers the system's own requests (a part of the window uncovered), which the
// game's damage does not know of; those come with an erase of the background, after which the
// present is whole (windowThunk).
void setPaintDamage(WindowHandle window, const std::vector<PixelRect>& places) {
    if (!alive(window)) return;
    window->damage = places;
    window->damageKnown = true;
    window->scrollDx = 0;
}

void setPaintScroll(WindowHandle window, int dx, const std::vector<PixelRect>& places) {
    if (!alive(window)) return;
    window->damage = places;
    window->damageKnown = false;
    window->scrollDx = dx;
}

void endPaint(WindowHandle window) {
    if (!alive(window) || window->paintDc == nullptr) {
        return;
    }
    const bool useDamage = window->damageKnown && window->lastPresentPainted;
    const int scroll = window->lastPresentPainted ? window->scrollDx : 0;
    present(*window, window->paintDc, useDamage || scroll > 0 ? &window->damage : nullptr, scroll);
    EndPaint(window->hwnd, &window->paint);
    window->paintDc = nullptr;
    window->damageKnown = false;
    window->scrollDx = 0;
    window->lastPresentPainted = true;
}

Surface& acquireWindowSurface(WindowHandle window) {
    if (!alive(window)) {
        return noSurface();
    }
    if (window->acquiredDc == nullptr) {
        window->acquiredDc = GetDC(window->hwnd);
    }
    return window->surface;
}

void releaseWindowSurface(WindowHandle window) {
    if (!alive(window) || window->acquiredDc == nullptr) {
        return;
    }
    present(*window, window->acquiredDc);
    ReleaseDC(window->hwnd, window->acquiredDc);
    window->acquiredDc = nullptr;
    window->lastPresentPainted = false;
    // Wine keeps a window's drawing in its own bitmap until the thread looks at its queue; a
    // picture shown outside a paint, as the result before its pause, must reach the screen now.
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
}

void showErrorBox(const char* text, const char* caption) {
    // Also on standard error, where there is one (a console, Wine): a log keeps what went wrong.
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "",
                 text != nullptr ? text : "");
    std::fflush(stderr);
    std::wstring wideText = widen(text);
    std::wstring wideCaption = widen(caption);
    MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), MB_OK | MB_ICONHAND);
}

namespace {

PlatformWindow* windowToShowBoxIn() {
    for (PlatformWindow* window : allWindows()) {
        if (alive(window) && !window->surface.empty()) return window;
    }
    return nullptr;
}

// Modal: the game's own messages to the window wait (its paints are left for later, its ticks
// pass), the system's go on, so the window can still be moved and closed.
void runErrorBox(PlatformWindow& window, const char* text, const char* caption) {
    const Surface under = window.surface;
    const ErrorBoxLayout layout = layoutErrorBox(under.width, under.height, text);
    ShowWindow(window.hwnd, SW_SHOW);
    SetForegroundWindow(window.hwnd);
    bool pressed = false;
    bool open = true;
    while (open && alive(&window)) {
        window.surface = under;
        drawErrorBox(window.surface, layout, caption, pressed);
        HDC dc = GetDC(window.hwnd);
        present(window, dc);
        ReleaseDC(window.hwnd, dc);
        MSG msg;
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            // The quit message is the caller's.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.hwnd == window.hwnd) {
            const bool down = msg.message == WM_LBUTTONDOWN;
            switch (msg.message) {
                case WM_KEYDOWN:
                    if (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) open = false;
                    continue;
                case WM_LBUTTONDOWN:
                case WM_LBUTTONUP: {
                    const LPARAM at = picturePosition(window, msg.lParam);
                    const bool onOk = insideRect(layout.okButton, static_cast<int16_t>(LOWORD(at)),
                                                 static_cast<int16_t>(HIWORD(at)));
                    // As a button does: it acts when released over it after a press on it.
                    if (down) {
                        pressed = onOk;
                    } else {
                        open = !(pressed && onOk);
                        pressed = false;
                    }
                    continue;
                }
                case WM_PAINT:
                    ValidateRect(window.hwnd, nullptr);
                    continue;
                case WM_KEYUP:
                case WM_CHAR:
                case WM_MOUSEMOVE:
                case WM_RBUTTONDOWN:
                case WM_RBUTTONUP:
                case WM_TIMER:
                    continue;
                default:
                    break;
            }
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (alive(&window)) window.surface = under;
    // The box was shown over the game's last picture: the next paint shows it whole.
    window.lastPresentPainted = false;
}

}  // namespace

void showErrorBoxInWindow(const char* text, const char* caption) {
    const char* shownText = text != nullptr ? text : "";
    const char* shownCaption = caption != nullptr ? caption : "";
    if (PlatformWindow* window = windowToShowBoxIn()) {
        std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
        std::fflush(stderr);
        runErrorBox(*window, shownText, shownCaption);
    } else {
        showErrorBox(shownText, shownCaption);
    }
}

void sleepMilliseconds(int ms) { Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0); }
