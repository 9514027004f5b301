// The settings file reader of the sdl backend at the corners of the rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScratchProfile.h"
#include "../screens/TempWorkDir.h"
#include "platform/Profile.h"

namespace {

constexpr const char* PROFILE_FILE = "./backend_sdl_test_profile.ini";

class ProfileFile : public ScratchProfile {
protected:
    ProfileFile() : ScratchProfile(PROFILE_FILE) {}
};

// What the system functions do at the corners, as this backend reproduces them.
TEST_F(ProfileFile, CornersOfTheRules) {
    write("\xEF\xBB\xBF[Server]\nIP=1.1.1.1\nPort=\n[Server]\nIP=2.2.2.2\nPort=12\n");
    EXPECT_EQ(readProfileString("Server", "IP", "x", 15, PROFILE_FILE), "1.1.1.1");  // after a BOM
    EXPECT_EQ(readProfileInt("Server", "Port", 9999, PROFILE_FILE), 9999);  // empty is missing
    write("[Server]\nPort=4294967297\nName=대기실\n");
    EXPECT_EQ(readProfileInt("Server", "Port", 9999, PROFILE_FILE), 1);         // wraps at 32 bits
    EXPECT_EQ(readProfileString("Server", "Name", "", 4, PROFILE_FILE), "대");  // whole characters
}

// The file is written by replacing it, which must not turn a link into a file of its own nor
// take away the reading rights someone gave the file.
TEST(ProfileReplace, KeepsTheLinkAndTheFilesMode) {
    TempWorkDir folder;
    std::ofstream("real.ini", std::ios::binary) << "[Sound]\nVolume=50\n";
    ASSERT_EQ(chmod("real.ini", 0640), 0);
    std::filesystem::create_symlink("real.ini", "Config.ini");
    ASSERT_TRUE(writeProfileString("Sound", "Volume", "60", "Config.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink("Config.ini"));
    std::ifstream in("real.ini", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "[Sound]\nVolume=60\n");
    struct stat after {};
    ASSERT_EQ(stat("real.ini", &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

}  // namespace
