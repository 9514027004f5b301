// How the sdl backend turns SDL's events into window messages.
#ifndef _WIN32
#include <SDL.h>
#include <gtest/gtest.h>

#include "TestWindow.h"
#include "platform/Window.h"
#include "platform/sdl/Backend.h"

namespace {

using namespace platformtest;

// Feeds made-up SDL events into SDL's own queue and looks at the messages the window receives. The
// helpers only queue an event; nothing arrives until the test pumps the messages.
class SdlEvents : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        sdlWindow = sdlbackend::sdlWindowOf(window);
        ASSERT_NE(sdlWindow, nullptr);
        // Drops what came in while the window was being set up, because the close test compares
        // the complete list.
        received().clear();
    }

    // SDL_PushEvent copies the event, so a local one will do. It returns 1 when the event was
    // queued, 0 when a filter dropped it and a negative number on an error.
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

    // sym is the character the layout gives and place is the physical key. With the default place
    // the backend has only sym to go by.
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
        // Other messages are left out so that the tests can ask for exact counts.
        std::vector<Received> out;
        for (const Received& r : received()) {
            if (r.message >= WMSG_KEYDOWN && r.message <= 0x0209) out.push_back(r);
        }
        return out;
    }

    SDL_Window* sdlWindow = nullptr;
};

// The positions differ from event to event, and x from y, so swapped halves or a position kept
// from an earlier event would show.
TEST_F(SdlEvents, MouseCarriesItsPositionPacked) {
    mouseMove(17, 33);
    mouseButton(true, SDL_BUTTON_LEFT, 120, 456);
    mouseButton(false, SDL_BUTTON_LEFT, 121, 457);
    mouseButton(true, SDL_BUTTON_RIGHT, 999, 599);
    ASSERT_TRUE(pumpUntil([this] { return input().size() >= 4; }));
    std::vector<Received> got = input();
    // The pump stops at four or more; this catches a surplus message that came along with them.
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

TEST_F(SdlEvents, KeysCarryVirtualKeyCodes) {
    // Letters map to their capitals: SDLK_a is 97 but the virtual key is 'A', 65. The arrows run
    // 37 to 40 in the order left, up, right, down.
    const KeyCase keys[] = {
        {SDLK_SPACE, 32}, {SDLK_a, 'A'},     {SDLK_z, 'Z'},     {SDLK_0, '0'},
        {SDLK_7, '7'},    {SDLK_ESCAPE, 27}, {SDLK_RETURN, 13}, {SDLK_LEFT, 37},
        {SDLK_UP, 38},    {SDLK_RIGHT, 39},  {SDLK_DOWN, 40},   {SDLK_F1, 112},
    };
    for (const KeyCase& k : keys) key(true, k.sym);
    ASSERT_TRUE(pumpUntil([this, &keys] { return input().size() >= std::size(keys); }));
    std::vector<Received> got = input();
    ASSERT_EQ(got.size(), std::size(keys));
    // Compared by index, so the messages must also come in the order in which the keys were
    // pushed.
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
    // The first press and both repeats are all key downs, with no key up between them.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].message, WMSG_KEYDOWN);
        EXPECT_EQ(got[i].wParam, VKEY_SPACE);
    }
    // Bit 30 of lParam tells a repeat of a held key from a fresh press; got[1] is the first
    // repeat.
    EXPECT_EQ(got[1].lParam & 0x40000000, 0x40000000);  // was down before
    EXPECT_EQ(got[3].message, WMSG_KEYUP);
    EXPECT_EQ(got[3].wParam, VKEY_SPACE);
}

// The code 0xFC is no letter from A to Z, so the virtual key has to come from the scancode, here
// that of Y.
TEST_F(SdlEvents, LetterOfAnotherLayoutGoesByItsPlace) {
    key(true, 0xFC /* ü */, false, SDL_SCANCODE_Y);
    ASSERT_TRUE(pumpUntil([this] { return input().size() >= 1; }));
    EXPECT_EQ(input()[0].wParam, static_cast<uintptr_t>('Y'));
}

// The window is invalidated before the moves are pushed, yet the paint must come last. The exact
// list also shows that the three moves are not merged into one and that a single paint follows.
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
    // Nothing is filtered here, so any further message during the close fails the comparison.
    std::vector<uint32_t> order;
    for (const Received& r : received()) order.push_back(r.message);
    std::vector<uint32_t> want = {WMSG_CLOSE, WMSG_DESTROY};
    EXPECT_EQ(order, want);
    // Asked afresh, because sdlWindow still holds the pointer from SetUp.
    EXPECT_EQ(sdlbackend::sdlWindowOf(window), nullptr);
}

TEST_F(SdlEvents, QuitMessageEndsTheLoopWithItsCode) {
    postQuitMessage(3);
    EXPECT_EQ(runMessageLoop(), 3);
    postQuitMessage(0);
    bool sawQuit = false;
    // pumpMessages returns false when it meets the quit message. The limit of 100 rounds keeps a
    // lost quit from hanging the test.
    for (int i = 0; i < 100 && !sawQuit; ++i) sawQuit = !pumpMessages(5);
    EXPECT_TRUE(sawQuit);
    // The quit message is taken once; the queue goes on afterwards.
    invalidateWindow(window);
    ASSERT_TRUE(pumpUntil([] { return countOf(WMSG_PAINT) >= 1; }));
}

}  // namespace
#endif
