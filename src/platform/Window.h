#pragma once
// The one window and its messages. The backend turns the system's events into the window
// messages below (the numbers are those of Windows) and hands them to the window procedure.
#include <cstdint>
#include <vector>

#include "platform/Surface.h"

struct PlatformWindow;
using WindowHandle = PlatformWindow*;
using InstanceHandle = void*;
using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);

constexpr uint32_t WMSG_CREATE = 0x0001;
constexpr uint32_t WMSG_DESTROY = 0x0002;
// wParam SIZE_MINIMISED when the window is minimised.
constexpr uint32_t WMSG_SIZE = 0x0005;
// The window lost the keyboard's focus to another window.
constexpr uint32_t WMSG_KILLFOCUS = 0x0008;
constexpr uint32_t WMSG_PAINT = 0x000F;
constexpr uint32_t WMSG_CLOSE = 0x0010;
constexpr uint32_t WMSG_QUIT = 0x0012;
constexpr uint32_t WMSG_KEYDOWN = 0x0100;
constexpr uint32_t WMSG_KEYUP = 0x0101;
// A typed character (its code point in wParam); keys that type nothing come only as key downs.
constexpr uint32_t WMSG_CHAR = 0x0102;
// Alt and F10, and keys held with Alt, as Windows sends them; the default procedure must see them.
constexpr uint32_t WMSG_SYSKEYDOWN = 0x0104;
constexpr uint32_t WMSG_SYSKEYUP = 0x0105;
constexpr uint32_t WMSG_TIMER = 0x0113;
constexpr uint32_t WMSG_MOUSEMOVE = 0x0200;
constexpr uint32_t WMSG_LBUTTONDOWN = 0x0201;
constexpr uint32_t WMSG_LBUTTONUP = 0x0202;
constexpr uint32_t WMSG_RBUTTONDOWN = 0x0204;
// The wheel's turn in the high 16 bits of wParam (signed, 120 a notch, positive away from the
// user); lParam the pointer's screen position.
constexpr uint32_t WMSG_MOUSEWHEEL = 0x020A;
constexpr uint32_t WMSG_USER = 0x0400;
// A gamepad's button went down or up: wParam the button (PAD_*), lParam the pad's number. A pad
// pulled out first lets go of every button it held.
constexpr uint32_t WMSG_PAD_DOWN = WMSG_USER + 16;
constexpr uint32_t WMSG_PAD_UP = WMSG_USER + 17;
constexpr uintptr_t SIZE_MINIMISED = 1;

// A pad's buttons by their place on an Xbox-style pad, whatever the pad calls them. The
// triggers and the left stick's four ways count as buttons pressed past a threshold.
enum PadButton : uint32_t {
    PAD_A = 0,
    PAD_B = 1,
    PAD_X = 2,
    PAD_Y = 3,
    PAD_BACK = 4,
    PAD_START = 6,
    PAD_LEFT_SHOULDER = 9,
    PAD_RIGHT_SHOULDER = 10,
    PAD_UP = 11,
    PAD_DOWN = 12,
    PAD_LEFT = 13,
    PAD_RIGHT = 14,
    PAD_LEFT_TRIGGER = 20,
    PAD_RIGHT_TRIGGER = 21,
    PAD_STICK_UP = 22,
    PAD_STICK_DOWN = 23,
    PAD_STICK_LEFT = 24,
    PAD_STICK_RIGHT = 25,
    PAD_BUTTONS = 26,
};
// How far a trigger (0..255) or the stick (0..32767) must go to count as pressed, and how far
// back to count as let go again.
constexpr int PAD_TRIGGER_PRESS = 64;
constexpr int PAD_TRIGGER_LET_GO = 32;
constexpr int PAD_STICK_PRESS = 16000;
constexpr int PAD_STICK_LET_GO = 8000;

constexpr uintptr_t VKEY_BACK = 8;
constexpr uintptr_t VKEY_RETURN = 13;
constexpr uintptr_t VKEY_ESCAPE = 27;
constexpr uintptr_t VKEY_SPACE = 32;

// Mouse positions travel as x in the low 16 bits and y in the high 16 bits of lParam.
constexpr intptr_t packMousePosition(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                                 (static_cast<uint32_t>(y) & 0xFFFF) << 16);
}

constexpr uint16_t CLASS_STYLE_REDRAW = 3;  // CS_HREDRAW | CS_VREDRAW

// The program's own module (GetModuleHandle with no name).
InstanceHandle moduleInstance();
// Registers the class; the icon is the program's icon resource of that number.
uint16_t registerWindowClass(InstanceHandle instance, const char* className, WindowProc proc,
                             int iconResource);
// Creates the window with a client area of the given size; WMSG_CREATE reaches the procedure
// before this returns.
WindowHandle createWindow(InstanceHandle instance, const char* className, const char* title,
                          int clientWidth, int clientHeight);
void showWindow(WindowHandle window);
// False while the window cannot be seen (hidden or minimised): a paint need draw nothing then,
// and nothing is presented. The first paint once it shows again presents the whole picture.
bool windowShowing(WindowHandle window);
// Runs until the quit message; returns its code.
int runMessageLoop();
void postQuitMessage(int exitCode);
// Dispatches the messages that are waiting, waiting up to timeoutMs for the first one; false once
// the quit message has come. For tests and tools that drive the loop step by step.
bool pumpMessages(int timeoutMs);
// What the procedure returns for messages it does not handle: WMSG_CLOSE destroys the window,
// which delivers WMSG_DESTROY.
intptr_t defaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam);
// Timer `id` posts WMSG_TIMER with the id every periodMs.
void setTimer(WindowHandle window, int id, int periodMs);
// Marks the whole client area for painting; one WMSG_PAINT follows when no other message waits.
void invalidateWindow(WindowHandle window);

// The window's 1000 x 600 picture for the paint under way; endPaint presents it.
Surface& beginPaint(WindowHandle window);
// Before endPaint: since the last paint the picture changed only inside these places. A present
// may then look at no other pixel; without the call every pixel is looked at.
void setPaintDamage(WindowHandle window, const std::vector<PixelRect>& places);
// Before endPaint, instead of the damage: the picture is the one of the last paint moved left by
// dx pixels (0 < dx < its width), except inside these places, which hold the columns that came
// in at the right. A present may show it by moving what the screen holds, or whole.
void setPaintScroll(WindowHandle window, int dx, const std::vector<PixelRect>& places);
void endPaint(WindowHandle window);
// The window's picture outside a paint (GetDC); releasing it presents what was drawn.
Surface& acquireWindowSurface(WindowHandle window);
void releaseWindowSurface(WindowHandle window);

// A modal message box with a stop icon and an OK button, no owner.
void showErrorBox(const char* text, const char* caption);
// The same box drawn by the game over the picture of its first window, with the backend's own
// font, where the program has nothing else to show (no pictures of its own): Enter, Escape or OK
// close it; so does the window's close button. The text goes to standard error too.
void showErrorBoxInWindow(const char* text, const char* caption);
void sleepMilliseconds(int ms);
// The clock in whole seconds, the one clock read of the game rules (the item draw's seed).
int64_t clockSeconds();
// Ends the process through the normal exit path, so the globals' destructors run.
[[noreturn]] void exitProgram(int code);
