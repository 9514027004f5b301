// The window's picture on an X11 display, read back from the server: what the present thread
// puts through its own shared image must be the picture, pixel for pixel, after whole presents,
// presents of the damage alone, bars and a return from a scaled present. The x11 tests run these
// under an Xvfb of their own; elsewhere SDL has no X11 window and they are not listed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "TestWindow.h"
#include "platform/PictureFit.h"
#include "platform/sdl/Backend.h"
#include "shell/Globals.h"

// Last: Xlib's macros (None, Bool) would clash with names in the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace platformtest;

namespace {

// Xlib's image reading, from the library SDL loaded: the tests link no Xlib either.
struct ReadBack {
    decltype(&::XGetImage) getImage = nullptr;
    decltype(&::XSync) sync = nullptr;
    bool loaded() const { return getImage != nullptr && sync != nullptr; }
};

ReadBack readBack() {
    ReadBack r;
    if (void* x11 = SDL_LoadObject("libX11.so.6")) {
        r.getImage = reinterpret_cast<decltype(r.getImage)>(SDL_LoadFunction(x11, "XGetImage"));
        r.sync = reinterpret_cast<decltype(r.sync)>(SDL_LoadFunction(x11, "XSync"));
    }
    return r;
}

class X11Window : public WindowFixture {
protected:
    void SetUp() override {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) {
            GTEST_SKIP() << "needs SDL's X11 driver (the x11 tests run these under Xvfb)";
        }
        WindowFixture::SetUp();
        sdlWindow = sdlbackend::sdlWindowOf(window);
        ASSERT_NE(sdlWindow, nullptr);
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(sdlWindow, &info));
        x = readBack();
        ASSERT_TRUE(x.loaded());
        showWindow(window);
        settle();
    }

    // Lets the window manager's and SDL's events about the window pass.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            pumpMessages(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void resize(int w, int h) {
        SDL_SetWindowSize(sdlWindow, w, h);
        settle();
    }

    // The client area as the server holds it, as our colours.
    Surface screen(int w, int h) {
        Display* display = info.info.x11.display;
        x.sync(display, False);
        Surface out;
        XImage* image = x.getImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(w),
                                   static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (image == nullptr) return out;
        out.create(w, h, 0);
        for (int y = 0; y < h; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
            for (int i = 0; i < w; ++i) {
                const uint32_t p = row[i];
                out.pixels[static_cast<size_t>(y) * w + i] =
                    rgb(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
            }
        }
        XDestroyImage(image);
        return out;
    }

    // The picture shown at (x0, y0) of a client area of w x h with black around it, once the
    // server has done what it was sent; the first pixel that differs otherwise.
    ::testing::AssertionResult shows(const Surface& picture, int x0, int y0, int w, int h) {
        std::string last;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        do {
            Surface got = screen(w, h);
            if (got.empty()) return ::testing::AssertionFailure() << "no image read back";
            last.clear();
            for (int y = 0; y < h && last.empty(); ++y) {
                for (int i = 0; i < w; ++i) {
                    const int px = i - x0;
                    const int py = y - y0;
                    const bool inside =
                        px >= 0 && py >= 0 && px < picture.width && py < picture.height;
                    const Colour want =
                        inside ? picture.pixels[static_cast<size_t>(py) * picture.width + px]
                               : rgb(0, 0, 0);
                    const Colour seen = got.pixels[static_cast<size_t>(y) * w + i];
                    if (seen != want) {
                        last = "at " + std::to_string(i) + "," + std::to_string(y) + " shown " +
                               std::to_string(seen) + ", wanted " + std::to_string(want);
                        break;
                    }
                }
            }
            if (last.empty()) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
        return ::testing::AssertionFailure() << last;
    }

    static void paintPattern(Surface& picture, int seed) {
        for (int y = 0; y < picture.height; ++y)
            for (int i = 0; i < picture.width; ++i)
                picture.pixels[static_cast<size_t>(y) * picture.width + i] =
                    rgb(i * 3 + seed, y * 5 + seed, 77 + seed);
    }

    SDL_Window* sdlWindow = nullptr;
    SDL_SysWMinfo info{};
    ReadBack x;
};

TEST_F(X11Window, PicturesGoThroughTheWindowsOwnImage) {
    Surface& picture = beginPaint(window);
    paintPattern(picture, 0);
    const Surface expected = picture;
    endPaint(window);
    EXPECT_TRUE(sdlbackend::presentedThroughX11(window));
    EXPECT_TRUE(shows(expected, 0, 0, TEST_WIDTH, TEST_HEIGHT));
}

// Random rectangles change from frame to frame. With the damage named, pixels changed outside
// it are not looked at until a present that names none; without damage everything is.
TEST_F(X11Window, FramesOfChangedPlacesMatchThePicture) {
    std::mt19937 random(7);
    Surface shown;
    {
        Surface& picture = beginPaint(window);
        paintPattern(picture, 0);
        shown = picture;
        endPaint(window);
    }
    for (int frame = 0; frame < 60; ++frame) {
        const bool named = frame % 3 != 2;
        Surface& picture = beginPaint(window);
        std::vector<PixelRect> damage;
        for (int k = 0; k < 3; ++k) {
            PixelRect r{static_cast<int>(random() % TEST_WIDTH),
                        static_cast<int>(random() % TEST_HEIGHT),
                        1 + static_cast<int>(random() % 20), 1 + static_cast<int>(random() % 20)};
            const Colour c = rgb(random() % 256, random() % 256, random() % 256);
            for (int y = r.y; y < std::min(r.y + r.h, TEST_HEIGHT); ++y)
                for (int i = r.x; i < std::min(r.x + r.w, TEST_WIDTH); ++i)
                    picture.pixels[static_cast<size_t>(y) * TEST_WIDTH + i] = c;
            damage.push_back(r);
        }
        if (named) setPaintDamage(window, damage);
        const Surface now = picture;
        endPaint(window);
        // What the window holds: the picture inside the damage, else the last picture.
        if (named) {
            for (const PixelRect& r : damage)
                for (int y = r.y; y < std::min(r.y + r.h, TEST_HEIGHT); ++y)
                    for (int i = r.x; i < std::min(r.x + r.w, TEST_WIDTH); ++i)
                        shown.pixels[static_cast<size_t>(y) * TEST_WIDTH + i] =
                            now.pixels[static_cast<size_t>(y) * TEST_WIDTH + i];
        } else {
            shown = now;
        }
        if (frame % 10 == 9) {
            ASSERT_TRUE(shows(shown, 0, 0, TEST_WIDTH, TEST_HEIGHT)) << "frame " << frame;
        }
    }
    EXPECT_TRUE(sdlbackend::presentedThroughX11(window));
}

TEST_F(X11Window, TallerOrWiderWindowsShowThePictureBetweenBlackBars) {
    struct Case {
        int w, h, x0, y0;
    };
    for (const Case& c :
         {Case{TEST_WIDTH + 40, TEST_HEIGHT, 20, 0}, Case{TEST_WIDTH, TEST_HEIGHT + 30, 0, 15}}) {
        resize(c.w, c.h);
        Surface& picture = beginPaint(window);
        paintPattern(picture, c.x0);
        const Surface expected = picture;
        endPaint(window);
        EXPECT_TRUE(sdlbackend::presentedThroughX11(window)) << c.w << "x" << c.h;
        EXPECT_TRUE(shows(expected, c.x0, c.y0, c.w, c.h)) << c.w << "x" << c.h;
    }
}

// A smooth scale goes through an own image of its size, and the one for the picture's size goes
// with its thread and its connection; back at the picture's size a new image holds no picture
// yet, so the whole picture is put, even where the paint names its damage.
TEST_F(X11Window, BackFromAScaledPresentTheWholePictureIsShown) {
    {
        Surface& picture = beginPaint(window);
        paintPattern(picture, 0);
        endPaint(window);
    }
    resize(TEST_WIDTH * 3 / 2, TEST_HEIGHT * 3 / 2);
    {
        Surface& picture = beginPaint(window);
        paintPattern(picture, 40);
        endPaint(window);
        EXPECT_TRUE(sdlbackend::presentedThroughX11(window));
        EXPECT_FALSE(sdlbackend::x11ServerScales(window));
    }
    resize(TEST_WIDTH, TEST_HEIGHT);
    Surface& picture = beginPaint(window);
    paintPattern(picture, 40);
    picture.pixels[0] = rgb(255, 0, 0);
    setPaintDamage(window, {PixelRect{0, 0, 1, 1}});
    const Surface expected = picture;
    endPaint(window);
    EXPECT_TRUE(sdlbackend::presentedThroughX11(window));
    EXPECT_TRUE(shows(expected, 0, 0, TEST_WIDTH, TEST_HEIGHT));
}

// At a whole multiple (1 included) the own image is that size and every pixel is a block of its own
// colour, with bars where the window is wider; frames that change a few places, named or not, and a
// run of frames that change everywhere (as a race's) all leave the screen holding the picture.
TEST_F(X11Window, WholeMultiplesRepeatEveryPixelThroughTheOwnImage) {
    struct Case {
        int factor, barX;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{2, 12}}) {
        const int w = TEST_WIDTH * c.factor + 2 * c.barX, h = TEST_HEIGHT * c.factor;
        const std::string what = std::to_string(w) + "x" + std::to_string(h);
        resize(w, h);
        auto widened = [&](const Surface& picture) {
            Surface out;
            out.create(TEST_WIDTH * c.factor, h);
            for (int y = 0; y < out.height; ++y)
                for (int i = 0; i < out.width; ++i)
                    out.pixels[static_cast<size_t>(y) * out.width + i] =
                        picture
                            .pixels[static_cast<size_t>(y / c.factor) * TEST_WIDTH + i / c.factor];
            return out;
        };
        std::mt19937 random(11);
        for (int frame = 0; frame < 12; ++frame) {
            Surface& picture = beginPaint(window);
            if (frame == 0 || frame >= 6) {
                paintPattern(picture, frame);  // everywhere
            } else {
                const PixelRect r{static_cast<int>(random() % TEST_WIDTH),
                                  static_cast<int>(random() % TEST_HEIGHT), 5, 4};
                for (int y = r.y; y < std::min(r.y + r.h, TEST_HEIGHT); ++y)
                    for (int i = r.x; i < std::min(r.x + r.w, TEST_WIDTH); ++i)
                        picture.pixels[static_cast<size_t>(y) * TEST_WIDTH + i] =
                            rgb(250, frame, 9);
                if (frame % 2 == 0) setPaintDamage(window, {r});
            }
            const Surface expected = widened(picture);
            endPaint(window);
            ASSERT_TRUE(sdlbackend::presentedThroughX11(window)) << what;
            // Xvfb shares pixmaps and has the render extension.
            ASSERT_EQ(sdlbackend::x11ServerScales(window), c.factor > 1) << what;
            ASSERT_TRUE(shows(expected, c.barX, 0, w, h)) << what << ", frame " << frame;
        }
    }
}

