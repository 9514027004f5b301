// Which folder the game runs from, and where the player's settings and files go, for every way
// of starting it: the choice alone, on a pretend file system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../screens/TempWorkDir.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace {

// A made-up machine that the path choice can question instead of the real one. The cases fill it
// by position in braces, so a field added or moved in the middle shifts the values of every case.
struct PretendSystem {
    bool windows = false;
    const char* working;
    const char* executable;
    // Folders in the two sets are matched as exact text. A question about "/usr/share/talvrin/"
    // would be answered no when the set holds "/usr/share/talvrin", so the choice has to ask
    // without a closing slash.
    std::set<std::string> withAssets;
    std::set<std::string> writable;
    std::map<std::string, std::string> environment;
    // Holds whole file paths, not folders. The default lets cases without a read-only file leave
    // it out.
    std::set<std::string> readOnlyFiles = {};
};

// Turns the pretend machine into the questions chooseGamePaths asks. The lambdas refer to the
// caller's system and hold no copy, so that system must outlive the returned facts; a temporary
// passed here would leave them dangling once the full expression ends.
PathFacts factsOf(const PretendSystem& system) {
    PathFacts facts;
    facts.windows = system.windows;
    facts.workingFolder = system.working;
    facts.executableFolder = system.executable;
    facts.holdsAssets = [&](const std::string& f) { return system.withAssets.count(f) > 0; };
    facts.writable = [&](const std::string& f) { return system.writable.count(f) > 0; };
    facts.readOnlyFile = [&](const std::string& f) { return system.readOnlyFiles.count(f) > 0; };
    // An unset variable answers with an empty string, so the choice cannot tell unset from empty.
    // The test of environmentText at the end of the file expects the same from the real system.
    facts.environment = [&](const char* name) {
        auto it = system.environment.find(name);
        return it == system.environment.end() ? std::string() : it->second;
    };
    return facts;
}

