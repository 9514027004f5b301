#include "platform/Paths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SETTINGS_NAME = "Config.ini";
constexpr const char* RUN_FOLDER_SETTINGS = "./Config.ini";
constexpr const char* RUN_FOLDER_DATA = ".";
constexpr const char* ASSET_FOLDERS[] = {"image", "sound/BGSound", "Sound/GameSound", "TileMap"};

std::string joined(const std::string& folder, const char* name) {
    if (folder.empty() || folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

// XDG asks for relative values to be ignored.
bool absolute(const std::string& path) {
    return !path.empty() && (path[0] == '/' || (path.size() > 2 && path[1] == ':'));
}

std::string xdgFolder(const PathFacts& facts, const char* variable, const char* underHome) {
    std::string base = facts.environment ? facts.environment(variable) : std::string();
    if (absolute(base)) {
        return joined(base, "talvrin");
    }
    std::string home = facts.environment ? facts.environment("HOME") : std::string();
    if (!absolute(home)) {
        return std::string();
    }
    return joined(joined(home, underHome), "talvrin");
}

struct UserFolders {
    std::string settings;
    std::string data;
};

// Empty when the environment names no home for the user's files.
UserFolders userFolders(const PathFacts& facts) {
    if (facts.windows) {
        std::string appData = facts.environment ? facts.environment("APPDATA") : std::string();
        if (!absolute(appData)) {
            return {};
        }
        std::string own = joined(appData, "Talvrin");
        return {own, own};
    }
    return {xdgFolder(facts, "XDG_CONFIG_HOME", ".config"),
            xdgFolder(facts, "XDG_DATA_HOME", ".local/share")};
}

fs::path fsPath(const std::string& utf8) { return fs::u8path(utf8); }

std::string slashed(const fs::path& path) {
    std::string text = path.u8string();
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    return text;
}

bool isFolder(const std::string& folder) {
    std::error_code error;
    return fs::is_directory(fsPath(folder), error);
}

bool holdsAssetFolders(const std::string& folder) {
    for (const char* name : ASSET_FOLDERS) {
        if (!isFolder(joined(folder, name))) return false;
    }
    return true;
}

PathFacts systemFacts() {
    PathFacts facts;
    facts.windows = windowsFileRules();
    std::error_code error;
    facts.workingFolder = slashed(fs::current_path(error));
    facts.executableFolder = executableFolder();
    facts.holdsAssets = holdsAssetFolders;
    facts.writable = isWritableFolder;
    facts.environment = environmentText;
    return facts;
}

struct PathState {
    GamePaths paths;
    std::string startedIn;
    bool settingsMade = false;
    bool dataMade = false;
};

// Chosen and entered on first use, before anything loads a file.
PathState& state() {
    static PathState* chosen = [] {
        auto* made = new PathState();
        const PathFacts facts = systemFacts();
        made->startedIn = facts.workingFolder;
        made->paths = chooseGamePaths(facts);
        const GamePaths& p = made->paths;
        // Where nothing is found the game says so itself, in its window (gameMissingFilesText).
        if (p.kind != RunKind::WORKING_FOLDER) {
            std::error_code error;
            fs::current_path(fsPath(p.assetFolder), error);
            if (error) {
                std::fprintf(stderr, "talvrin: cannot enter %s: %s\n", p.assetFolder.c_str(),
                             error.message().c_str());
            }
        }
        return made;
    }();
    return *chosen;
}

void makeFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(fsPath(folder), error);
}

}  // namespace

std::string parentFolder(const std::string& folder) {
    std::string text = folder;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    size_t slash = text.find_last_of('/');
    if (slash == std::string::npos || text == "/") {
        return std::string();
    }
    return slash == 0 ? std::string("/") : text.substr(0, slash);
}

GamePaths chooseGamePaths(const PathFacts& facts) {
    GamePaths paths;
    paths.assetFolder = facts.workingFolder;
    auto holds = [&](const std::string& folder) {
        return !folder.empty() && facts.holdsAssets && facts.holdsAssets(folder);
    };
    std::string installed;
    std::string prefix = parentFolder(facts.executableFolder);
    if (!prefix.empty()) {
        installed = joined(joined(prefix, "share"), "talvrin");
    }
    for (const std::string& folder : {facts.workingFolder, facts.executableFolder, installed}) {
        if (!folder.empty() && std::find(paths.searched.begin(), paths.searched.end(), folder) ==
                                   paths.searched.end()) {
            paths.searched.push_back(folder);
        }
    }
    if (holds(facts.workingFolder)) {
        paths.found = true;
    } else if (holds(facts.executableFolder)) {
        paths.kind = RunKind::EXECUTABLE_FOLDER;
        paths.found = true;
        paths.assetFolder = facts.executableFolder;
    } else if (holds(installed)) {
        paths.kind = RunKind::INSTALLED;
        paths.found = true;
        paths.assetFolder = installed;
    }

    paths.settingsFile = RUN_FOLDER_SETTINGS;
    paths.dataFolder = RUN_FOLDER_DATA;
    // A run folder the player may write keeps its own settings, as it always has; an installed
    // game's data folder belongs to the system even where the player could write it.
    const bool ownFolder =
        paths.kind != RunKind::INSTALLED && facts.writable && facts.writable(paths.assetFolder);
    if (ownFolder) {
        return paths;
    }
    UserFolders user = userFolders(facts);
    if (!user.settings.empty()) {
        paths.settingsFile = joined(user.settings, SETTINGS_NAME);
        paths.shippedSettings = joined(paths.assetFolder, SETTINGS_NAME);
    }
    if (!user.data.empty()) {
        paths.dataFolder = user.data;
    }
    return paths;
}

std::string missingFilesText(const GamePaths& paths, bool windows) {
    std::string text =
        "Its pictures, sounds and courses (image, sound, Sound, TileMap) are in none of:";
    for (const std::string& folder : paths.searched) {
        text += "\n  " + folder;
    }
    if (windows) {
        text += "\nUnpack all of talvrin-windows.zip and start talvrin.exe in its talvrin folder.";
    } else {
        text +=
            "\nInstall it (sudo apt install ./talvrin_*.deb) and start it from the menu, or "
            "start it in the folder that holds them (make play).";
    }
    return text;
}

bool gameFilesFound() { return state().paths.found; }

std::string gameMissingFilesText() { return missingFilesText(state().paths, windowsFileRules()); }

void enterAssetFolder() { state(); }

const std::string& assetFolder() { return state().paths.assetFolder; }

const std::string& startingFolder() { return state().startedIn; }

const std::string& userSettingsFile() {
    PathState& s = state();
    if (!s.settingsMade && !s.paths.shippedSettings.empty()) {
        s.settingsMade = true;
        const fs::path own = fsPath(s.paths.settingsFile);
        std::error_code error;
        if (!fs::exists(own, error)) {
            makeFolder(slashed(own.parent_path()));
            fs::copy_file(fsPath(s.paths.shippedSettings), own, error);
        }
    }
    return s.paths.settingsFile;
}

const std::string& userDataFolder() {
    PathState& s = state();
    if (!s.dataMade && s.paths.dataFolder != RUN_FOLDER_DATA) {
        s.dataMade = true;
        makeFolder(s.paths.dataFolder);
    }
    return s.paths.dataFolder;
}

std::string userDataFile(const char* name) { return joined(userDataFolder(), name); }
