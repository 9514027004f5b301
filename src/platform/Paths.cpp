/*
 * Decides where the game's assets, settings and data live, and makes the process work from the
 * asset folder. systemFacts gathers what the system says, chooseGamePaths turns those facts into
 * paths without touching the disk itself, and state() does both once and then changes the working
 * directory. The public functions below go through that one state, so whichever is called first
 * triggers the choice. The user's folders and the first copy of the settings are made later, when
 * they are first asked for.
 */
#include "platform/Paths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"
#include "platform/Profile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SETTINGS_NAME = "Config.ini";
constexpr const char* RUN_FOLDER_SETTINGS = "./Config.ini";
constexpr const char* RUN_FOLDER_DATA = ".";
// A folder counts as the game's only if all of these are in it. The spelling matters where file
// names are case-sensitive: sound and Sound are then two folders.
constexpr const char* ASSET_FOLDERS[] = {"image", "sound/BGSound", "Sound/GameSound", "TileMap"};

std::string joined(const std::string& folder, const char* name) {
    // An empty folder gives the bare name, which is relative to the working folder; callers that
    // must not have that test for empty first.
    if (folder.empty() || folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

// XDG asks for relative values to be ignored.
bool absolute(const std::string& path) {
    // Takes "/home/x" as well as a drive form such as "C:/x", whichever system it runs on.
    return !path.empty() && (path[0] == '/' || (path.size() > 2 && path[1] == ':'));
}

// With XDG_CONFIG_HOME set to /cfg the result is /cfg/talvrin; with it unset or relative and HOME
// at /home/x it is /home/x/.config/talvrin. Without an absolute HOME either, it is empty, which
// callers take as no user folder.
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
    // The form with an error code does not throw for a folder that cannot be looked at; it simply
    // counts as not there.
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
    // Must be read before state() changes the directory, or the folder the player started in would
    // be lost.
    facts.workingFolder = slashed(fs::current_path(error));
    facts.executableFolder = executableFolder();
    facts.holdsAssets = holdsAssetFolders;
    facts.writable = isWritableFolder;
    facts.readOnlyFile = isReadOnlyFile;
    facts.environment = environmentText;
    return facts;
}

// What was chosen, and which one-time steps have been done: the made flags stop a second try at
// creating files, the notice flags keep each message to one a run.
struct PathState {
    GamePaths paths;
    std::string startedIn;
    bool settingsMade = false;
    bool dataMade = false;
    bool keptNoticeGiven = false;
    bool lostNoticeGiven = false;
};

// Chosen and entered on first use, before anything loads a file.
PathState& state() {
    // The initialiser runs once, on the first call, even if threads race for it. The object is
    // never deleted, so it can still be used while other statics are torn down at exit.
    static PathState* chosen = [] {
        auto* made = new PathState();
        const PathFacts facts = systemFacts();
        made->startedIn = facts.workingFolder;
        made->paths = chooseGamePaths(facts);
        const GamePaths& p = made->paths;
        if (p.settingsReadOnly) {
            std::fprintf(stderr, "talvrin: %s is read-only; settings are kept in %s\n",
                         shownPath(p.shippedSettings, facts.windows).c_str(),
                         shownPath(p.settingsFile, facts.windows).c_str());
        }
        // Where nothing is found the game says so itself, in its window (gameMissingFilesText).
        if (p.kind != RunKind::WORKING_FOLDER) {
            std::error_code error;
            // From here on relative names, among them ./Config.ini and the data folder ".", mean
            // the asset folder. startedIn was saved above because of this.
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

std::string shownPath(const std::string& path, bool windows) {
    std::string text = path;
    if (windows) std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

std::string settingsKeptNotice(const GamePaths& paths, bool windows) {
    return "Settings are kept in " + shownPath(paths.settingsFile, windows);
}

std::string parentFolder(const std::string& folder) {
    // "/usr/bin/" gives "/usr", "/usr" gives "/", and "/" or a name without a slash gives an empty
    // string.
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
        // An empty folder is turned down here, since joining names to it would test the working
        // folder instead.
        return !folder.empty() && facts.holdsAssets && facts.holdsAssets(folder);
    };
    std::string installed;
    // A program in /usr/bin looks for its files in /usr/share/talvrin.
    std::string prefix = parentFolder(facts.executableFolder);
    if (!prefix.empty()) {
        installed = joined(joined(prefix, "share"), "talvrin");
    }
    // The order is the one tried below. A folder is listed once, so starting the game in its own
    // folder does not name it twice to the player.
    for (const std::string& folder : {facts.workingFolder, facts.executableFolder, installed}) {
        if (!folder.empty() && std::find(paths.searched.begin(), paths.searched.end(), folder) ==
                                   paths.searched.end()) {
            paths.searched.push_back(folder);
        }
    }
    // The first folder that holds the assets wins. If none does, the asset folder stays the
    // working folder.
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
    UserFolders user = userFolders(facts);
    if (ownFolder) {
        // A Config.ini the player may not replace would keep nothing: the user's own file takes
        // over, made from it; the rest of the run folder stays the game's.
        const std::string own = joined(paths.assetFolder, SETTINGS_NAME);
        if (facts.readOnlyFile && facts.readOnlyFile(own) && !user.settings.empty()) {
            paths.settingsReadOnly = true;
            paths.settingsFile = joined(user.settings, SETTINGS_NAME);
            paths.shippedSettings = own;
        }
        return paths;
    }
    // Reached for an installed game or a folder that cannot be written. Settings and data are
    // decided apart, so if only one user folder is known, the other keeps its run-folder path.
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
        text += "\n  " + shownPath(folder, windows);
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

// Asking for the state is enough: the first call enters the folder and later ones do nothing. It
// has to come before the first relative path is opened.
void enterAssetFolder() { state(); }

const std::string& assetFolder() { return state().paths.assetFolder; }

const std::string& startingFolder() { return state().startedIn; }

const std::string& userSettingsFile() {
    PathState& s = state();
    if (!s.settingsMade && !s.paths.shippedSettings.empty()) {
        // Set before the attempt, so a copy that fails is not tried again at every call. The path
        // is returned either way.
        s.settingsMade = true;
        const fs::path own = fsPath(s.paths.settingsFile);
        std::error_code error;
        std::string bytes;
        // The bytes only: a copy of a read-only file must not be read-only itself.
        if (!fs::exists(own, error) &&
            readGameFile(s.paths.shippedSettings, SETTINGS_MAX_FILE_BYTES, bytes) ==
                FileRead::Read) {
            makeFolder(slashed(own.parent_path()));
            std::string why;
            if (!replaceFile(s.paths.settingsFile, bytes, &why)) {
                std::fprintf(stderr, "talvrin: cannot make %s: %s\n", s.paths.settingsFile.c_str(),
                             why.c_str());
            }
        }
    }
    return s.paths.settingsFile;
}

const std::string& userDataFolder() {
    PathState& s = state();
    // The run folder's "." is there already and needs no making.
    if (!s.dataMade && s.paths.dataFolder != RUN_FOLDER_DATA) {
        s.dataMade = true;
        makeFolder(s.paths.dataFolder);
    }
    return s.paths.dataFolder;
}

std::string userDataFile(const char* name) { return joined(userDataFolder(), name); }

// Returns whether the entries were written. The notice is text for the player and is empty on most
// calls: it is filled at the first write to the user's file that stands in for a read-only one,
// and at the first failure. The reason goes to `why`, if given, after each call.
bool writeSettings(const std::string& file, const char* section,
                   const std::vector<ProfileEntry>& entries, std::string& notice,
                   std::string* why) {
    PathState& s = state();
    notice.clear();
    std::string reason;
    const bool written =
        writeProfileStrings(section, entries, file.c_str(), &reason) == ProfileWriteResult::Written;
    // The reason names the file as the game spells it; the player reads it as the system does.
    const std::string shown = shownPath(file, windowsFileRules());
    const size_t named = reason.find(file);
    if (named != std::string::npos) reason.replace(named, file.size(), shown);
    if (why != nullptr) *why = reason;
    if (written && s.paths.settingsReadOnly && file == s.paths.settingsFile && !s.keptNoticeGiven) {
        s.keptNoticeGiven = true;
        notice = settingsKeptNotice(s.paths, windowsFileRules());
    } else if (!written && !s.lostNoticeGiven) {
        s.lostNoticeGiven = true;
        notice = "Settings are not kept: " + reason;
        std::fprintf(stderr, "talvrin: settings are not kept in %s: %s\n", shown.c_str(),
                     reason.c_str());
        std::fflush(stderr);
    }
    return written;
}
