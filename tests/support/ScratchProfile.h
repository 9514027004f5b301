// A settings file written by a test into the run folder and removed after it. Each group names
// its own file: groups run side by side in the same folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

class ScratchProfile : public ::testing::Test {
protected:
    explicit ScratchProfile(const char* file) : path(file) {}
    void write(const std::string& contents) {
        std::FILE* f = std::fopen(path, "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
    }
    void TearDown() override { std::remove(path); }

private:
    const char* path;
};
