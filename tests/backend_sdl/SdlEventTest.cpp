// How the sdl backend turns SDL's events into window messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include "TestWindow.h"
#include "platform/Window.h"
#include "platform/sdl/Backend.h"

namespace {

using namespace platformtest;

// Events are built by hand and put into SDL's own queue, addressed to the window by its SDL id.
// Nothing reaches the window until a test pumps; the tests then compare what received() recorded,
// in order.
class SdlEvents : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        sdlWindow = sdlbackend::sdlWindowOf(window);
        ASSERT_NE(sdlWindow, nullptr);
        // Messages from the window's creation are dropped here. Tests that compare the whole
        // record, such as the one for closing, would otherwise find them in front of their own.
        received().clear();
    }

    // SDL copies the event into its queue, so a local one is enough. SDL_PushEvent returns 1 when
    // the event was queued, 0 when a filter dropped it and a negative number on an error. A failed
    // ASSERT leaves only this helper, and the calling test runs on.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    void mouseMove(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(sdlWindow);
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }

    void mouseButton(bool down, uint8_t button, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(sdlWindow);
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }

    // With the scancode left unknown, the keycode alone has to decide the virtual key. A test that
    // is about the key's place passes both.
    void key(bool down, SDL_Keycode sym, bool repeat = false,
             SDL_Scancode place = SDL_SCANCODE_UNKNOWN) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(sdlWindow);
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = place;
        e.key.repeat = repeat ? 1 : 0;
        push(e);
    }

    // The input messages the window got, in order.
    std::vector<Received> input() const {
        std::vector<Received> out;
        for (const Received& r : received()) {
            // The filter is a range of message numbers with both ends included. The tests check
            // exact counts, so an unexpected message inside this range makes them fail.
            if (r.message >= WMSG_KEYDOWN && r.message <= 0x0209) out.push_back(r);
        }
        return out;
    }

    SDL_Window* sdlWindow = nullptr;
};

TEST_F(SdlEvents, MouseCarriesItsPositionPacked) {
    mouseMove(17, 33);
    mouseButton(true, SDL_BUTTON_LEFT, 120, 456);
    mouseButton(false, SDL_BUTTON_LEFT, 121, 457);
    // This position lies far outside the 64 x 48 picture and is still expected unchanged:
    // positions are not clamped to the picture.
    mouseButton(true, SDL_BUTTON_RIGHT, 999, 599);
    ASSERT_TRUE(pumpUntil([this] { return input().size() >= 4; }));
    std::vector<Received> got = input();
    // The pump stops at four or more messages; the exact count then catches an event that was
    // turned into two.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].message, WMSG_MOUSEMOVE);
    EXPECT_EQ(got[0].lParam, packMousePosition(17, 33));
    EXPECT_EQ(got[1].message, WMSG_LBUTTONDOWN);
    EXPECT_EQ(got[1].lParam, packMousePosition(120, 456));
    EXPECT_EQ(got[2].message, WMSG_LBUTTONUP);
    EXPECT_EQ(got[2].lParam, packMousePosition(121, 457));
    EXPECT_EQ(got[3].message, WMSG_RBUTTONDOWN);
    EXPECT_EQ(got[3].lParam, packMousePosition(999, 599));
}

struct KeyCase {
    SDL_Keycode sym;
    uintptr_t virtualKey;
};

// Letters change case on the way: SDLK_a is 97, while the expected code is 'A', 65. Digits keep
// their value, and the arrows and F1 need codes of their own, as SDL's keycodes for them are far
// larger numbers.
TEST_F(SdlEvents, KeysCarryVirtualKeyCodes) {
    const KeyCase keys[] = {
        {SDLK_SPACE, 32}, {SDLK_a, 'A'},     {SDLK_z, 'Z'},     {SDLK_0, '0'},
        {SDLK_7, '7'},    {SDLK_ESCAPE, 27}, {SDLK_RETURN, 13}, {SDLK_LEFT, 37},
        {SDLK_UP, 38},    {SDLK_RIGHT, 39},  {SDLK_DOWN, 40},   {SDLK_F1, 112},
    };
    for (const KeyCase& k : keys) key(true, k.sym);
    ASSERT_TRUE(pumpUntil([this, &keys] { return input().size() >= std::size(keys); }));
    std::vector<Received> got = input();
    ASSERT_EQ(got.size(), std::size(keys));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, WMSG_KEYDOWN);
        EXPECT_EQ(got[i].wParam, keys[i].virtualKey) << "key " << keys[i].sym;
    }
}

