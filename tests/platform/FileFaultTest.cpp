#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Surface.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t CAP = 4096;
constexpr const char* SETTINGS = "[Server]\nIP=10.1.2.3\n";

// A folder of the test's own, gone at its end.
class FileFaults : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        folder = fs::temp_directory_path() /
                 ("talvrin-faults-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string file(const char* name) const { return (folder / name).u8string(); }
    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(fs::u8path(path), std::ios::binary) << bytes;
    }

    fs::path folder;
};

// Every fault the player's machine can put where a file belongs, and what the reader makes of it.
struct ReadFault {
    const char* name;
    std::function<void(const std::string& path)> make;
    FileRead result;
    const char* reason;  // part of `why`; empty: not looked at
};

const ReadFault READ_FAULTS[] = {
    {"missing", [](const std::string&) {}, FileRead::Missing, ""},
    {"folder", [](const std::string& p) { fs::create_directories(fs::u8path(p)); },
     FileRead::Refused, "a folder is in its place"},
    {"huge",
     [](const std::string& p) {
         std::ofstream(fs::u8path(p)) << "x";
         fs::resize_file(fs::u8path(p), CAP + 1);  // sparse: costs no disk
     },
     FileRead::Refused, "larger than 4096 bytes"},
    {"at the cap",
     [](const std::string& p) { std::ofstream(fs::u8path(p)) << std::string(CAP, 'x'); },
     FileRead::Read, ""},
    {"empty", [](const std::string& p) { std::ofstream(fs::u8path(p)).flush(); }, FileRead::Read,
     ""},
};

class ReadFaults : public FileFaults, public ::testing::WithParamInterface<ReadFault> {};