// One way of starting the game and the paths expected from it. Settings that stay with the run
// folder are expected as "./Config.ini", and those that move to the user as a full path. A
// shippedSettings path is expected in exactly the cases where the settings move, and names the
// Config.ini beside the assets.
struct PathCase {
    const char* name;
    PretendSystem system;
    RunKind kind;
    bool found;
    const char* assetFolder;
    const char* settingsFile;
    const char* shippedSettings;
    const char* dataFolder;
    // True only where a read-only Config.ini in a writable run folder sends the settings
    // elsewhere. A run folder that is itself read-only leaves it false, and so does a read-only
    // file when there is no user folder to move to.
    bool settingsReadOnly = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name. Without it a
// failure would show the struct as raw bytes.
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

// PATH_CASES copies these maps while statics are initialised, which runs from top to bottom within
// a file, so both have to stay above the table.
const std::map<std::string, std::string> HOME_ONLY = {{"HOME", "/home/ann"}};
// The data value ends in a slash and the installed case expects "/data/talvrin", so joining with a
// second slash would fail.
const std::map<std::string, std::string> XDG = {
    {"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data/"}};

// The cases fix an order of search: the working folder, then the program's folder, then
// share/talvrin beside the program's folder. For "/usr/bin" the last is the parent "/usr" plus
// "/share/talvrin". An installed game uses the user's folders even where its own could be written,
// as the "/tmp/p" case shows. When nothing holds the assets, the working folder is kept and found
// is false.
const PathCase PATH_CASES[] = {
    {"WorkingFolderWithAssetsWins",
     {false,
      "/src/build/run",
      "/opt/other/bin",
      {"/src/build/run", "/opt/other/bin"},
      {"/src/build/run"},
      HOME_ONLY},
     RunKind::WORKING_FOLDER,
     true,
     "/src/build/run",
     "./Config.ini",
     "",
     "."},
    {"StartedElsewhereUsesTheProgramsFolder",
     {false, "/", "/src/build/run", {"/src/build/run"}, {"/src/build/run"}, HOME_ONLY},
     RunKind::EXECUTABLE_FOLDER,
     true,
     "/src/build/run",
     "./Config.ini",
     "",
     "."},
    {"ReadOnlyRunFolderKeepsSettingsWithTheUser",
     {false, "/", "/media/cd/talvrin", {"/media/cd/talvrin"}, {}, HOME_ONLY},
     RunKind::EXECUTABLE_FOLDER,
     true,
     "/media/cd/talvrin",
     "/home/ann/.config/talvrin/Config.ini",
     "/media/cd/talvrin/Config.ini",
     "/home/ann/.local/share/talvrin"},
    {"InstalledUsesShareAndTheUsersFolders",
     {false, "/home/ann", "/usr/bin", {"/usr/share/talvrin"}, {"/home/ann"}, HOME_ONLY},
     RunKind::INSTALLED,
     true,
     "/usr/share/talvrin",
     "/home/ann/.config/talvrin/Config.ini",
     "/usr/share/talvrin/Config.ini",
     "/home/ann/.local/share/talvrin"},
    {"InstalledInAWritablePrefixStillUsesTheUsersFolders",
     {false, "/", "/tmp/p/bin", {"/tmp/p/share/talvrin"}, {"/tmp/p/share/talvrin"}, XDG},
     RunKind::INSTALLED,
     true,
     "/tmp/p/share/talvrin",
     "/cfg/talvrin/Config.ini",
     "/tmp/p/share/talvrin/Config.ini",
     "/data/talvrin"},
    {"RelativeXdgValuesAreIgnored",
     {false,
      "/",
      "/usr/bin",
      {"/usr/share/talvrin"},
      {},
      {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "data"}}},
     RunKind::INSTALLED,
     true,
     "/usr/share/talvrin",
     "/home/ann/.config/talvrin/Config.ini",
     "/usr/share/talvrin/Config.ini",
     "/home/ann/.local/share/talvrin"},
    {"NoHomeFallsBackToTheRunFolder",
     {false, "/", "/usr/bin", {"/usr/share/talvrin"}, {}, {}},
     RunKind::INSTALLED,
     true,
     "/usr/share/talvrin",
     "./Config.ini",
     "",
     "."},
    {"NothingFoundStaysInTheWorkingFolder",
     {false, "/tmp/empty", "/usr/bin", {}, {"/tmp/empty"}, HOME_ONLY},
     RunKind::WORKING_FOLDER,
     false,
     "/tmp/empty",
     "./Config.ini",
     "",
     "."},
    {"UnknownProgramFolderStaysInTheWorkingFolder",
     {false, "/tmp/empty", "", {"/share/talvrin"}, {"/tmp/empty"}, HOME_ONLY},
     RunKind::WORKING_FOLDER,
     false,
     "/tmp/empty",
     "./Config.ini",
     "",
     "."},
    {"ProgramInTheRootFolder",
     {false, "/tmp", "/", {"/share/talvrin"}, {"/tmp"}, HOME_ONLY},
     RunKind::WORKING_FOLDER,
     false,
     "/tmp",
     "./Config.ini",
     "",
     "."},
    {"WindowsBesideTheExe",
     {true,
      "C:/Users/ann",
      "C:/Games/Talvrin",
      {"C:/Games/Talvrin"},
      {"C:/Games/Talvrin"},
      {{"APPDATA", "C:/Users/ann/AppData/Roaming"}}},
     RunKind::EXECUTABLE_FOLDER,
     true,
     "C:/Games/Talvrin",
     "./Config.ini",
     "",
     "."},
    {"WindowsReadOnlyFolderUsesAppData",
     {true,
      "C:/Users/ann",
      "C:/Program Files/Talvrin",
      {"C:/Program Files/Talvrin"},
      {},
      {{"APPDATA", "C:/Users/ann/AppData/Roaming"}, {"XDG_CONFIG_HOME", "/cfg"}}},
     RunKind::EXECUTABLE_FOLDER,
     true,
     "C:/Program Files/Talvrin",
     "C:/Users/ann/AppData/Roaming/Talvrin/Config.ini",
     "C:/Program Files/Talvrin/Config.ini",
     "C:/Users/ann/AppData/Roaming/Talvrin"},
    // A run folder the player may write whose Config.ini is read-only: the settings go to the
    // user's own file, made from it; the best runs stay beside the game.
    {"LinuxReadOnlyConfigUsesXdgConfig",
     {false,
      "/home/ann/talvrin",
      "/home/ann/talvrin",
      {"/home/ann/talvrin"},
      {"/home/ann/talvrin"},
      XDG,
      {"/home/ann/talvrin/Config.ini"}},
     RunKind::WORKING_FOLDER,
     true,
     "/home/ann/talvrin",
     "/cfg/talvrin/Config.ini",
     "/home/ann/talvrin/Config.ini",
     ".",
     true},
    {"WindowsReadOnlyConfigUsesAppData",
     {true,
      "C:/Games/Talvrin",
      "C:/Games/Talvrin",
      {"C:/Games/Talvrin"},
      {"C:/Games/Talvrin"},
      {{"APPDATA", "C:/Users/ann/AppData/Roaming"}},
      {"C:/Games/Talvrin/Config.ini"}},
     RunKind::WORKING_FOLDER,
     true,
     "C:/Games/Talvrin",
     "C:/Users/ann/AppData/Roaming/Talvrin/Config.ini",
     "C:/Games/Talvrin/Config.ini",
     ".",
     true},
    // Nowhere else to go: the read-only file stays the settings file, and a write says why not.
    {"ReadOnlyConfigWithoutAHomeStays",
     {false,
      "/opt/talvrin",
      "/opt/talvrin",
      {"/opt/talvrin"},
      {"/opt/talvrin"},
      {},
      {"/opt/talvrin/Config.ini"}},
     RunKind::WORKING_FOLDER,
     true,
     "/opt/talvrin",
     "./Config.ini",
     "",
     "."},
};

