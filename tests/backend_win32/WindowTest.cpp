/*
 * Drives real windows through the platform calls and reads the outcome back from Windows itself:
 * styles and titles by query, pictures by GDI, messages from the log that the test window's
 * procedure fills. A picture goes from the surface through endPaint or releaseWindowSurface to the
 * screen, where shownAt or shownPicture reads it. Posted messages reach the log only through
 * pumpMessages. The painting, message and scaling tests share one window with a 320 x 200 picture,
 * so a test that resizes it sets that size again at its end.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "platform/win32/TopDownBitmap.h"
#include "shell/Globals.h"

namespace {

using win32test::shownAt;
using win32test::testWindow;

std::wstring classNameOf(HWND hwnd) {
    // The zeroed buffer makes a failed call return an empty string. A longer name is cut to 63
    // characters and the terminator.
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::wstring titleOf(HWND hwnd) {
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    return title;
}

TEST(Win32MainWindow, ClassTitleAndAWholeClientArea) {
    // The main window has to exist before this test runs; nothing here creates it.
    ASSERT_NE(mainWindow.window, nullptr);
    HWND hwnd = mainWindow.window->hwnd;
    EXPECT_EQ(classNameOf(hwnd), L"Talvrin");
    EXPECT_EQ(titleOf(hwnd), L"Talvrin");
    EXPECT_TRUE(IsWindowVisible(hwnd));
    RECT client{};
    GetClientRect(hwnd, &client);
    // The size asked for is that of the client area; title bar and borders come on top of it.
    EXPECT_EQ(client.right - client.left, 1000);
    EXPECT_EQ(client.bottom - client.top, 600);
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    // WS_OVERLAPPEDWINDOW is several bits, so comparing with the full mask requires all of them,
    // not just one.
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetClassLongPtrW(hwnd, GCL_STYLE) & (CS_HREDRAW | CS_VREDRAW),
              static_cast<ULONG_PTR>(CS_HREDRAW | CS_VREDRAW));
    // Stock brushes and system cursors are shared, so comparing handles is enough to tell that
    // they are the same.
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND)),
              GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(hwnd, GCLP_HCURSOR)),
              LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
}

// The game's program carries icon 101: one 32 x 32 picture of 256 colours.
TEST(Win32MainWindow, TheProgramCarriesIcon101) {
    // Loaded as data only: resources can be read, but none of the program's code runs.
    HMODULE program = LoadLibraryExW(L"talvrin.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr) << "talvrin.exe beside the tests' run folder";
    HRSRC group =
        FindResourceW(program, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const uint8_t*>(LockResource(LoadResource(program, group)));
    ASSERT_NE(directory, nullptr);
    // GRPICONDIR: reserved, type 1, count; then 14-byte entries: width, height, colours, ...
    uint16_t type = static_cast<uint16_t>(directory[2] | directory[3] << 8);
    // Fields are little-endian 16-bit values put together from bytes: 01 00 gives 1 | 0 << 8 = 1.
    uint16_t count = static_cast<uint16_t>(directory[4] | directory[5] << 8);
    EXPECT_EQ(type, 1);
    ASSERT_GE(count, 1);
    // The header is three 16-bit fields, so the first entry starts at byte 6.
    const uint8_t* entry = directory + 6;
    EXPECT_EQ(entry[0], 32);
    EXPECT_EQ(entry[1], 32);
    // Four single bytes (width, height, colours, reserved) and two bytes of planes come before the
    // bit count, which puts it at offset 6.
    uint16_t bitCount = static_cast<uint16_t>(entry[6] | entry[7] << 8);
    // The colour count is one byte and cannot hold 256, so it is 0 and the 8 bits per pixel tell
    // the depth.
    EXPECT_TRUE(entry[2] == 0 && bitCount == 8)
        << "colours " << int(entry[2]) << " bits " << bitCount;
    // Freed last, because directory and entry point into the loaded module.
    FreeLibrary(program);
}

TEST(Win32Paint, ThePresentedPictureIsOursPixelForPixel) {
    WindowHandle window = testWindow();
    ASSERT_NE(window, nullptr);
    Surface& surface = beginPaint(window);
    ASSERT_EQ(surface.width, 320);
    ASSERT_EQ(surface.height, 200);
    const Colour left = rgb(200, 30, 10);
    const Colour right = rgb(5, 60, 250);
    for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x) {
            // Pixels lie row by row from the top: (160, 199) is index 199 * 320 + 160 = 63840.
            surface.pixels[static_cast<size_t>(y) * surface.width + x] = x < 160 ? left : right;
        }
    }
    // Single marks in the first and last pixel reveal a picture that is flipped or shifted by even
    // one pixel, which the two plain halves could hide.
    surface.pixels[0] = rgb(1, 2, 3);
    surface.pixels.back() = rgb(250, 251, 252);
    endPaint(window);
    // Red and blue swap on the way to GDI; a missed swap shows here.
    EXPECT_EQ(shownAt(window, 10, 100), left);
    EXPECT_EQ(shownAt(window, 300, 100), right);
    // 159 and 160 are the columns on either side of the colour change, read in the first and the
    // last row.
    EXPECT_EQ(shownAt(window, 159, 0), left);
    EXPECT_EQ(shownAt(window, 160, 199), right);
    EXPECT_EQ(shownAt(window, 0, 0), rgb(1, 2, 3));
    EXPECT_EQ(shownAt(window, 319, 199), rgb(250, 251, 252));
}

TEST(Win32Paint, TheSurfaceOutsideAPaintShowsOnRelease) {
    WindowHandle window = testWindow();
    Surface& surface = acquireWindowSurface(window);
    // Created again at its own size, which here serves to fill it with white.
    surface.create(surface.width, surface.height, rgb(255, 255, 255));
    drawRectangle(surface, 10, 20, 30, 40, rgb(0, 0, 0), 1, rgb(0, 128, 0));
    releaseWindowSurface(window);
    EXPECT_EQ(shownAt(window, 5, 5), rgb(255, 255, 255));
    EXPECT_EQ(shownAt(window, 10, 20), rgb(0, 0, 0));
    EXPECT_EQ(shownAt(window, 20, 30), rgb(0, 128, 0));
    // The rectangle's numbers are two corners, with the second one outside it. Were they a width
    // and height, it would reach to column 39 and row 59, and this point would be green.
    EXPECT_EQ(shownAt(window, 30, 40), rgb(255, 255, 255));
    // Releasing twice presents nothing twice and breaks nothing.
    releaseWindowSurface(window);
}

// A paint that names what changed shows only those places; after the system's own erase, or a
// picture shown outside a paint, the next paint is whole whatever it names. Each paint fills the
// whole surface, so a place shown that was not named shows at once.
TEST(Win32Paint, NamedDamageIsShownAloneUntilSomethingElseDrewOnTheWindow) {
    WindowHandle window = testWindow();
    ASSERT_NE(window, nullptr);
    const Colour first = rgb(200, 30, 10), second = rgb(5, 60, 250), third = rgb(20, 200, 40);
    // As the game's tick does: the whole window invalid, without an erase.
    auto paintAll = [window](Colour colour, const std::vector<PixelRect>* damage) {
        // Without an invalid region the system would clip the paint's drawing to nothing.
        invalidateWindow(window);
        Surface& surface = beginPaint(window);
        std::fill(surface.pixels.begin(), surface.pixels.end(), colour);
        // A null pointer leaves the damage unnamed, so the whole picture is shown. An empty list
        // is different: it names no place, so nothing is shown.
        if (damage != nullptr) setPaintDamage(window, *damage);
        endPaint(window);
    };
    // Covers columns 40 to 69 and rows 50 to 69; the checks below read its first and last pixel
    // and, at column 70, the first one past it.
    const std::vector<PixelRect> place{{40, 50, 30, 20}};
    const std::vector<PixelRect> nothing;
    paintAll(first, nullptr);
    EXPECT_EQ(shownAt(window, 10, 10), first);

    paintAll(second, &place);
    EXPECT_EQ(shownAt(window, 40, 50), second);
    EXPECT_EQ(shownAt(window, 69, 69), second);
    EXPECT_EQ(shownAt(window, 70, 55), first);
    EXPECT_EQ(shownAt(window, 10, 10), first);

    paintAll(third, &nothing);
    // The surface is now filled with the third colour, but the screen must keep the two earlier
    // ones.
    EXPECT_EQ(shownAt(window, 45, 55), second);
    EXPECT_EQ(shownAt(window, 10, 10), first);

    // As when a part of the window is uncovered: the system erases before the paint.
    InvalidateRect(window->hwnd, nullptr, TRUE);
    // Only the place is named, yet points far outside it must change, because the erase wiped what
    // the window was showing.
    paintAll(third, &place);
    EXPECT_EQ(shownAt(window, 10, 10), third);
    EXPECT_EQ(shownAt(window, 319, 199), third);

    Surface& outside = acquireWindowSurface(window);
    std::fill(outside.pixels.begin(), outside.pixels.end(), second);
    releaseWindowSurface(window);
    // The window shows the second colour all over by now, so (10, 10) turns to the first only if
    // the paint ignores its named place.
    paintAll(first, &place);
    EXPECT_EQ(shownAt(window, 10, 10), first);
    EXPECT_EQ(shownAt(window, 45, 55), first);
}

TEST(Win32Messages, PostedMessagesComeBeforeThePaintAndOnePaintEndsAPump) {
    WindowHandle window = testWindow();
    win32test::drain();
    // Invalidated before anything is posted, yet the paint must come last: Windows makes up
    // WM_PAINT only when no posted message is waiting.
    invalidateWindow(window);
    for (int i = 1; i <= 3; ++i) {
        PostMessageW(window->hwnd, WM_USER + 7, static_cast<WPARAM>(i),
                     packMousePosition(i, 600 + i));
    }
    EXPECT_TRUE(pumpMessages(0));
    std::vector<win32test::Received> ours;
    for (const auto& r : win32test::received()) {
        // Other messages the system may send in between are left out, so only the order of these
        // two kinds counts.
        if (r.message == WM_USER + 7 || r.message == WMSG_PAINT) ours.push_back(r);
    }
    // Three posted messages and one paint, all from a single pump.
    ASSERT_EQ(ours.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ours[i].message, WM_USER + 7u);
        EXPECT_EQ(ours[i].wParam, static_cast<uintptr_t>(i + 1));
        // The log index starts at 0 and the posted numbers at 1, so entry 0 carries position (1,
        // 601).
        EXPECT_EQ(ours[i].lParam, packMousePosition(i + 1, 601 + i));
    }
    EXPECT_EQ(ours[3].message, WMSG_PAINT);
}

TEST(Win32Messages, QuitEndsOnePumpOnly) {
    win32test::drain();
    postQuitMessage(3);
    // The quit is used up by the pump that reports it. If it stayed, later tests on this thread
    // could not pump.
    EXPECT_FALSE(pumpMessages(0));
    EXPECT_TRUE(pumpMessages(0));
}

TEST(Win32Messages, TimerTicksCarryTheirNumber) {
    WindowHandle window = testWindow();
    win32test::drain();
    setTimer(window, 5, 10);
    // Stops at the first tick, or after 50 pumps if none comes.
    for (int i = 0; i < 50 && !win32test::hasMessage(WMSG_TIMER); ++i) pumpMessages(20);
    // Stopped before the checks so that the timer does not go on ticking into later tests.
    KillTimer(window->hwnd, 5);
    bool ticked = false;
    for (const auto& r : win32test::received()) {
        if (r.message == WMSG_TIMER) {
            EXPECT_EQ(r.wParam, 5u);
            ticked = true;
        }
    }
    EXPECT_TRUE(ticked);
}

}  // namespace

namespace {

// The test window's client area made w x h, as a player drags its edge.
void resizeClient(WindowHandle window, int w, int h) {
    RECT frame{0, 0, w, h};
    // Grows the wanted client area by title bar and borders. Left and top become negative, so the
    // outer size is right - left by bottom - top.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window->hwnd, GWL_STYLE)),
                       FALSE, 0);
    SetWindowPos(window->hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    // Handles the messages that the new size caused and clears the log, so tests count only what
    // they post afterwards.
    win32test::drain();
}

// Through GetDC, which draws whatever part of the window is valid.
void paintHalves(WindowHandle window) {
    Surface& surface = acquireWindowSurface(window);
    for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x) {
            surface.pixels[static_cast<size_t>(y) * surface.width + x] =
                x < 160 ? rgb(200, 30, 10) : rgb(5, 60, 250);
        }
    }
    releaseWindowSurface(window);
}

TEST(Win32Scaling, TwiceTheSizeShowsEveryPixelTwiceAndTheMouseIsHalved) {
    WindowHandle window = testWindow();
    resizeClient(window, 640, 400);
    paintHalves(window);
    EXPECT_EQ(shownAt(window, 318, 10), rgb(200, 30, 10));
    // At twice the size client column 319 is picture column 319 / 2 = 159, the last of the left
    // half, and 320 is column 160, the first of the right.
    EXPECT_EQ(shownAt(window, 319, 399), rgb(200, 30, 10));
    EXPECT_EQ(shownAt(window, 320, 0), rgb(5, 60, 250));
    EXPECT_EQ(shownAt(window, 639, 399), rgb(5, 60, 250));

    PostMessageW(window->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(21, 41));
    PostMessageW(window->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(639, 399));
    for (int i = 0; i < 20; ++i) pumpMessages(0);
    std::vector<intptr_t> positions;
    for (const win32test::Received& r : win32test::received()) {
        if (r.message == WM_LBUTTONDOWN || r.message == WM_MOUSEMOVE) positions.push_back(r.lParam);
    }
    ASSERT_EQ(positions.size(), 2u);
    // Halves are rounded down: (21, 41) becomes (10, 20). The far corner (639, 399) becomes (319,
    // 199), still inside the picture.
    EXPECT_EQ(positions[0], packMousePosition(10, 20));
    EXPECT_EQ(positions[1], packMousePosition(319, 199));
    resizeClient(window, 320, 200);
}

TEST(Win32Scaling, AWiderWindowHasBlackBarsAndTheirClicksFallOutside) {
    WindowHandle window = testWindow();
    resizeClient(window, 400, 200);
    paintHalves(window);
    // The height allows no enlargement, so the picture stays 320 wide and the 80 spare columns are
    // split into bars of 40. It covers columns 40 to 359.
    EXPECT_EQ(shownAt(window, 0, 100), rgb(0, 0, 0));
    EXPECT_EQ(shownAt(window, 39, 100), rgb(0, 0, 0));
    EXPECT_EQ(shownAt(window, 40, 100), rgb(200, 30, 10));
    EXPECT_EQ(shownAt(window, 359, 100), rgb(5, 60, 250));
    EXPECT_EQ(shownAt(window, 360, 100), rgb(0, 0, 0));

    PostMessageW(window->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(39, 5));
    for (int i = 0; i < 20; ++i) pumpMessages(0);
    ASSERT_TRUE(win32test::hasMessage(WM_LBUTTONDOWN));
    for (const win32test::Received& r : win32test::received()) {
        if (r.message == WM_LBUTTONDOWN) {
            // Column 39 is one left of the picture, so 39 - 40 = -1. It must not be clamped to 0,
            // or a click on the bar would hit the picture's edge.
            EXPECT_EQ(r.lParam, packMousePosition(-1, 5));
        }
    }
    resizeClient(window, 320, 200);
}

// The client area as the window shows it, read back in one copy, as our colours.
std::vector<Colour> shownPicture(WindowHandle window, int w, int h) {
    std::vector<Colour> out;
    BITMAPINFO info = topDownBitmap(w, h);
    HDC dc = GetDC(window->hwnd);
    HDC memory = CreateCompatibleDC(dc);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // On failure the result stays empty, and the callers' size check reports it.
    if (memory != nullptr && bitmap != nullptr && bits != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
        // GDI may batch its drawing; the flush makes sure the copy has finished before the bits
        // are read directly.
        GdiFlush();
        const auto* p = static_cast<const uint32_t*>(bits);
        for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
            // The bitmap keeps red in the higher byte and blue in the lowest: 0x00C81E0A becomes
            // rgb(200, 30, 10).
            out.push_back(rgb(p[i] >> 16 & 0xFF, p[i] >> 8 & 0xFF, p[i] & 0xFF));
        }
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, old);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    ReleaseDC(window->hwnd, dc);
    return out;
}

// At a whole multiple every pixel is a block of its own colour, in the whole picture and after
// paints that name the one place they changed (another place changed but not named stays as it
// was shown), with bars where the window is wider.
TEST(Win32Scaling, WholeMultiplesShowEveryPixelAsABlockAndNamedPlacesAlone) {
    WindowHandle window = testWindow();
    ASSERT_NE(window, nullptr);
    struct Case {
        int factor, bar;
    };
    // Gives client areas of 640 x 400, 960 x 600 and 654 x 400, the last with a bar of 7 on each
    // side.
    for (const Case& c : {Case{2, 0}, Case{3, 0}, Case{2, 7}}) {
        const int w = 320 * c.factor + 2 * c.bar, h = 200 * c.factor;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        resizeClient(window, w, h);
        // What the screen should show, in picture pixels. It differs from the surface wherever a
        // change was not named.
        std::vector<Colour> shown(static_cast<size_t>(320) * 200);
        uint32_t seed = static_cast<uint32_t>(c.factor * 77 + c.bar);
        auto next = [&seed] {
            // A fixed sequence from a fixed seed, so a failure repeats. The unsigned product wraps
            // around, which is well defined.
            seed = seed * 1103515245u + 12345u;
            return static_cast<Colour>(seed >> 8 & 0xFFFFFFu);
        };
        for (int frame = 0; frame < 3; ++frame) {
            // Moves with the frame, to (16, 10) and then (27, 17), and stays clear of the unnamed
            // place at (200, 150).
            const PixelRect named{11 * frame + 5, 7 * frame + 3, 9, 6};
            const PixelRect unnamed{200, 150, 10, 10};
            invalidateWindow(window);
            Surface& surface = beginPaint(window);
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    const bool inNamed = x >= named.x && x < named.x + named.w && y >= named.y &&
                                         y < named.y + named.h;
                    const bool inUnnamed = x >= unnamed.x && x < unnamed.x + unnamed.w &&
                                           y >= unnamed.y && y < unnamed.y + unnamed.h;
                    Colour& p = surface.pixels[static_cast<size_t>(y) * 320 + x];
                    if (frame == 0 || inNamed || inUnnamed) p = next();
                    // Changes in the unnamed place are deliberately not recorded, so the check
                    // below fails if they reach the screen.
                    if (frame == 0 || inNamed) shown[static_cast<size_t>(y) * 320 + x] = p;
                }
            // The first frame names nothing and is shown whole, which gives the later ones a known
            // picture to start from.
            if (frame > 0) setPaintDamage(window, {named});
            endPaint(window);
            const std::vector<Colour> got = shownPicture(window, w, h);
            ASSERT_EQ(got.size(), static_cast<size_t>(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // With factor 2 and bar 7, columns 7 and 8 give 0 and column 646 gives 319.
                    // Inside the bars the result can be out of range, but it is not used there.
                    const int px = (x - c.bar) / c.factor;
                    const bool bar = x < c.bar || x >= c.bar + 320 * c.factor;
                    const Colour want =
                        bar ? rgb(0, 0, 0) : shown[static_cast<size_t>(y / c.factor) * 320 + px];
                    ASSERT_EQ(got[static_cast<size_t>(y) * w + x], want)
                        << "frame " << frame << " at " << x << "," << y;
                }
        }
    }
    resizeClient(window, 320, 200);
}

// A race's picture is the last one moved left but for its places; each frame here also holds
// pixels outside the places that a moved picture would not show. The window's pixels move on the
// window and only the places are sent: the screen shows the last picture moved and the places,
// not those pixels. At the picture's size and whole multiples, with bars or not.
TEST(Win32Scaling, MovedPicturesMoveOnTheWindowAndOnlyThePlacesAreSent) {
    WindowHandle window = testWindow();
    ASSERT_NE(window, nullptr);
    struct Case {
        int factor, bar;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{2, 7}}) {
        const int w = 320 * c.factor + 2 * c.bar, h = 200 * c.factor;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        resizeClient(window, w, h);
        // The picture the window should show after the last frame, and the source from which the
        // next one is moved.
        std::vector<Colour> shown(static_cast<size_t>(320) * 200);
        uint32_t seed = static_cast<uint32_t>(c.factor * 31 + c.bar);
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return static_cast<Colour>(seed >> 8 & 0xFFFFFFu);
        };
        for (int frame = 0; frame < 4; ++frame) {
            // The step differs from frame to frame: 5, 7 and 9 for the three that scroll.
            const int dx = 3 + 2 * frame;
            const PixelRect place{40 * frame + 20, 9 * frame + 30, 12, 8};
            invalidateWindow(window);
            Surface& surface = beginPaint(window);
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    Colour& p = surface.pixels[static_cast<size_t>(y) * 320 + x];
                    const bool inPlace = x >= place.x && x < place.x + place.w && y >= place.y &&
                                         y < place.y + place.h;
                    if (frame == 0) {
                        p = next();
                    } else if (x >= 320 - dx || inPlace) {
                        // The columns uncovered at the right and the place have no source in the
                        // last picture, so they get new pixels.
                        p = next();
                    } else {
                        // Moved left by dx. This branch has x < 320 - dx, so x + dx stays inside
                        // the row.
                        p = shown[static_cast<size_t>(y) * 320 + x + dx];
                    }
                }
            // Copied before the next step spoils some pixels, so it holds what a correct move must
            // show. The spoiled ones lie in row 190, below the place and left of the strip.
            std::vector<Colour> now(surface.pixels.begin(), surface.pixels.end());
            if (frame > 0) {
                // Outside the places: never to be shown.
                for (int x = 0; x < 8; ++x)
                    surface.pixels[static_cast<size_t>(190) * 320 + x] ^= 0xFFFFFF;
                // In frame 1 the strip is columns 315 to 319 at full height. Together with the
                // place it covers what moving alone cannot supply.
                setPaintScroll(window, dx, {PixelRect{320 - dx, 0, dx, 200}, place});
            }
            endPaint(window);
            // Taken from the copy, not the surface, so the spoiled pixels do not enter the next
            // frame's expected picture.
            shown = now;
            const std::vector<Colour> got = shownPicture(window, w, h);
            ASSERT_EQ(got.size(), static_cast<size_t>(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int px = (x - c.bar) / c.factor;
                    const bool bar = x < c.bar || x >= c.bar + 320 * c.factor;
                    const Colour want =
                        bar ? rgb(0, 0, 0) : shown[static_cast<size_t>(y / c.factor) * 320 + px];
                    ASSERT_EQ(got[static_cast<size_t>(y) * w + x], want)
                        << "frame " << frame << " at " << x << "," << y;
                }
        }
    }
    resizeClient(window, 320, 200);
}

TEST(Win32Scaling, F11AndAltEnterAreTheWindowsOwn) {
    WindowHandle window = testWindow();
    win32test::drain();
    PostMessageW(window->hwnd, WM_KEYDOWN, VK_F11, 1);
    for (int i = 0; i < 20; ++i) pumpMessages(0);
    // The window handles the key itself, so the recording procedure must not see it.
    EXPECT_FALSE(win32test::hasMessage(WM_KEYDOWN));
    EXPECT_EQ(GetWindowLongPtrW(window->hwnd, GWL_STYLE) & WS_CAPTION, 0) << "fullscreen";
    // Bit 29 of lParam says that Alt is held down, as in a real Alt+Enter.
    PostMessageW(window->hwnd, WM_SYSKEYDOWN, VK_RETURN, 1 | (1 << 29));
    for (int i = 0; i < 20; ++i) pumpMessages(0);
    EXPECT_NE(GetWindowLongPtrW(window->hwnd, GWL_STYLE) & WS_CAPTION, 0) << "windowed again";
    RECT client{};
    GetClientRect(window->hwnd, &client);
    // Leaving fullscreen must bring back the earlier client size, not just the title bar.
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    PostMessageW(window->hwnd, WM_KEYDOWN, VK_RETURN, 1);  // Enter alone is the game's
    for (int i = 0; i < 20; ++i) pumpMessages(0);
    EXPECT_TRUE(win32test::hasMessage(WM_KEYDOWN));
}

}  // namespace