TEST_P(ReadFaults, GiveTheMissingOutcomeWithAReasonAndNeverThrow) {
    const ReadFault& fault = GetParam();
    const std::string path = file("Config.ini");
    fault.make(path);
    std::string bytes = "left over", why;
    EXPECT_EQ(readWholeFile(path, CAP, bytes, why), fault.result) << why;
    EXPECT_NE(why.find(fault.reason), std::string::npos) << why;
    if (fault.result != FileRead::Read) {
        EXPECT_TRUE(bytes.empty());
        EXPECT_NE(why, "");
    }
    EXPECT_EQ(checkFile(path, CAP, why), fault.result) << why;

    // The kinds that read such a file: a picture draws nothing, settings give their defaults.
    EXPECT_TRUE(loadPicture(path.c_str()).empty());
    if (fault.result != FileRead::Read) {
        EXPECT_EQ(readProfileString("Server", "IP", "127.0.0.1", 15, path.c_str()), "127.0.0.1");
        EXPECT_EQ(readProfileInt("Server", "Port", 9999, path.c_str()), 9999);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ReadFaults, ::testing::ValuesIn(READ_FAULTS), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST_F(FileFaults, AFileThatChangesWhileReadIsRefusedOrReadWhole) {
    const std::string path = file("TileMap2.txt");
    const std::string text(3000, '7');
    struct Change {
        const char* name;
        std::function<void()> change;
    };
    const Change changes[] = {
        {"cut short",
         [&] {
             std::error_code e;
             fs::resize_file(fs::u8path(path), 100, e);
         }},
        {"grown", [&] { std::ofstream(fs::u8path(path), std::ios::app) << "more"; }},
        {"removed",
         [&] {
             std::error_code e;
             fs::remove(fs::u8path(path), e);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        write(path, text);
        std::string bytes, why;
        const FileRead result = readWholeFile(path, CAP, bytes, why, c.change);
        // Windows keeps others from changing a file that is being read; elsewhere a change is
        // noticed, and a file removed meanwhile is still read whole. Never half a file.
        if (result == FileRead::Read) {
            EXPECT_EQ(bytes, text);
        } else {
            EXPECT_EQ(result, FileRead::Refused);
            EXPECT_EQ(why, "it changed while it was read");
            EXPECT_TRUE(bytes.empty());
        }
        if (windowsFileRules()) {
            EXPECT_EQ(result, FileRead::Read);
        }
    }
}

TEST_F(FileFaults, AWriteThatCannotBeDoneSaysWhyAndLosesNothing) {
    // A folder where the file belongs: it stays, with what it holds.
    const std::string blocked = file("TileMap2.best");
    fs::create_directories(fs::u8path(blocked));
    write(blocked + "/kept", "mine");
    std::string why;
    EXPECT_FALSE(replaceFile(blocked, "new", &why));
    EXPECT_EQ(why, "a folder is in its place");
    EXPECT_TRUE(fs::is_directory(fs::u8path(blocked)));
    EXPECT_TRUE(fs::exists(fs::u8path(blocked + "/kept")));

    // No folder to write in.
    why.clear();
    EXPECT_FALSE(replaceFile(file("gone/Config.ini"), "new", &why));
    EXPECT_NE(why, "");

    // Settings: the same, through the profile writer, which keeps the other lines or nothing.
    why.clear();
    EXPECT_EQ(writeProfileStrings("Server", {{"IP", "1.2.3.4"}}, blocked.c_str(), &why),
              ProfileWriteResult::Failed);
    EXPECT_EQ(why, "a folder is in its place");

    // No temporary file is left behind by any of them.
    int left = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        left += entry.path().filename().u8string().find(".new-") != std::string::npos;
    }
    EXPECT_EQ(left, 0);
}

TEST_F(FileFaults, AReadOnlySettingsFileIsLeftAsItIs) {
    const std::string path = file("Config.ini");
    write(path, SETTINGS);
    fs::permissions(fs::u8path(path),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_TRUE(isReadOnlyFile(path));
    std::string why;
    EXPECT_EQ(writeProfileStrings("Server", {{"IP", "1.2.3.4"}}, path.c_str(), &why),
              ProfileWriteResult::ReadOnly);
    EXPECT_NE(why.find("read-only"), std::string::npos) << why;
    EXPECT_EQ(readProfileString("Server", "IP", "", 15, path.c_str()), "10.1.2.3");
    fs::permissions(fs::u8path(path), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(isReadOnlyFile(path));
}

TEST_F(FileFaults, SettingsThatCannotBeWrittenAreSaidOnceARun) {
    const std::string path = file("Config.ini");
    write(path, SETTINGS);
    fs::permissions(fs::u8path(path),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::string notice, why;
    EXPECT_FALSE(writeSettings(path, "Sound", {{"Volume", "40"}}, notice, &why));
    EXPECT_EQ(notice, "Settings are not kept: " + path + " is read-only");
    EXPECT_EQ(why, path + " is read-only");
    EXPECT_FALSE(writeSettings(path, "Sound", {{"Volume", "50"}}, notice, &why));
    EXPECT_EQ(notice, "") << "once a run";
    EXPECT_EQ(readProfileString("Server", "IP", "", 15, path.c_str()), "10.1.2.3");
    EXPECT_EQ(readProfileInt("Sound", "Volume", -1, path.c_str()), -1);
    // Named with '/' as the game names the user's file under APPDATA: the reason shows it with
    // the system's separator, backslashes only on Windows.
    const std::string spelled = folder.u8string() + "/Config.ini";
    EXPECT_FALSE(writeSettings(spelled, "Sound", {{"Volume", "40"}}, notice, &why));
    if (windowsFileRules()) {
        EXPECT_EQ(why.find('/'), std::string::npos) << why;
        EXPECT_NE(why.find("\\Config.ini is read-only"), std::string::npos) << why;
    } else {
        EXPECT_EQ(why, spelled + " is read-only");
    }
    fs::permissions(fs::u8path(path), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(writeSettings(path, "Sound", {{"Volume", "60"}}, notice, &why));
    EXPECT_EQ(notice, "");
    EXPECT_EQ(readProfileInt("Sound", "Volume", -1, path.c_str()), 60);
}

}  // namespace
