/*
 * Puts a test window through creation, painting, closing, timers and invalidation, and checks
 * which messages reach its procedure. Each test acts on the fixture's window, lets messages
 * through with pumpFor or pumpUntil, then reads the record behind received, countOf and
 * messagesOf. The switches in behaviour() change how a timer message is handled, so they are set
 * before the timer starts.
 */
#include <gtest/gtest.h>

#include "TestWindow.h"
#include "platform/Window.h"

namespace {

using namespace platformtest;

class MessageQueue : public WindowFixture {};

TEST_F(MessageQueue, CreateReachesTheProcedureBeforeCreateReturns) {
    // Nothing is pumped first, so the record can only hold what came during creation. The assert
    // also keeps front() off an empty record.
    ASSERT_FALSE(received().empty());
    EXPECT_EQ(received().front().message, WMSG_CREATE);
    EXPECT_TRUE(testWindowAlive());
}

TEST_F(MessageQueue, WindowSurfaceHasTheClientSizeAndStartsWhite) {
    Surface& surface = beginPaint(window);
    EXPECT_EQ(surface.width, TEST_WIDTH);
    EXPECT_EQ(surface.height, TEST_HEIGHT);
    EXPECT_EQ(pixelAt(surface, 0, 0), rgb(255, 255, 255));
    EXPECT_EQ(pixelAt(surface, TEST_WIDTH - 1, TEST_HEIGHT - 1), rgb(255, 255, 255));
    surface.pixels[0] = rgb(1, 2, 3);
    endPaint(window);
    // The same picture outside a paint.
    EXPECT_EQ(pixelAt(acquireWindowSurface(window), 0, 0), rgb(1, 2, 3));
    releaseWindowSurface(window);
}

TEST_F(MessageQueue, CloseDestroysTheWindow) {
    // The call is direct and nothing is pumped before the checks, so the destroy message must
    // arrive before it returns.
    defaultWindowProc(window, WMSG_CLOSE, 0, 0);
    EXPECT_EQ(countOf(WMSG_DESTROY), 1u);
    EXPECT_FALSE(testWindowAlive());
    // A destroyed window gets nothing more and paints nowhere.
    received().clear();
    invalidateWindow(window);
    setTimer(window, 1, 10);
    // Six periods of the 10 ms timer, long enough for a surviving timer to show itself.
    pumpFor(60);
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(beginPaint(window).empty());
    endPaint(window);
}

TEST_F(MessageQueue, OtherMessagesReturnZeroFromTheDefault) {
    EXPECT_EQ(defaultWindowProc(window, WMSG_PAINT, 0, 0), 0);
    EXPECT_EQ(defaultWindowProc(window, WMSG_USER + 5, 1, 2), 0);
    EXPECT_TRUE(testWindowAlive());
}

TEST_F(MessageQueue, TimerTicksWithItsId) {
    setTimer(window, 7, 20);
    ASSERT_TRUE(pumpUntil([] { return countOf(WMSG_TIMER) >= 3; }));
    for (const Received& tick : messagesOf(WMSG_TIMER)) {
        EXPECT_EQ(tick.wParam, 7u);
    }
}

// A handler slower than the period gets one tick afterwards, not one for every period missed.
TEST_F(MessageQueue, SlowTickIsNotMadeUpFor) {
    const int period = 50;
    behaviour().slowTimerMs = 6 * period;
    setTimer(window, 3, period);
    ASSERT_TRUE(pumpUntil([] { return countOf(WMSG_TIMER) >= 1; }));
    int64_t slowEnd = nowMs();  // the first tick's handler has just returned
    ASSERT_TRUE(pumpUntil([] { return countOf(WMSG_TIMER) >= 2; }));
    pumpFor(period / 2);
    size_t soon = 0;
    for (const Received& tick : messagesOf(WMSG_TIMER)) {
        // The 300 ms handler outlasts several 50 ms periods. Made-up ticks would crowd into the
        // one period after slowEnd, while ticks stamped earlier are left out.
        soon += tick.atMs >= slowEnd && tick.atMs < slowEnd + period ? 1 : 0;
    }
    EXPECT_LE(soon, 1u);
    // And the timer keeps going.
    ASSERT_TRUE(pumpUntil([] { return countOf(WMSG_TIMER) >= 4; }));
}

TEST_F(MessageQueue, InvalidationsBeforeAPaintGiveOnePaint) {
    invalidateWindow(window);
    invalidateWindow(window);
    invalidateWindow(window);
    ASSERT_TRUE(pumpUntil([] { return countOf(WMSG_PAINT) >= 1; }));
    pumpFor(50);
    EXPECT_EQ(countOf(WMSG_PAINT), 1u);
}

TEST_F(MessageQueue, EachTickThatInvalidatesIsFollowedByItsPaint) {
    behaviour().invalidateOnTimer = true;
    setTimer(window, 1, 10);
    ASSERT_TRUE(pumpUntil([] { return countOf(WMSG_PAINT) >= 5; }));
    // Paints come only after ticks, one per tick at most.
    int ticks = 0, paints = 0;
    // The order of the record matters: tick, paint, tick, paint passes, but a paint before the
    // first tick gives 1 against 0 and fails.
    for (const Received& r : received()) {
        if (r.message == WMSG_TIMER) ++ticks;
        if (r.message == WMSG_PAINT) {
            ++paints;
            EXPECT_LE(paints, ticks);
        }
    }
}

}  // namespace
