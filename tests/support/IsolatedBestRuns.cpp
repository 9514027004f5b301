// Linked into every test program: each test keeps its best runs in an empty folder of its own,
// so a race finished by one test never puts a ghost into another, nor a file into the run
// folder; and a solo race's end line does not hold the tests up.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "shell/Globals.h"

namespace {

class IsolatedBestRuns : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        // Test programs run side by side, one case each, and the same address in each of them:
        // a random part keeps their folders apart.
        folder = std::filesystem::temp_directory_path() /
                 ("talvrin-best-runs-" + std::to_string(std::random_device{}()) + "-" +
                  std::to_string(++count));
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        race.ghost.useFolder(folder.u8string());
        race.ghost.endPauseMs = 0;
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        race.ghost.useFolder("");
    }
    std::filesystem::path folder;
    int count = 0;
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new IsolatedBestRuns);
    return true;
}();

}  // namespace
