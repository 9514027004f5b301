#include "platform/Worker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t TEN_MINUTES_US = 600 * 1000 * 1000;

struct Log {
    std::vector<int> ran;
    int next = 0;
};

void note(void* context) {
    Log& log = *static_cast<Log*>(context);
    log.ran.push_back(log.next++);
}

// Jobs run one after the other, each done when wait returns; one whose time has not come runs
// when it is waited for (a worker that slept until its time would hold the case for ten
// minutes), and so does one left to the worker's end.
TEST(Worker, EachJobHasRunWhenWaitedFor) {
    struct Case {
        const char* what;
        int32_t delayUs;
    };
    const Case cases[] = {{"at once", 0}, {"soon", 2000}, {"in ten minutes", TEN_MINUTES_US}};
    for (const Case& c : cases) {
        Log log;
        {
            Worker worker;
            worker.wait();  // none handed over yet
            for (int i = 0; i < 3; ++i) {
                worker.start(&note, &log, c.delayUs);
                worker.wait();
                ASSERT_EQ(log.ran.size(), static_cast<size_t>(i + 1)) << c.what;
            }
            // Handed over one after the other without a wait: start waits for the one before.
            worker.start(&note, &log, c.delayUs);
            worker.start(&note, &log, c.delayUs);
        }
        EXPECT_EQ(log.ran, (std::vector<int>{0, 1, 2, 3, 4})) << c.what;
    }
}

}  // namespace