TEST_F(SdlEvents, AutoRepeatsArriveAsFurtherKeyDowns) {
    key(true, SDLK_SPACE);
    key(true, SDLK_SPACE, true);
    key(true, SDLK_SPACE, true);
    key(false, SDLK_SPACE);
    ASSERT_TRUE(pumpUntil([this] { return input().size() >= 4; }));
    std::vector<Received> got = input();
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].message, WMSG_KEYDOWN);
        EXPECT_EQ(got[i].wParam, VKEY_SPACE);
    }
    // Bit 30 of lParam tells that the key was already down. got[1] is the first repeat, so the bit
    // must be set there.
    EXPECT_EQ(got[1].lParam & 0x40000000, 0x40000000);  // was down before
    EXPECT_EQ(got[3].message, WMSG_KEYUP);
    EXPECT_EQ(got[3].wParam, VKEY_SPACE);
}

// 0xFC is neither an ASCII letter nor a digit, so the keycode gives no virtual key. The scancode
// then decides, and the key arrives as 'Y'.
TEST_F(SdlEvents, LetterOfAnotherLayoutGoesByItsPlace) {
    key(true, 0xFC /* ü */, false, SDL_SCANCODE_Y);
    ASSERT_TRUE(pumpUntil([this] { return input().size() >= 1; }));
    EXPECT_EQ(input()[0].wParam, static_cast<uintptr_t>('Y'));
}

// The window is invalidated before the mouse moves, yet the paint must come last. The three moves
// must also stay three messages and not be merged into one.
TEST_F(SdlEvents, WaitingInputComesBeforeThePaint) {
    invalidateWindow(window);
    mouseMove(1, 1);
    mouseMove(2, 2);
    mouseMove(3, 3);
    ASSERT_TRUE(pumpUntil([] { return countOf(WMSG_PAINT) >= 1; }));
    std::vector<uint32_t> order;
    for (const Received& r : received()) {
        if (r.message == WMSG_MOUSEMOVE || r.message == WMSG_PAINT) order.push_back(r.message);
    }
    std::vector<uint32_t> want = {WMSG_MOUSEMOVE, WMSG_MOUSEMOVE, WMSG_MOUSEMOVE, WMSG_PAINT};
    EXPECT_EQ(order, want);
}

TEST_F(SdlEvents, ClosingTheWindowSendsCloseThenDestroy) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdlWindow);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    push(e);
    ASSERT_TRUE(pumpUntil([] { return !testWindowAlive(); }));
    std::vector<uint32_t> order;
    // Every recorded message goes into the comparison, so anything besides the close and the
    // destroy, or a second one of either, fails the test.
    for (const Received& r : received()) order.push_back(r.message);
    std::vector<uint32_t> want = {WMSG_CLOSE, WMSG_DESTROY};
    EXPECT_EQ(order, want);
    EXPECT_EQ(sdlbackend::sdlWindowOf(window), nullptr);
}

TEST_F(SdlEvents, QuitMessageEndsTheLoopWithItsCode) {
    postQuitMessage(3);
    EXPECT_EQ(runMessageLoop(), 3);
    postQuitMessage(0);
    bool sawQuit = false;
    // pumpMessages returns false when it takes the quit message. The limit of 100 rounds makes a
    // lost quit a failed test instead of an endless loop.
    for (int i = 0; i < 100 && !sawQuit; ++i) sawQuit = !pumpMessages(5);
    EXPECT_TRUE(sawQuit);
    // The quit message is taken once; the queue goes on afterwards.
    invalidateWindow(window);
    ASSERT_TRUE(pumpUntil([] { return countOf(WMSG_PAINT) >= 1; }));
}