// At any other size the picture is what SDL's linear stretch of it made, through the own image,
// with bars where the window is wider or taller: after whole pictures, frames that change a few
// places (named or not) and a run of frames that change everywhere (as a race's), up and down.
TEST_F(X11Window, SmoothSizesShowSdlsLinearStretchThroughTheOwnImage) {
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{96, 72}, Case{100, 60}, Case{40, 30}, Case{97, 73}, Case{71, 90}}) {
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        resize(c.w, c.h);
        const FitRect fit = fitPicture(TEST_WIDTH, TEST_HEIGHT, c.w, c.h);
        ASSERT_FALSE(wholeMultiple(fit, TEST_WIDTH, TEST_HEIGHT)) << what;
        auto stretched = [&](const Surface& picture) {
            SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, TEST_WIDTH, TEST_HEIGHT, 32,
                                                               SDL_PIXELFORMAT_RGB888);
            SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, fit.width, fit.height, 32,
                                                             SDL_PIXELFORMAT_RGB888);
            Surface out;
            if (from == nullptr || to == nullptr) return out;
            for (int y = 0; y < TEST_HEIGHT; ++y)
                for (int i = 0; i < TEST_WIDTH; ++i) {
                    const Colour p = picture.pixels[static_cast<size_t>(y) * TEST_WIDTH + i];
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(from->pixels) +
                                                from->pitch * y)[i] =
                        (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
                }
            if (SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0) {
                out.create(fit.width, fit.height, 0);
                for (int y = 0; y < fit.height; ++y)
                    for (int i = 0; i < fit.width; ++i) {
                        const uint32_t p = reinterpret_cast<const uint32_t*>(
                            static_cast<const uint8_t*>(to->pixels) + to->pitch * y)[i];
                        out.pixels[static_cast<size_t>(y) * fit.width + i] =
                            rgb(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
                    }
            }
            SDL_FreeSurface(from);
            SDL_FreeSurface(to);
            return out;
        };
        std::mt19937 random(13);
        PixelRect r{0, 0, 5, 4};
        Surface before;
        for (int frame = 0; frame < 12; ++frame) {
            Surface& picture = beginPaint(window);
            if (frame == 0) before = picture;
            if (frame >= 5) {
                paintPattern(picture, frame * 7);  // everywhere
            } else {
                // A place changes, and in the next frame is as it was before.
                const bool back = frame % 2 == 1;
                if (!back) {
                    r.x = static_cast<int>(random() % TEST_WIDTH);
                    r.y = static_cast<int>(random() % TEST_HEIGHT);
                }
                for (int y = r.y; y < std::min(r.y + r.h, TEST_HEIGHT); ++y)
                    for (int i = r.x; i < std::min(r.x + r.w, TEST_WIDTH); ++i) {
                        const size_t at = static_cast<size_t>(y) * TEST_WIDTH + i;
                        picture.pixels[at] = back ? before.pixels[at] : rgb(250, frame * 40, 9);
                    }
                if (frame == 1 || frame == 2) setPaintDamage(window, {r});
            }
            const Surface expected = stretched(picture);
            ASSERT_FALSE(expected.empty());
            endPaint(window);
            ASSERT_TRUE(sdlbackend::presentedThroughX11(window)) << what;
            ASSERT_FALSE(sdlbackend::x11ServerScales(window)) << what;
            ASSERT_TRUE(shows(expected, fit.x, fit.y, c.w, c.h)) << what << ", frame " << frame;
        }
    }
}

