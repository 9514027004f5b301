/*
 * Checks the ini reader and writer by putting small texts into one scratch file and comparing what
 * comes back. The read tests fill the file through write() and then call readProfileString or
 * readProfileInt with a default that the result can be told from. The write tests create the file
 * with plain stdio, call writeProfileString, compare the whole file byte for byte and read the
 * value back. The tests share the one path, so two runs at the same time in the same folder would
 * spoil each other's file.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "ScratchProfile.h"
#include "platform/Profile.h"

namespace {

// Relative to the working directory. The tests that use it write or remove it first, so none
// depends on what an earlier one left behind.
constexpr const char* PROFILE_FILE = "./platform_test_profile.ini";

class ProfileFile : public ScratchProfile {
protected:
    ProfileFile() : ScratchProfile(PROFILE_FILE) {}
};

struct StringCase {
    const char* name;
    const char* contents;
    const char* section;
    const char* key;
    // Length limit of the result, with no place taken by a terminator: 15 lets 15 characters
    // through.
    int maxChars;
    const char* result;
};

const StringCase STRING_CASES[] = {
    {"plain", "[Server]\nIP=10.1.2.3\n", "Server", "IP", 15, "10.1.2.3"},
    {"names without case", "[sERVER]\nip=10.1.2.3\n", "Server", "IP", 15, "10.1.2.3"},
    {"blanks around name and value", "[Server]\n  IP  =   10.1.2.3  \t\n", "Server", "IP", 15,
     "10.1.2.3"},
    {"line ends of Windows", "[Server]\r\nIP=10.1.2.3\r\nPort=7777\r\n", "Server", "IP", 15,
     "10.1.2.3"},
    {"cut at max", "[Server]\nIP=123.123.123.123.9\n", "Server", "IP", 15, "123.123.123.123"},
    {"first key wins", "[Server]\nIP=1.1.1.1\nIP=2.2.2.2\n", "Server", "IP", 15, "1.1.1.1"},
    {"key of another section", "[Other]\nIP=1.1.1.1\n[Server]\nIP=2.2.2.2\n", "Server", "IP", 15,
     "2.2.2.2"},
    {"comment line", "[Server]\n;IP=1.1.1.1\nIP=2.2.2.2\n", "Server", "IP", 15, "2.2.2.2"},
    {"missing key", "[Server]\nPort=7777\n", "Server", "IP", 15, "127.0.0.1"},
    {"missing section", "[Client]\nIP=1.1.1.1\n", "Server", "IP", 15, "127.0.0.1"},
    {"key before any section", "IP=1.1.1.1\n[Server]\n", "Server", "IP", 15, "127.0.0.1"},
    {"empty value", "[Server]\nIP=\n", "Server", "IP", 15, ""},
    {"quotes removed", "[Server]\nIP=\"10.0.0.1\"\n", "Server", "IP", 15, "10.0.0.1"},
    {"value with equals sign", "[Server]\nIP=a=b\n", "Server", "IP", 15, "a=b"},
    {"last line without end", "[Server]\nIP=10.9.8.7", "Server", "IP", 15, "10.9.8.7"},
    {"Hangul value", "[Server]\nName=대기실\n", "Server", "Name", 15, "대기실"},
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one of ProfileFile.
class ProfileStrings : public ProfileFile, public ::testing::WithParamInterface<StringCase> {};

TEST_P(ProfileStrings, FollowTheSystemRules) {
    const StringCase& c = GetParam();
    write(c.contents);
    EXPECT_EQ(readProfileString(c.section, c.key, "127.0.0.1", c.maxChars, PROFILE_FILE), c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileStrings, ::testing::ValuesIn(STRING_CASES),
                         [](const ::testing::TestParamInfo<StringCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, and they must be unique. Spaces are the one thing replaced
                             // here, so a new row's name must hold no other punctuation.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == ' ') c = '_';
                             }
                             return name;
                         });

struct IntCase {
    const char* name;
    const char* contents;
    int result;
};

// The default is 9999, so "no digits" shows that a key with unreadable text gives 0 and not the
// default. 65543 is 65536 + 7 and would come back as 7 if the value were cut to 16 bits.
const IntCase INT_CASES[] = {
    {"plain", "[Server]\nPort=7777\n", 7777},
    {"trailing text", "[Server]\nPort=7777abc\n", 7777},
    {"no digits", "[Server]\nPort=abc\n", 0},
    {"negative", "[Server]\nPort=-5\n", -5},
    {"plus sign", "[Server]\nPort=+42\n", 42},
    {"above 16 bits", "[Server]\nPort=65543\n", 65543},
    {"blanks", "[Server]\n  port =  8080  \n", 8080},
    {"missing key", "[Server]\nIP=1.2.3.4\n", 9999},
    {"missing section", "[Client]\nPort=7777\n", 9999},
};

class ProfileInts : public ProfileFile, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ProfileInts, ParseLikeTheSystem) {
    const IntCase& c = GetParam();
    write(c.contents);
    EXPECT_EQ(readProfileInt("Server", "Port", 9999, PROFILE_FILE), c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileInts, ::testing::ValuesIn(INT_CASES),
                         [](const ::testing::TestParamInfo<IntCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == ' ') c = '_';
                             }
                             return name;
                         });

TEST_F(ProfileFile, MissingFileGivesDefaults) {
    std::remove(PROFILE_FILE);
    EXPECT_EQ(readProfileString("Server", "IP", "127.0.0.1", 15, PROFILE_FILE), "127.0.0.1");
    EXPECT_EQ(readProfileInt("Server", "Port", 9999, PROFILE_FILE), 9999);
}

// The default goes through the same trimming and cutting as a value from the file: 18 characters
// come back as 15. A null default reads as an empty string.
TEST_F(ProfileFile, DefaultIsCutAndLosesTrailingBlanks) {
    std::remove(PROFILE_FILE);
    EXPECT_EQ(readProfileString("Server", "IP", "abc  ", 15, PROFILE_FILE), "abc");
    EXPECT_EQ(readProfileString("Server", "IP", "0123456789abcdefgh", 15, PROFILE_FILE),
              "0123456789abcde");
    EXPECT_EQ(readProfileString("Server", "IP", nullptr, 15, PROFILE_FILE), "");
}

}  // namespace

namespace {

struct WriteCase {
    const char* name;
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

const WriteCase WRITE_CASES[] = {
    {"no file", nullptr, "Sound", "Volume", "80", "[Sound]\nVolume=80\n"},
    {"new section at the end", "[Server]\nIP=1.2.3.4\n", "Sound", "Muted", "1",
     "[Server]\nIP=1.2.3.4\n[Sound]\nMuted=1\n"},
    {"key replaced, names without case", "[server]\n ip = 1.2.3.4 \nPort=7777\n", "Server", "IP",
     "10.0.0.2", "[server]\nIP=10.0.0.2\nPort=7777\n"},
    {"new key after the section's last", "[Sound]\nVolume=50\n\n[Server]\nPort=1\n", "Sound",
     "Muted", "0", "[Sound]\nVolume=50\nMuted=0\n\n[Server]\nPort=1\n"},
    {"Windows line ends kept", "[Sound]\r\nVolume=50\r\n", "Sound", "Volume", "60",
     "[Sound]\r\nVolume=60\r\n"},
    {"comments and other lines kept", "; mine\n[Sound]\n; loud\nVolume=50\nOther\n", "Sound",
     "Volume", "40", "; mine\n[Sound]\n; loud\nVolume=40\nOther\n"},
    {"only the first section of the name", "[Sound]\nA=1\n[Sound]\nVolume=9\n", "Sound", "Volume",
     "7", "[Sound]\nA=1\nVolume=7\n[Sound]\nVolume=9\n"},
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {
protected:
    // Runs after a failed ASSERT too, so the file does not stay behind.
    void TearDown() override { std::remove(PROFILE_FILE); }
};

TEST_P(ProfileWrite, KeepsTheRestOfTheFile) {
    const WriteCase& c = GetParam();
    std::remove(PROFILE_FILE);
    if (c.before != nullptr) {
        // Binary mode keeps the line ends as the table gives them. Text mode on Windows would turn
        // \n into \r\n and blur the case about line ends.
        std::FILE* f = std::fopen(PROFILE_FILE, "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(c.before, f);
        std::fclose(f);
    }
    ASSERT_TRUE(writeProfileString(c.section, c.key, c.value, PROFILE_FILE));
    std::FILE* f = std::fopen(PROFILE_FILE, "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    char block[256];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, got);
    std::fclose(f);
    EXPECT_EQ(text, c.after);
    // Reader and writer must agree on which section and key is meant. The values are at most 8
    // characters long, so the limit of 15 does not cut them.
    EXPECT_EQ(readProfileString(c.section, c.key, "", 15, PROFILE_FILE), c.value);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileWrite, ::testing::ValuesIn(WRITE_CASES),
                         [](const auto& info) {
                             // These names hold commas and an apostrophe, so whatever is not a
                             // letter or digit becomes an underscore. The cast matters because
                             // isalnum is undefined for negative char values.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The writer makes no folders on the way to the file; it reports failure instead.
TEST(ProfileWriteFails, WhenTheFolderIsMissing) {
    EXPECT_FALSE(writeProfileString("Sound", "Volume", "1", "./no-such-folder/x/Config.ini"));
}

}  // namespace
