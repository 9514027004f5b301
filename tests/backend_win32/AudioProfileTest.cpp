/*
 * Checks profile reads and effect devices against real files in a temporary working directory,
 * where the relative names given to the platform calls have to be found. Hangul names are created
 * through u8path and then passed as plain UTF-8 strings, so both sides must agree on the encoding.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../screens/TempWorkDir.h"
#include "platform/Audio.h"
#include "platform/Profile.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
    // Binary mode keeps the \r\n endings as written; text mode on Windows would turn them into
    // \r\r\n.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(Win32Profile, ARelativeFileIsTheWorkingDirectorysNotTheWindowsFolders) {
    TempWorkDir work;
    writeFile(work.path / "Config.ini", "[Server]\r\nIP = 10.0.0.7 \r\nPort=7777\r\n");
    EXPECT_EQ(readProfileString("server", "ip", "127.0.0.1", 15, "./Config.ini"), "10.0.0.7");
    EXPECT_EQ(readProfileInt("SERVER", "PORT", 9999, "./Config.ini"), 7777);
    EXPECT_EQ(readProfileInt("Server", "Port", 9999, "Config.ini"), 7777);
    EXPECT_EQ(readProfileString("Server", "IP", "127.0.0.1", 15, "./Missing.ini"), "127.0.0.1");
}

TEST(Win32Profile, HangulFileNamesAndTheCharacterLimit) {
    TempWorkDir work;
    writeFile(work.path / fs::u8path("설정.ini"),
              "[Server]\r\nIP=123.123.123.123.99999\r\nPort=65543\r\n");
    // The stored value has 21 characters, and the limit of 15 cuts it after the fourth 123.
    EXPECT_EQ(readProfileString("Server", "IP", "", 15, "./설정.ini"), "123.123.123.123");
    // 65543 does not fit in 16 bits; a cut to that width would give 7.
    EXPECT_EQ(readProfileInt("Server", "Port", 9999, "./설정.ini"), 65543);
}

TEST(Win32Audio, EffectDevicesOpenForHangulNamesAndTwiceForOneFile) {
    // Resolved before TempWorkDir is made, because the sample lies under the folder the tests
    // start in.
    const fs::path effect = fs::current_path() / "Sound/GameSound/01_Effect.wav";
    ASSERT_TRUE(fs::exists(effect));
    TempWorkDir work;
    fs::copy_file(effect, work.path / fs::u8path("효과음.wav"));
    fs::copy_file(effect, work.path / "plain.wav");
    uint32_t hangul = openEffectDevice("./효과음.wav");
    uint32_t first = openEffectDevice("./plain.wav");
    uint32_t second = openEffectDevice("./plain.wav");
    EXPECT_NE(hangul, 0u);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(openEffectDevice("./missing.wav"), 0u);
    playEffectFromStart(first);
    playEffectFromStart(first);
    for (uint32_t device : {hangul, first, second}) closeEffectDevice(device);
    // A closed device plays nothing and breaks nothing.
    playEffectFromStart(first);
}

}  // namespace
