#include <gtest/gtest.h>

#include "shell/Globals.h"

// For the groups that drive the program's window: it opens before the first test runs (not
// while the globals are constructed, so listing the tests needs no display).
extern const bool OPEN_WINDOW_AT_START = false;

namespace {

class MainWindowEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        mainWindow.open();
        ASSERT_NE(mainWindow.window, nullptr) << "the main window did not open";
        // The tests start where a player is once the intro has played: everything read.
        finishStartupLoads();
    }
};

[[maybe_unused]] ::testing::Environment* const mainWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new MainWindowEnvironment);

}  // namespace