// The test window's picture is 64 x 48; the window is made larger as a player drags its edge.
class ResizedWindow : public SdlEvents {
protected:
    void resize(int w, int h) {
        SDL_SetWindowSize(sdlWindow, w, h);
        // The size change and the paints it causes are handled here, then forgotten, so that a
        // test counts only its own messages.
        pumpFor(20);
        received().clear();
    }

    // The window's frame buffer pixel as red, green, blue.
    uint32_t shown(int x, int y) {
        // The surface is fetched anew for each pixel because SDL makes the old one invalid when
        // the window changes size.
        SDL_Surface* target = SDL_GetWindowSurface(sdlWindow);
        EXPECT_NE(target, nullptr);
        if (target == nullptr) return 0;
        // The pitch counts bytes, so the row is found on a byte pointer before it is read as
        // 32-bit pixels. SDL_GetRGB then undoes the window's channel order.
        const auto* row = static_cast<const uint8_t*>(target->pixels) + y * target->pitch;
        uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
        uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(value, target->format, &r, &g, &b);
        return rgb(r, g, b);
    }

    // A picture in which every pixel tells its place.
    void paintPattern() {
        Surface& picture = beginPaint(window);
        // The largest values are 63 * 3 = 189 and 47 * 5 = 235, so no channel wraps and no two
        // pixels are alike. The constant blue of 77 tells even pixel 0,0 from a black bar.
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.pixels[static_cast<size_t>(y) * picture.width + x] = rgb(x * 3, y * 5, 77);
        endPaint(window);
    }
};

TEST_F(ResizedWindow, PictureAtAWholeMultipleRepeatsEveryPixel) {
    resize(TEST_WIDTH * 2, TEST_HEIGHT * 2);
    paintPattern();
    for (auto [x, y] : {std::pair{0, 0}, {10, 7}, {63, 47}, {31, 20}}) {
        // All four window pixels of each block are checked: picture pixel 10,7 covers 20,14 to
        // 21,15.
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            EXPECT_EQ(shown(2 * x + dx, 2 * y + dy), rgb(x * 3, y * 5, 77)) << x << "," << y;
        }
    }
}

// Once a picture is shown, a paint that names its damage is looked at only there; a picture
// shown outside a paint since, or a paint that names none, is looked at everywhere.
TEST_F(ResizedWindow, PresentsLookOnlyWhereThePaintSaysItChanged) {
    paintPattern();
    const uint32_t red = rgb(255, 0, 0);
    const uint32_t green = rgb(0, 255, 0);
    auto set = [](Surface& picture, int x, int y, Colour c) {
        picture.pixels[static_cast<size_t>(y) * picture.width + x] = c;
    };

    Surface& picture = beginPaint(window);
    set(picture, 5, 5, red);
    set(picture, 40, 30, green);
    // The rectangle covers columns and rows 4 to 6: the red pixel at 5,5 is inside, the green one
    // at 40,30 is not.
    setPaintDamage(window, {PixelRect{4, 4, 3, 3}});
    endPaint(window);
    EXPECT_EQ(shown(5, 5), red);
    EXPECT_EQ(shown(40, 30), rgb(40 * 3, 30 * 5, 77)) << "outside the damage nothing is read";

    Surface& outside = acquireWindowSurface(window);
    set(outside, 50, 40, green);
    releaseWindowSurface(window);
    EXPECT_EQ(shown(50, 40), green);
    // The green pixel has been in the picture since the first paint; only this present brings it
    // to the window.
    EXPECT_EQ(shown(40, 30), green) << "a present outside a paint looks everywhere";

    Surface& next = beginPaint(window);
    set(next, 20, 20, red);
    setPaintDamage(window, {PixelRect{0, 0, 2, 2}});
    endPaint(window);
    EXPECT_EQ(shown(20, 20), red) << "after a present outside a paint the damage is not trusted";

    // This paint calls no setPaintDamage, and the rectangle of the paint before must not carry
    // over to it.
    Surface& last = beginPaint(window);
    set(last, 60, 45, red);
    endPaint(window);
    EXPECT_EQ(shown(60, 45), red);
}

