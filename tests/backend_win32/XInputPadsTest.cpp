// The XInput layer, read through a fake of its entry point.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Window.h"
#include "platform/win32/XInputPads.h"

namespace {

using win32backend::XInputPads;

struct FakePads {
    bool connected[XUSER_MAX_COUNT] = {};
    XINPUT_GAMEPAD pad[XUSER_MAX_COUNT] = {};
    int asked[XUSER_MAX_COUNT] = {};
};

// The entry point is a plain function with no context argument, so the fake pads live in one
// static object. It outlasts each test, which is why SetUp replaces it before anything is polled.
FakePads& fake() {
    static FakePads pads;
    return pads;
}

DWORD WINAPI fakeGetState(DWORD user, XINPUT_STATE* state) {
    if (user >= XUSER_MAX_COUNT) return ERROR_BAD_ARGUMENTS;
    // Counted before the connection check, so a question put to an empty slot counts as well;
    // EmptySlotsAreAskedRarely depends on this.
    ++fake().asked[user];
    if (!fake().connected[user]) return ERROR_DEVICE_NOT_CONNECTED;
    // Only the gamepad part is filled in; dwPacketNumber stays as the caller had it.
    state->Gamepad = fake().pad[user];
    return ERROR_SUCCESS;
}

struct Posted {
    uint32_t message;
    uintptr_t button;
    intptr_t pad;
    bool operator==(const Posted& o) const {
        return message == o.message && button == o.button && pad == o.pad;
    }
};

class XInput : public ::testing::Test {
protected:
    void SetUp() override {
        fake() = FakePads{};
        pads.useEntry(fakeGetState);
    }
    // Runs one poll and returns its messages in the order they were posted. Comparing the result
    // with a vector therefore checks order and number as well as content.
    std::vector<Posted> poll() {
        std::vector<Posted> got;
        pads.poll([&got](uint32_t message, uintptr_t button, intptr_t pad) {
            got.push_back({message, button, pad});
        });
        return got;
    }
    XInputPads pads;
};

TEST_F(XInput, ButtonsTriggerAndStickComeAsPadMessages) {
    fake().connected[1] = true;
    EXPECT_TRUE(poll().empty());
    struct Case {
        WORD buttons;
        BYTE rightTrigger;
        SHORT stickY;
        std::vector<Posted> expected;
    };
    // The rows run in order on one XInputPads, and each expects only the changes from the row
    // before. With A already down, A plus the right shoulder posts the shoulder alone. Inserting
    // or moving a row changes what its neighbours must expect.
    const Case cases[] = {
        {XINPUT_GAMEPAD_A, 0, 0, {{WMSG_PAD_DOWN, PAD_A, 1}}},
        {XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_RIGHT_SHOULDER,
         0,
         0,
         {{WMSG_PAD_DOWN, PAD_RIGHT_SHOULDER, 1}}},
        {0, 0, 0, {{WMSG_PAD_UP, PAD_A, 1}, {WMSG_PAD_UP, PAD_RIGHT_SHOULDER, 1}}},
        {0, 40, 0, {}},  // below the trigger's threshold
        {0, 200, 0, {{WMSG_PAD_DOWN, PAD_RIGHT_TRIGGER, 1}}},
        {0, 40, 0, {}},  // still held until well back
        {0, 10, 0, {{WMSG_PAD_UP, PAD_RIGHT_TRIGGER, 1}}},
        {XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_DPAD_DOWN,
         0,
         0,
         {{WMSG_PAD_DOWN, PAD_START, 1}, {WMSG_PAD_DOWN, PAD_DOWN, 1}}},
        {0,
         0,
         30000,
         {{WMSG_PAD_UP, PAD_START, 1},
          {WMSG_PAD_UP, PAD_DOWN, 1},
          {WMSG_PAD_DOWN, PAD_STICK_UP, 1}}},
        {0, 0, 0, {{WMSG_PAD_UP, PAD_STICK_UP, 1}}},
    };
    for (const Case& c : cases) {
        fake().pad[1].wButtons = c.buttons;
        fake().pad[1].bRightTrigger = c.rightTrigger;
        fake().pad[1].sThumbLY = c.stickY;
        EXPECT_EQ(poll(), c.expected) << "buttons " << c.buttons;
    }
}

TEST_F(XInput, APadPulledOutLetsGoAndOneComingIsPickedUp) {
    fake().connected[0] = true;
    fake().pad[0].wButtons = XINPUT_GAMEPAD_A;
    fake().pad[0].bRightTrigger = 255;
    const std::vector<Posted> down = {{WMSG_PAD_DOWN, PAD_A, 0},
                                      {WMSG_PAD_DOWN, PAD_RIGHT_TRIGGER, 0}};
    EXPECT_EQ(poll(), down);
    // The fake still holds A and the full trigger, so the two releases can come only from the lost
    // connection. For the same reason the pad posts the same two presses when it returns.
    fake().connected[0] = false;
    const std::vector<Posted> up = {{WMSG_PAD_UP, PAD_A, 0}, {WMSG_PAD_UP, PAD_RIGHT_TRIGGER, 0}};
    EXPECT_EQ(poll(), up);
    // Plugged in again, it is seen within the wait of an empty slot.
    fake().connected[0] = true;
    std::vector<Posted> again;
    // Allows EMPTY_SLOT_TICKS + 1 polls and stops at the first that posts something, so a later
    // empty poll cannot overwrite the result.
    for (int i = 0; i <= XInputPads::EMPTY_SLOT_TICKS && again.empty(); ++i) again = poll();
    EXPECT_EQ(again, down);
}

// An empty slot costs more to ask than a frame can spare: it is asked once in a while only.
TEST_F(XInput, EmptySlotsAreAskedRarely) {
    fake().connected[2] = true;
    for (int i = 0; i < 300; ++i) poll();
    EXPECT_EQ(fake().asked[2], 300);
    EXPECT_LE(fake().asked[0], 300 / XInputPads::EMPTY_SLOT_TICKS + 1);
    // At least two askings show that an empty slot is tried again and not given up after the
    // first.
    EXPECT_GE(fake().asked[0], 2);
}

// The DLL is looked for at run time; the game runs without one. Under Wine one is there.
TEST_F(XInput, TheLibraryIsLoadedAtRunTime) {
    // A fresh object is needed, since the fixture's already has the fake entry.
    XInputPads real;
    EXPECT_FALSE(real.loaded());
    if (real.load()) {
        EXPECT_TRUE(real.loaded());
        // Real pads may be attached, so the messages are ignored; the call only has to return.
        real.poll([](uint32_t, uintptr_t, intptr_t) {});
    }
}

}  // namespace