class Paths : public ::testing::TestWithParam<PathCase> {};

TEST_P(Paths, Chosen) {
    // The parameter lives as long as the test, so the facts built from c.system stay valid through
    // the call.
    const PathCase& c = GetParam();
    const GamePaths paths = chooseGamePaths(factsOf(c.system));
    EXPECT_EQ(paths.kind, c.kind);
    EXPECT_EQ(paths.found, c.found);
    EXPECT_EQ(paths.assetFolder, c.assetFolder);
    EXPECT_EQ(paths.settingsFile, c.settingsFile);
    EXPECT_EQ(paths.shippedSettings, c.shippedSettings);
    EXPECT_EQ(paths.dataFolder, c.dataFolder);
    EXPECT_EQ(paths.settingsReadOnly, c.settingsReadOnly);
}

// The case name becomes the end of the test name, as in Start/Paths.Chosen/WindowsBesideTheExe.
// GoogleTest accepts only letters, digits and underscores there, and each name once. The Start
// prefix also keeps these apart from the plain TEST(Paths, ...) tests below, which do not use the
// fixture.
INSTANTIATE_TEST_SUITE_P(Start, Paths, ::testing::ValuesIn(PATH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Works on the text alone, so none of these folders need exist. A closing slash is dropped before
// the last name is cut: "/usr/bin/" gives "/usr", not "/usr/bin". The root is kept as the parent
// of "/bin" but has no parent itself, in line with the ProgramInTheRootFolder case, where
// "/share/talvrin" is not taken.
TEST(ParentFolder, Lexical) {
    EXPECT_EQ(parentFolder("/usr/games/bin"), "/usr/games");
    EXPECT_EQ(parentFolder("/usr/bin/"), "/usr");
    EXPECT_EQ(parentFolder("/bin"), "/");
    EXPECT_EQ(parentFolder("/"), "");
    EXPECT_EQ(parentFolder(""), "");
    EXPECT_EQ(parentFolder("C:/Games/bin"), "C:/Games");
}

// Where nothing holds the assets, the player is told every folder looked in (once each) and how
// to get the game whole, on each system's own terms.
TEST(MissingFiles, TheTextNamesEveryFolderLookedInAndHowToGetTheFiles) {
    // searched holds the folders with forward slashes in the order they were tried, while shown
    // holds them as the message prints them, so the two differ only on Windows.
    struct Case {
        PretendSystem system;
        std::vector<std::string> searched;
        const char* how;
        std::vector<std::string> shown;  // as the player's system writes them
    };
    // No case lists a folder with assets, which is what makes the search run through every
    // candidate. The last folder comes from the program's parent: "/opt/tv/bin" leads to
    // "/opt/tv/share/talvrin".
    const Case cases[] = {
        {{false, "/home/ann", "/opt/tv/bin", {}, {}, {}},
         {"/home/ann", "/opt/tv/bin", "/opt/tv/share/talvrin"},
         "sudo apt install",
         {"/home/ann", "/opt/tv/bin", "/opt/tv/share/talvrin"}},
        // Started in the program's own folder: that folder once.
        {{false, "/opt/tv/bin", "/opt/tv/bin", {}, {}, {}},
         {"/opt/tv/bin", "/opt/tv/share/talvrin"},
         "sudo apt install",
         {"/opt/tv/bin", "/opt/tv/share/talvrin"}},
        {{true, "C:/Users/ann/Downloads", "C:/Users/ann/Downloads", {}, {}, {}},
         {"C:/Users/ann/Downloads", "C:/Users/ann/share/talvrin"},
         "talvrin-windows.zip",
         {"C:\\Users\\ann\\Downloads", "C:\\Users\\ann\\share\\talvrin"}},
    };
    for (const Case& c : cases) {
        // Names the round by its working folder, since the checks below read the same for every
        // case.
        SCOPED_TRACE(c.system.working);
        const GamePaths paths = chooseGamePaths(factsOf(c.system));
        ASSERT_FALSE(paths.found);
        EXPECT_EQ(paths.searched, c.searched);
        const std::string text = missingFilesText(paths, c.system.windows);
        for (const std::string& folder : c.shown) {
            // The line breaks and the two-space indent are part of the search, so each folder must
            // stand on a line of its own; being the start of a longer path is not enough.
            EXPECT_NE(text.find("\n  " + folder + "\n"), std::string::npos) << text;
        }
        if (c.system.windows) {
            // This covers the whole message and not just the folders, so any wording with a
            // forward slash in it fails on Windows too.
            EXPECT_EQ(text.find('/'), std::string::npos) << text;
        }
        EXPECT_NE(text.find(c.how), std::string::npos) << text;
    }
}

// The player reads one separator in the path of the settings that moved: Windows hands out
// APPDATA with backslashes and the game adds its names with '/'; on Linux a backslash is part
// of a name and stays.
TEST(Paths, TheSettingsNoticeShowsThePathWithOneSeparator) {
    struct Case {
        PretendSystem system;
        const char* notice;
    };
    // The first case mixes separators, the second ends APPDATA with a slash that must not be
    // doubled, and the third has a real backslash in a Linux folder name. In that one "a\\nn" is a
    // backslash followed by two letters, not a line break.
    const Case cases[] = {
        {{true,
          "Z:/games/talvrin",
          "Z:/games/talvrin",
          {"Z:/games/talvrin"},
          {"Z:/games/talvrin"},
          {{"APPDATA", "C:\\users\\ann\\AppData\\Roaming"}},
          {"Z:/games/talvrin/Config.ini"}},
         "Settings are kept in C:\\users\\ann\\AppData\\Roaming\\Talvrin\\Config.ini"},
        {{true,
          "C:/Games/Talvrin",
          "C:/Games/Talvrin",
          {"C:/Games/Talvrin"},
          {"C:/Games/Talvrin"},
          {{"APPDATA", "C:/Users/ann/AppData/Roaming/"}},
          {"C:/Games/Talvrin/Config.ini"}},
         "Settings are kept in C:\\Users\\ann\\AppData\\Roaming\\Talvrin\\Config.ini"},
        {{false,
          "/home/ann/talvrin",
          "/home/ann/talvrin",
          {"/home/ann/talvrin"},
          {"/home/ann/talvrin"},
          {{"HOME", "/home/a\\nn"}},
          {"/home/ann/talvrin/Config.ini"}},
         "Settings are kept in /home/a\\nn/.config/talvrin/Config.ini"},
    };
    for (const Case& c : cases) {
        const GamePaths paths = chooseGamePaths(factsOf(c.system));
        // The notice is about settings that moved, so a case that did not move them stops here
        // instead of comparing a meaningless text.
        ASSERT_TRUE(paths.settingsReadOnly) << c.notice;
        EXPECT_EQ(settingsKeptNotice(paths, c.system.windows), c.notice);
    }
}

// The test runs from the build's run folder, which holds the assets and may be written.
TEST(Paths, RunFolderOfTheTestsIsUsedAsItIs) {
    EXPECT_EQ(userSettingsFile(), "./Config.ini");
    EXPECT_EQ(userDataFolder(), ".");
    // The file name is joined to the data folder "." with a single slash.
    EXPECT_EQ(userDataFile("best.dat"), "./best.dat");
}

}  // namespace

namespace {

// The backend's own answers, on the real system.
TEST(FileSystem, TheSystemsAnswers) {
    const std::string folder = executableFolder();
    ASSERT_FALSE(folder.empty());
    // Forward slashes are expected on Windows too, the form the path choice is given in its
    // Windows cases.
    EXPECT_EQ(folder.find('\\'), std::string::npos) << folder;
    // The folder is read as UTF-8. Building the path straight from the string would use the local
    // code page on Windows and miss folders with other letters in their names.
    const std::filesystem::path programs = std::filesystem::u8path(folder);
    EXPECT_TRUE(std::filesystem::exists(programs / "test_platform") ||
                std::filesystem::exists(programs / "test_platform.exe"))
        << folder;

    TempWorkDir own;
    EXPECT_TRUE(isWritableFolder(own.path.u8string()));
    EXPECT_FALSE(isWritableFolder((own.path / "no-such-folder").u8string()));
    EXPECT_FALSE(isWritableFolder(""));
    // Has to come after the questions above: a probe file left behind by the writable check would
    // show up here.
    EXPECT_TRUE(std::filesystem::is_empty(own.path)) << "the question leaves nothing behind";

    const char* run = std::getenv("TALVRIN_RUN_DIR");
    // getenv gives null for an unset variable, and comparing a string with null below would be
    // undefined, so the test stops here.
    ASSERT_NE(run, nullptr) << "run through ctest";
    EXPECT_EQ(environmentText("TALVRIN_RUN_DIR"), run);
    EXPECT_EQ(environmentText("TALVRIN_SURELY_UNSET_VARIABLE"), "");
}

}  // namespace
