// A gamepad through SDL's game controllers, with SDL's virtual joystick standing in for a pad.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "TestWindow.h"
#include "platform/Window.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/Pads.h"

namespace {

using namespace platformtest;

class SdlPad : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The pads are watched from the first picture on.
        invalidateWindow(window);
        ASSERT_TRUE(pumpUntil([] { return countOf(WMSG_PAINT) > 0; }));
        ASSERT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), uint32_t{SDL_INIT_GAMECONTROLLER});
        const int before = sdlbackend::openPads();
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(device);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        // The pad is picked up as it comes, without a restart.
        ASSERT_TRUE(pumpUntil([before] { return sdlbackend::openPads() == before + 1; }));
        received().clear();
    }
    void TearDown() override {
        if (joystick != nullptr) {
            SDL_JoystickClose(joystick);
            SDL_JoystickDetachVirtual(device);
            pumpFor(30);
        }
        WindowFixture::TearDown();
    }

    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
    }
    void axis(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(joystick, a, static_cast<Sint16>(value));
    }
    // A trigger as the game controller reads it, 0..32767; the virtual joystick's axis spans
    // the whole range, which SDL's mapping folds onto the trigger's half.
    void trigger(SDL_GameControllerAxis a, int value) { axis(a, value * 2 - 32768); }
    // The pad messages, as (down, button).
    std::vector<std::pair<bool, uintptr_t>> padMessages() const {
        std::vector<std::pair<bool, uintptr_t>> out;
        for (const Received& r : received()) {
            if (r.message == WMSG_PAD_DOWN || r.message == WMSG_PAD_UP) {
                out.emplace_back(r.message == WMSG_PAD_DOWN, r.wParam);
            }
        }
        return out;
    }
    bool settle(size_t count) {
        SDL_JoystickUpdate();
        return pumpUntil([this, count] { return padMessages().size() >= count; });
    }

    int device = -1;
    SDL_Joystick* joystick = nullptr;
};

using Changes = std::vector<std::pair<bool, uintptr_t>>;

TEST_F(SdlPad, ButtonsComeAsPadMessages) {
    struct Case {
        SDL_GameControllerButton sdl;
        uintptr_t button;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, PAD_A},
        {SDL_CONTROLLER_BUTTON_B, PAD_B},
        {SDL_CONTROLLER_BUTTON_X, PAD_X},
        {SDL_CONTROLLER_BUTTON_START, PAD_START},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT},
    };
    Changes expected;
    for (const Case& c : cases) {
        button(c.sdl, true);
        SDL_JoystickUpdate();
        button(c.sdl, false);
        SDL_JoystickUpdate();
        expected.emplace_back(true, c.button);
        expected.emplace_back(false, c.button);
    }
    ASSERT_TRUE(settle(expected.size()));
    EXPECT_EQ(padMessages(), expected);
}

// A trigger or the stick is a button past its threshold, let go only well back.
TEST_F(SdlPad, TriggerAndStickPressPastTheirThreshold) {
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 4000);  // 31 of 255: not yet
    SDL_JoystickUpdate();
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000);
    SDL_JoystickUpdate();
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 6000);  // 46: still held
    SDL_JoystickUpdate();
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    SDL_JoystickUpdate();
    axis(SDL_CONTROLLER_AXIS_LEFTY, -30000);  // up
    SDL_JoystickUpdate();
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    ASSERT_TRUE(settle(4));
    const Changes expected = {{true, PAD_RIGHT_TRIGGER},
                              {false, PAD_RIGHT_TRIGGER},
                              {true, PAD_STICK_UP},
                              {false, PAD_STICK_UP}};
    EXPECT_EQ(padMessages(), expected);
}

// Pulled out while A and the trigger are held: both are let go, and the pad is forgotten.
TEST_F(SdlPad, APadPulledOutLetsGoOfWhatItHeld) {
    button(SDL_CONTROLLER_BUTTON_A, true);
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    ASSERT_TRUE(settle(2));
    const int open = sdlbackend::openPads();
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    ASSERT_TRUE(settle(4));
    Changes got = padMessages();
    ASSERT_EQ(got.size(), 4u);
    std::sort(got.begin(), got.begin() + 2);
    std::sort(got.begin() + 2, got.end());
    const Changes expected = {
        {true, PAD_A}, {true, PAD_RIGHT_TRIGGER}, {false, PAD_A}, {false, PAD_RIGHT_TRIGGER}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(sdlbackend::openPads(), open - 1);
}

// The first picture does not wait for the pads: the window opens without them, and they are
// watched once it has shown a picture.
class SdlPadStart : public WindowFixture {};

TEST_F(SdlPadStart, PadsAreWatchedFromTheFirstPictureOn) {
    // Only the program's first case knows that nothing has been shown before it.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) {
        GTEST_SKIP() << "other cases run in this program (run each case alone, as ctest does)";
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "the window waited for the pads";
    invalidateWindow(window);
    ASSERT_TRUE(pumpUntil([] { return countOf(WMSG_PAINT) > 0; }));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), uint32_t{SDL_INIT_GAMECONTROLLER});
}

}  // namespace
