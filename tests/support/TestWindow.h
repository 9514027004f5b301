/*
 * Runs a small window whose procedure logs what it is sent, so tests can check which messages
 * arrived and when. SetUp opens a fresh window and TearDown closes it; in between a test pumps
 * messages and then reads the log. The log, the extra behaviour and the alive flag are
 * function-local statics shared by the procedure and the helpers, so the fixture resets the log
 * and the behaviour around each test.
 */
#pragma once
// A window of the tests' own, beside the game's main window, whose procedure records what it
// receives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Window.h"

namespace platformtest {

struct Received {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    int64_t atMs;
};

// The steady clock does not jump when the system time is changed, so differences between these
// values are real durations. The values are not dates.
inline int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What the procedure does besides recording.
struct Behaviour {
    bool invalidateOnTimer = false;
    int slowTimerMs = 0;  // the next tick's handler takes this long, once
    std::function<void(const Received&)> onMessage;
};

inline std::vector<Received>& received() {
    static std::vector<Received> log;
    return log;
}

inline Behaviour& behaviour() {
    static Behaviour b;
    return b;
}

inline bool& testWindowAlive() {
    static bool alive = false;
    return alive;
}

inline intptr_t testWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                               intptr_t lParam) {
    Received r{message, wParam, lParam, nowMs()};
    received().push_back(r);
    // The message is already in the log here, so a callback that calls countOf sees it counted. It
    // gets the local copy, which stays valid if the log grows or is cleared.
    if (behaviour().onMessage) behaviour().onMessage(r);
    switch (message) {
        case WMSG_CREATE:
            testWindowAlive() = true;
            return 0;
        case WMSG_DESTROY:
            testWindowAlive() = false;
            return 0;
        case WMSG_PAINT:
            beginPaint(window);
            endPaint(window);
            return 0;
        case WMSG_TIMER:
            if (behaviour().invalidateOnTimer) invalidateWindow(window);
            if (behaviour().slowTimerMs > 0) {
                int ms = behaviour().slowTimerMs;
                // Cleared before the sleep, so just one tick is slow.
                behaviour().slowTimerMs = 0;
                sleepMilliseconds(ms);
            }
            return 0;
        default:
            return defaultWindowProc(window, message, wParam, lParam);
    }
}

inline size_t countOf(uint32_t message) {
    size_t n = 0;
    for (const Received& r : received()) n += r.message == message ? 1 : 0;
    return n;
}

// Pumps until the condition holds or about two seconds have gone by.
inline bool pumpUntil(const std::function<bool()>& condition, int64_t limitMs = 2000) {
    int64_t end = nowMs() + limitMs;
    while (!condition()) {
        // The condition is tested before the deadline, so one that already holds succeeds without
        // pumping.
        if (nowMs() > end) return false;
        pumpMessages(5);
    }
    return true;
}

inline void pumpFor(int64_t ms) {
    int64_t end = nowMs() + ms;
    while (nowMs() < end) pumpMessages(2);
}

constexpr const char* TEST_CLASS = "PlatformTestWindow";
constexpr int TEST_WIDTH = 64;
constexpr int TEST_HEIGHT = 48;

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            registerWindowClass(moduleInstance(), TEST_CLASS, testWindowProc, 0);
            registered = true;
        }
        behaviour() = Behaviour{};
        // Emptied before the window is created, so messages sent during creation stay in the log
        // for the test.
        received().clear();
        window =
            createWindow(moduleInstance(), TEST_CLASS, "platform test", TEST_WIDTH, TEST_HEIGHT);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override {
        // Dropped before closing: the callback may refer to locals of the test body, which are
        // gone by now.
        behaviour() = Behaviour{};
        if (testWindowAlive()) defaultWindowProc(window, WMSG_CLOSE, 0, 0);
        received().clear();
    }

    std::vector<Received> messagesOf(uint32_t message) const {
        std::vector<Received> out;
        for (const Received& r : received()) {
            if (r.message == message) out.push_back(r);
        }
        return out;
    }

    WindowHandle window = nullptr;
};

}  // namespace platformtest
