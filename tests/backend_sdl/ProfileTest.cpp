// The settings file reader of the sdl backend at the corners of the rules.
#include <gtest/gtest.h>

#include <string>

#include "ScratchProfile.h"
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

}  // namespace
