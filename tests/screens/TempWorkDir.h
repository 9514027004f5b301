#pragma once
#include <filesystem>
#include <random>
#include <string>

// Runs the code of a scope from a fresh empty folder, as the program run from an empty
// directory would; the previous working directory comes back at the end.
class TempWorkDir {
public:
    TempWorkDir() : previous(std::filesystem::current_path()) {
        std::random_device seed;
        path = std::filesystem::temp_directory_path() /
               ("talvrin-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
    }
    ~TempWorkDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    std::filesystem::path path;

private:
    std::filesystem::path previous;
};