// The window is 104 x 48 and the height allows only a scale of 1. The 40 spare columns are split
// in two, so the picture fills columns 20 to 83.
TEST_F(ResizedWindow, WiderWindowShowsThePictureBetweenBlackBars) {
    resize(TEST_WIDTH + 40, TEST_HEIGHT);
    paintPattern();
    EXPECT_EQ(shown(0, 0), rgb(0, 0, 0));
    EXPECT_EQ(shown(19, 47), rgb(0, 0, 0));
    EXPECT_EQ(shown(20, 0), rgb(0, 0, 77));
    EXPECT_EQ(shown(20 + 63, 47), rgb(63 * 3, 47 * 5, 77));
    EXPECT_EQ(shown(20 + 64, 10), rgb(0, 0, 0));
    EXPECT_EQ(shown(TEST_WIDTH + 39, 10), rgb(0, 0, 0));
}

TEST_F(ResizedWindow, OtherSizesAreScaledSmoothly) {
    resize(TEST_WIDTH * 3 / 2, TEST_HEIGHT * 3 / 2);
    paintPattern();
    // Between two pixels of the picture a smooth scale shows a colour between theirs.
    uint32_t c = shown(15, 15);
    // Red is the low byte and blue the third. Blue is 77 in the whole picture, so blending must
    // leave it unchanged.
    uint32_t red = c & 0xFF;
    EXPECT_GT(red, 0u);
    EXPECT_LT(red, 63u * 3);
    EXPECT_EQ(c >> 16 & 0xFF, 77u);
    EXPECT_EQ(shown(0, 0), rgb(0, 0, 77));
}

// The left bar's 20 columns are taken off: 20 becomes 0, 19 becomes -1 and 84 becomes 64. A click
// on a bar still arrives, with a position just outside the picture instead of one moved to its
// edge.
TEST_F(ResizedWindow, MouseOnTheBarsIsOutsideThePicture) {
    resize(TEST_WIDTH + 40, TEST_HEIGHT);
    mouseButton(true, SDL_BUTTON_LEFT, 20, 5);
    mouseButton(true, SDL_BUTTON_RIGHT, 19, 5);
    mouseButton(true, SDL_BUTTON_RIGHT, 20 + 64, 5);
    ASSERT_TRUE(pumpUntil([this] { return input().size() >= 3; }));
    std::vector<Received> got = input();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].lParam, packMousePosition(0, 5));
    EXPECT_EQ(got[1].lParam, packMousePosition(-1, 5));
    EXPECT_EQ(got[2].lParam, packMousePosition(64, 5));
}

// Halves are rounded down: 21,41 gives 10,20, and the window's last pixel 127,95 gives 63,47, the
// picture's last.
TEST_F(ResizedWindow, MousePositionsAtTwiceTheSize) {
    resize(TEST_WIDTH * 2, TEST_HEIGHT * 2);
    mouseMove(2 * 10 + 1, 2 * 20 + 1);
    mouseButton(true, SDL_BUTTON_LEFT, 127, 95);
    ASSERT_TRUE(pumpUntil([this] { return input().size() >= 2; }));
    std::vector<Received> got = input();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].lParam, packMousePosition(10, 20));
    EXPECT_EQ(got[1].lParam, packMousePosition(63, 47));
}

TEST_F(SdlEvents, FullscreenKeysAreTheWindowsOwn) {
    key(true, SDLK_F11);
    key(false, SDLK_F11);
    // This event is built here because key() sets no modifiers, and Alt is what makes Enter a
    // fullscreen key.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(sdlWindow);
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    push(e);
    key(true, SDLK_RETURN);  // Enter alone is the game's
    ASSERT_TRUE(pumpUntil([this] { return input().size() >= 1; }));
    // Further pumping gives a wrongly forwarded key time to arrive before the count is checked.
    pumpFor(20);
    std::vector<Received> got = input();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, 13u);
}

}  // namespace
