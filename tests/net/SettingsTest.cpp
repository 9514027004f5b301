// The guest's settings file, read with the system profile functions' rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "NetTestPeer.h"

using namespace nettest;

namespace {

// What one settings file must yield: the address and port the reader returns, and the single text
// joined from them. The port is kept as text, so a row can expect abc or 65543, which no port
// number could hold.
struct SettingsCase {
    const char* name;
    const char* content;  // nullptr: no file at all
    const char* address;
    const char* port;      // as written: the join refuses one that is no port
    const char* joinText;  // what the network menu's field shows
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing row would be shown as raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

const SettingsCase SETTINGS_CASES[] = {
    {"MissingFile", nullptr, "127.0.0.1", "9999", "127.0.0.1:9999"},
    {"EmptyFile", "", "127.0.0.1", "9999", "127.0.0.1:9999"},
    {"OtherSection", "[Client]\nIP=10.0.0.9\nPort=1234\n", "127.0.0.1", "9999", "127.0.0.1:9999"},
    {"Typical", "[Server]\nIP=192.168.0.7\nPort=7777\n", "192.168.0.7", "7777", "192.168.0.7:7777"},
    {"AddressWithItsPort", "[Server]\nIP=192.168.100.200:81\n", "192.168.100.200:81", "9999",
     "192.168.100.200:81"},
    {"HostName", "[Server]\nIP=kitchen-pc.home.arpa\nPort=7777\n", "kitchen-pc.home.arpa", "7777",
     "kitchen-pc.home.arpa:7777"},
    {"PortKeptAsWritten", "[Server]\nPort=65543\n", "127.0.0.1", "65543", "127.0.0.1:65543"},
    {"PortThatIsNoNumber", "[Server]\nPort=abc\n", "127.0.0.1", "abc", "127.0.0.1:abc"},
    {"NamesWithoutCase", "[sErVeR]\nip=10.1.2.3\nPORT=1234\n", "10.1.2.3", "1234", "10.1.2.3:1234"},
    {"ValuesTrimmed", "[Server]\n  IP =   127.0.0.2   \nPort =  4321  \n", "127.0.0.2", "4321",
     "127.0.0.2:4321"},
    {"WindowsLineEnds", "[Server]\r\nIP=127.0.0.3\r\nPort=8080\r\n", "127.0.0.3", "8080",
     "127.0.0.3:8080"},
};

class Settings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, Read) {
    const SettingsCase& c = GetParam();
    // The helper supplies the path, so a file is written even for a null row and then removed.
    // Null is swapped for an empty text because a std::string must not be built from it.
    std::string file = writeSettingsFile(c.content ? c.content : "");
    if (c.content == nullptr) {
        std::filesystem::remove(file);
    }
    const GuestSettings settings = readGuestSettings(file.c_str());
    EXPECT_EQ(settings.address, c.address);
    EXPECT_EQ(settings.port, c.port);
    EXPECT_EQ(settingsJoinText(file.c_str()), c.joinText);
}

// Row names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(File, Settings, ::testing::ValuesIn(SETTINGS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct SaveCase {
    const char* name;
    const char* before;  // nullptr: no file at all
    const char* after;
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

// A key that exists is rewritten on its own line, and a missing one goes after the last filled
// line of the first matching section. In CommentedKeyKept the commented IP does not count as a
// key, so Port changes in place and the new IP line lands below it.
const SaveCase SAVE_CASES[] = {
    {"MissingFile", nullptr, "[Server]\nIP=10.0.0.2\nPort=8000\n"},
    {"KeysWithoutCase", "[sErVeR]\n ip = 1.1.1.1\nPORT=7777\nName=me\n",
     "[sErVeR]\nIP=10.0.0.2\nPort=8000\nName=me\n"},
    {"MissingKeysAfterTheSectionsLast", "; mine\n[Server]\nName=me\n\n[Window]\nScale=2\n",
     "; mine\n[Server]\nName=me\nIP=10.0.0.2\nPort=8000\n\n[Window]\nScale=2\n"},
    {"OnlyTheFirstOfTwoSections", "[Server]\nIP=1.1.1.1\n[Window]\nScale=2\n[server]\nPort=1\n",
     "[Server]\nIP=10.0.0.2\nPort=8000\n[Window]\nScale=2\n[server]\nPort=1\n"},
    {"CommentedKeyKept", "[Server]\n;IP=1.1.1.1\nPort=7777\n",
     "[Server]\n;IP=1.1.1.1\nPort=8000\nIP=10.0.0.2\n"},
    {"SectionAddedWithWindowsLineEnds", "[Window]\r\nScale=2\r\n",
     "[Window]\r\nScale=2\r\n[Server]\r\nIP=10.0.0.2\r\nPort=8000\r\n"},
};

class JoinSettingsSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(JoinSettingsSave, WritesWhatTheReaderFinds) {
    const SaveCase& c = GetParam();
    const std::string file = writeSettingsFile(c.before ? c.before : "");
    if (c.before == nullptr) {
        std::filesystem::remove(file);
    }
    ASSERT_EQ(saveJoinSettings(file, "10.0.0.2", 8000), SaveOutcome::Saved);
    // Binary mode matters on Windows, where text mode would turn each CR LF pair into LF and hide
    // a wrong line end.
    std::ifstream in(file, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, c.after);
    // Reading back ties the writer to the reader's choice of section: with two Server sections,
    // the old Port=1 in the second must not win over 8000.
    const GuestSettings settings = readGuestSettings(file.c_str());
    EXPECT_EQ(settings.address, "10.0.0.2");
    EXPECT_EQ(settings.port, "8000");
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "Config.ini") << "nothing is left beside the file";
    }
}

INSTANTIATE_TEST_SUITE_P(File, JoinSettingsSave, ::testing::ValuesIn(SAVE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

class SettingsLine : public ::testing::Test {
protected:
    void SetUp() override { resetNetState(); }
    void TearDown() override {
        // netGuest is shared by the tests, so its sockets are closed and its path is put back; a
        // later test would otherwise read this test's file.
        closeNetSides();
        netGuest.settingsFile = SETTINGS_FILE;
    }
};

// A port above 65535 is refused as it was written, never cut to its low 16 bits.
TEST_F(SettingsLine, PortAbove65535IsRefusedAsWritten) {
    // 65543 is 65536 + 7, so a cut to 16 bits would quietly try port 7.
    netGuest.settingsFile = writeSettingsFile("[Server]\nIP=127.0.0.1\nPort=65543\n");
    // The socket is created before the capture starts, because create prints its option lines and
    // they would spoil the exact comparison below.
    netGuest.connection.create();
    ::testing::internal::CaptureStdout();
    netGuest.connectFromSettings();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "IP:127.0.0.1 Port:65543\n");
    EXPECT_EQ(netGuest.joinStatus, "Not a port: 65543");
    // connectTo stores the port before it connects, so a port still at 0 shows that the refusal
    // came earlier.
    EXPECT_EQ(netGuest.connection.port, 0);
}

TEST_F(SettingsLine, MissingFileTriesTheLoopbackDefault) {
    std::string file = writeSettingsFile("");
    std::filesystem::remove(file);
    netGuest.settingsFile = file;
    netGuest.connection.create();
    ::testing::internal::CaptureStdout();
    // Whether something listens on 9999 does not matter: the checks cover the printed line and the
    // fields set before connecting.
    netGuest.connectFromSettings();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "IP:127.0.0.1 Port:9999\n");
    EXPECT_STREQ(netGuest.connection.addressText, "127.0.0.1");
    EXPECT_EQ(netGuest.connection.port, 9999);
}

}  // namespace