// What `xdotool windowclose` or a window manager's force close does: another client destroys
// the window.
void destroyFromOutside(unsigned long id) {
    void* x11 = SDL_LoadObject("libX11.so.6");
    ASSERT_NE(x11, nullptr);
    auto open = reinterpret_cast<decltype(&::XOpenDisplay)>(SDL_LoadFunction(x11, "XOpenDisplay"));
    auto destroy =
        reinterpret_cast<decltype(&::XDestroyWindow)>(SDL_LoadFunction(x11, "XDestroyWindow"));
    auto sync = reinterpret_cast<decltype(&::XSync)>(SDL_LoadFunction(x11, "XSync"));
    auto close =
        reinterpret_cast<decltype(&::XCloseDisplay)>(SDL_LoadFunction(x11, "XCloseDisplay"));
    ASSERT_TRUE(open != nullptr && destroy != nullptr && sync != nullptr && close != nullptr);
    Display* other = open(nullptr);
    ASSERT_NE(other, nullptr);
    destroy(other, id);
    sync(other, False);
    close(other);
}

// A race's picture is the last one moved left, but for the places it names. Each frame here also
// holds pixels outside its places that a moved picture would not show (they stand for what the
// game never draws there): where the window's pixels move on the server, the screen shows the
// last picture moved and the places; where the window cannot be seen whole it shows the picture
// whole, lies and all. At 1x, 2x (the server scales) and 2x with bars; a window partly under
// another falls back to whole pictures, and once it shows whole again moves are right again.
TEST_F(X11Window, MovedPicturesMoveOnTheServerWhereTheWindowIsSeenWhole) {
    void* x11 = SDL_LoadObject("libX11.so.6");
    ASSERT_NE(x11, nullptr);
    auto createCover = reinterpret_cast<decltype(&::XCreateSimpleWindow)>(
        SDL_LoadFunction(x11, "XCreateSimpleWindow"));
    auto mapRaised = reinterpret_cast<decltype(&::XMapRaised)>(SDL_LoadFunction(x11, "XMapRaised"));
    auto destroyCover =
        reinterpret_cast<decltype(&::XDestroyWindow)>(SDL_LoadFunction(x11, "XDestroyWindow"));
    ASSERT_TRUE(createCover != nullptr && mapRaised != nullptr && destroyCover != nullptr);
    Display* display = info.info.x11.display;

    struct Case {
        int factor, barX;
        bool covered;
    };
    std::mt19937 random(5);
    for (const Case& c : {Case{1, 0, false}, Case{2, 0, false}, Case{2, 10, false},
                          Case{1, 0, true}, Case{2, 0, true}}) {
        const int w = TEST_WIDTH * c.factor + 2 * c.barX, h = TEST_HEIGHT * c.factor;
        const std::string what =
            std::to_string(w) + "x" + std::to_string(h) + (c.covered ? ", partly covered" : "");
        resize(w, h);
        auto widened = [&](const Surface& picture) {
            Surface out;
            out.create(TEST_WIDTH * c.factor, h);
            for (int y = 0; y < out.height; ++y)
                for (int i = 0; i < out.width; ++i)
                    out.pixels[static_cast<size_t>(y) * out.width + i] =
                        picture
                            .pixels[static_cast<size_t>(y / c.factor) * TEST_WIDTH + i / c.factor];
            return out;
        };
        Surface shown;
        {
            Surface& picture = beginPaint(window);
            paintPattern(picture, c.factor + c.barX);
            shown = picture;
            endPaint(window);
        }
        ASSERT_TRUE(shows(widened(shown), c.barX, 0, w, h)) << what;
        ::Window cover = 0;
        for (int frame = 0; frame < 24; ++frame) {
            // Halfway through, a window goes over the right half of ours, and again away.
            if (c.covered && frame == 8) {
                int left = 0, top = 0;
                SDL_GetWindowPosition(sdlWindow, &left, &top);
                cover = createCover(display, DefaultRootWindow(display), left + w / 2, top,
                                    static_cast<unsigned>(w), static_cast<unsigned>(h), 0, 0, 0);
                mapRaised(display, cover);
                x.sync(display, False);
                settle();
                ASSERT_FALSE(sdlbackend::x11SeesWindowWhole(window)) << what;
            }
            if (c.covered && frame == 16) {
                destroyCover(display, cover);
                x.sync(display, False);
                settle();
                ASSERT_TRUE(sdlbackend::x11SeesWindowWhole(window)) << what;
            }
            const bool seenWhole = !c.covered || frame < 8 || frame >= 16;
            const int dx = 1 + static_cast<int>(random() % 9);
            Surface& picture = beginPaint(window);
            std::vector<PixelRect> places{PixelRect{TEST_WIDTH - dx, 0, dx, TEST_HEIGHT}};
            for (int y = 0; y < TEST_HEIGHT; ++y)
                for (int i = 0; i < TEST_WIDTH; ++i)
                    picture.pixels[static_cast<size_t>(y) * TEST_WIDTH + i] =
                        i + dx < TEST_WIDTH
                            ? shown.pixels[static_cast<size_t>(y) * TEST_WIDTH + i + dx]
                            : rgb(random() % 256, y * 5, 200);
            for (int k = 0; k < 3; ++k) {
                const PixelRect r{static_cast<int>(random() % (TEST_WIDTH - 6)),
                                  static_cast<int>(random() % (TEST_HEIGHT - 6)), 6, 5};
                const Colour colour = rgb(random() % 256, random() % 256, frame);
                for (int y = r.y; y < r.y + r.h; ++y)
                    for (int i = r.x; i < r.x + r.w; ++i)
                        picture.pixels[static_cast<size_t>(y) * TEST_WIDTH + i] = colour;
                places.push_back(r);
            }
            Surface moved = picture;
            // The lie, outside every place.
            for (int i = 0; i < 4; ++i) {
                const size_t at = static_cast<size_t>(TEST_HEIGHT - 1) * TEST_WIDTH + i * 3;
                bool inPlace = false;
                for (const PixelRect& r : places)
                    inPlace = inPlace || (i * 3 >= r.x && i * 3 < r.x + r.w &&
                                          TEST_HEIGHT - 1 >= r.y && TEST_HEIGHT - 1 < r.y + r.h);
                if (!inPlace) picture.pixels[at] = rgb(255, 255, 255) ^ picture.pixels[at];
            }
            setPaintScroll(window, dx, places);
            const Surface whole = picture;
            endPaint(window);
            ASSERT_TRUE(sdlbackend::presentedThroughX11(window)) << what;
            shown = seenWhole ? moved : whole;
            if (c.covered && !seenWhole) {
                // Only the left half can be read back.
                ASSERT_TRUE(shows(widened(shown), c.barX, 0, c.barX + w / 2, h))
                    << what << ", frame " << frame;
            } else {
                ASSERT_TRUE(shows(widened(shown), c.barX, 0, w, h)) << what << ", frame " << frame;
            }
        }
    }
}

