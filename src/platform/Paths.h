#pragma once
// Where the game's files are, wherever it is started. The game runs from its asset folder (the
// folder that holds image/, sound/BGSound/, Sound/GameSound/ and TileMap/): the working directory
// when it holds them, else the executable's folder, else an installed game's data folder
// (share/talvrin beside bin/). The first use of anything here makes that folder the working
// directory, so every "./image/..." path of the game finds its file.
#include <functional>
#include <string>
#include <vector>

#include "platform/Profile.h"

// The settings file to read and write: "./Config.ini" in a writable run folder; for an installed
// game, a read-only run folder or a run folder whose Config.ini is read-only, the user's own
// ($XDG_CONFIG_HOME/talvrin/Config.ini, on Windows %APPDATA%/Talvrin/Config.ini), made from the
// shipped one on the first call.
const std::string& userSettingsFile();
// Writes the keys to a settings file (the user's, or a test's own). What the player is to be
// told about the settings, once a run, comes back in `notice` ("Settings are kept in ...", when
// the run folder's Config.ini is read-only; "Settings are not kept: <reason>"); empty when there
// is nothing new to say. `why` gets the reason of a failed write. False when not written.
bool writeSettings(const std::string& file, const char* section,
                   const std::vector<ProfileEntry>& entries, std::string& notice,
                   std::string* why = nullptr);
// The folder for what the game keeps for its player: "." in a writable run folder, else the
// user's data folder ($XDG_DATA_HOME/talvrin, on Windows %APPDATA%/Talvrin), made on the first
// call.
const std::string& userDataFolder();
// A file of that name in userDataFolder().
std::string userDataFile(const char* name);
// The folder the game runs from (absolute); the working directory if no folder held the assets.
const std::string& assetFolder();
// The working directory the program was started in, before it moved into the asset folder.
const std::string& startingFolder();
// Moves into the asset folder, once; a no-op after the first call.
void enterAssetFolder();

// The choice itself, apart from the system, so that it can be tested.
struct PathFacts {
    bool windows = false;
    std::string workingFolder;     // absolute, '/' separated
    std::string executableFolder;  // absolute, '/' separated; empty when unknown
    std::function<bool(const std::string& folder)> holdsAssets;
    std::function<bool(const std::string& folder)> writable;
    std::function<bool(const std::string& file)> readOnlyFile;
    std::function<std::string(const char* name)> environment;  // empty when unset
};

enum class RunKind {
    WORKING_FOLDER,     // the working directory holds the assets (also when nothing does)
    EXECUTABLE_FOLDER,  // the executable's folder does
    INSTALLED,          // share/talvrin beside the executable's bin/ does
};

struct GamePaths {
    RunKind kind = RunKind::WORKING_FOLDER;
    bool found = false;                 // some folder held the assets
    std::string assetFolder;            // absolute
    std::string settingsFile;           // "./Config.ini", relative to the asset folder, or absolute
    std::string shippedSettings;        // the file a user's own settings start from; empty if none
    std::string dataFolder;             // "." or absolute
    std::vector<std::string> searched;  // the folders looked in for the assets, in order
    bool settingsReadOnly = false;      // the run folder's own Config.ini is read-only
};

GamePaths chooseGamePaths(const PathFacts& facts);
// What the player reads when no folder held the assets: where the game looked and how to install
// or run it.
constexpr const char* MISSING_FILES_CAPTION = "Talvrin cannot find its files";
std::string missingFilesText(const GamePaths& paths, bool windows);
// The game's own: whether its files were found, and that text.
bool gameFilesFound();
std::string gameMissingFilesText();
// A path as the player reads it: on Windows with backslashes only (the game builds its paths with
// '/', the system hands out '\\'); elsewhere as it is, a backslash being part of a name there.
std::string shownPath(const std::string& path, bool windows);
// What the player is told once when the settings go to the user's own file.
std::string settingsKeptNotice(const GamePaths& paths, bool windows);
// The folder above, lexically: "/usr/games/bin" gives "/usr/games", "/" and "" give "".
std::string parentFolder(const std::string& folder);