// The window gets its close, as from its close button, and only it: the main window stays. Still,
// only the DestroyNotify tells; drawing, the present thread meets the refused puts at once (and
// must not wait for ever for their completion), before anyone has read the event. Scaled by
// the server, its drawing meets the window's picture freed with the window.
TEST_F(X11Window, AWindowDestroyedFromOutsideIsClosedAsByItsCloseButton) {
    struct Case {
        bool drawing;
        int factor;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 1}, Case{true, 2}}) {
        const bool drawing = c.drawing;
        SCOPED_TRACE(std::string(drawing ? "drawing" : "still") + " at " +
                     std::to_string(c.factor));
        if (window == nullptr) {
            window = createWindow(moduleInstance(), TEST_CLASS, "platform test", TEST_WIDTH,
                                  TEST_HEIGHT);
            ASSERT_NE(window, nullptr);
            showWindow(window);
            settle();
        }
        if (c.factor > 1) {
            sdlWindow = sdlbackend::sdlWindowOf(window);
            resize(TEST_WIDTH * c.factor, TEST_HEIGHT * c.factor);
        }
        SDL_SysWMinfo shown;
        SDL_VERSION(&shown.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(sdlbackend::sdlWindowOf(window), &shown));
        Surface& picture = beginPaint(window);
        paintPattern(picture, 1);
        endPaint(window);
        ASSERT_TRUE(sdlbackend::presentedThroughX11(window));
        ASSERT_EQ(sdlbackend::x11ServerScales(window), c.factor > 1);
        received().clear();
        destroyFromOutside(shown.info.x11.window);
        if (drawing) {
            for (int frame = 0; frame < 5; ++frame) {
                paintPattern(beginPaint(window), frame);
                endPaint(window);
            }
        }
        ASSERT_TRUE(pumpUntil([] { return !testWindowAlive(); }, 5000))
            << "the window was not closed";
        const auto closes = messagesOf(WMSG_CLOSE);
        EXPECT_EQ(closes.size(), 1u);
        EXPECT_FALSE(messagesOf(WMSG_DESTROY).empty());
        EXPECT_NE(sdlbackend::sdlWindowOf(mainWindow.window), nullptr) << "the main window went";
        window = nullptr;
    }
}

// The loop looks at the display only after waits the display ended, and before a wait when
// something is held inside: the pointer's move that a warp's sync read along with its reply wakes
// no wait, and frames that outlast their tick leave the loop no wait at all. The move comes all
// the same, within the frames after the warp.
TEST_F(X11Window, WhatTheDisplaySentComesWithinTheNextFramesHoweverLongTheyTake) {
    for (const int frameMs : {0, 12}) {
        SCOPED_TRACE("frames of " + std::to_string(frameMs) + " ms, a tick of 10 ms");
        int paints = 0;
        int warpedAt = 0;
        int movedAt = 0;
        behaviour() = Behaviour{};
        behaviour().invalidateOnTimer = true;
        behaviour().onMessage = [&](const Received& r) {
            if (r.message == WMSG_MOUSEMOVE && warpedAt != 0 && movedAt == 0) {
                movedAt = paints;
                postQuitMessage(0);
            }
            if (r.message != WMSG_PAINT) return;
            ++paints;
            if (paints == 5) {
                warpedAt = paints;
                SDL_WarpMouseInWindow(sdlWindow, TEST_WIDTH / 2 + frameMs, TEST_HEIGHT / 2);
            }
            if (paints == 100) postQuitMessage(1);  // the move never came
            if (frameMs > 0) sleepMilliseconds(frameMs);
        };
        setTimer(window, 7, 10);
        EXPECT_EQ(runMessageLoop(), 0) << "no mouse move in " << paints << " frames";
        EXPECT_LE(movedAt - warpedAt, 2) << "the move waited for later frames";
        setTimer(window, 7, 1000000);
        behaviour() = Behaviour{};
        settle();
    }
}

// Any other refusal ends the program with 1 and one line on standard error, the windows closed
// first (the game's quit code on closing is 0).
TEST_F(X11Window, ARefusedRequestEndsTheProgramWithOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            void* x11 = SDL_LoadObject("libX11.so.6");
            auto freePixmap =
                reinterpret_cast<decltype(&::XFreePixmap)>(SDL_LoadFunction(x11, "XFreePixmap"));
            Display* display = info.info.x11.display;
            // No pixmap has this number: BadPixmap.
            freePixmap(display, 0x1F);
            x.sync(display, False);
            const int code = runMessageLoop();
            std::fprintf(stderr, "windows left: %d\n", testWindowAlive() ? 1 : 0);
            std::exit(code);
        },
        ::testing::ExitedWithCode(1),
        "Talvrin: the X server refused a request of the window \\(error 4, request 54\\.0, "
        "resource 0x1f\\)\nwindows left: 0");
}

}  // namespace
