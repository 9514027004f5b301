#pragma once
// A race kept on disk so that it can be watched and checked again: how it was started, every
// input, message and frame it took from outside, the checksums of the files it loaded, the
// ghost's run when one flew, and the hashes of every tenth frame. The bytes:
//
//   "TVRP", version, total size, system name, map, craft, role, net mode, rival craft, flags,
//   seed, files (path, checksum), ghost run (its best-run file, or nothing), entries (kind,
//   frame, key or message), frame hashes (frame, state, picture), checksum of all before it.
//
// Every number is little-endian.
#include <cstdint>
#include <string>
#include <vector>

#include "race/RaceJournal.h"

// Version 1 hashed the pictures with one FNV chain; its files are still read and checked.
constexpr uint32_t REPLAY_VERSION = 2;
constexpr uint32_t REPLAY_OLDEST_VERSION = 1;
constexpr size_t REPLAY_MOST_BYTES = 64u << 20;
constexpr size_t REPLAY_MOST_FILES = 64;
constexpr size_t REPLAY_LONGEST_NAME = 120;
constexpr size_t REPLAY_LONGEST_SYSTEM = 32;
// Races kept besides the best runs' own.
constexpr int32_t REPLAYS_KEPT = 20;

struct ReplayFile {
    std::string path;
    uint32_t checksum = 0;
    bool operator==(const ReplayFile& o) const { return path == o.path && checksum == o.checksum; }
};

struct Replay {
    // Which system drew the pictures whose hashes it holds ("linux-sdl", "windows-win32"); a
    // picture hash is compared only on the same one, as each draws text with its own fonts.
    std::string system;
    RaceJournal journal;
    std::vector<ReplayFile> files;
};

// The file's version follows how its journal's pictures were hashed.
std::vector<uint8_t> encodeReplay(const Replay& replay);
// False, with the reason in `why`, for anything that is not a whole, undamaged replay of a
// version this game reads.
bool decodeReplay(const uint8_t* bytes, size_t size, Replay& replay, std::string& why);

// The files a race on this course with these crafts loads and whose bytes shape what it does
// and shows: the course map, the course's and the race's pictures, the flyers' pictures, the
// course's music and the effect. The rival's pictures only when a rival flies.
std::vector<std::string> raceFilePaths(int32_t map, int32_t craft, int32_t rivalCraft,
                                       bool rivalFlies);
// Those files with the checksums of their bytes as they are now (a missing file has the
// checksum of no bytes).
std::vector<ReplayFile> raceFiles(int32_t map, int32_t craft, int32_t rivalCraft, bool rivalFlies);
// Whether the files a playback of the replay loaded (`loaded`, as its race's door told them) are
// the ones it was flown with: every file it names must be among them, with the checksum it
// recorded. A picture the race loads for a rival that does not fly need not be named.
bool sameFilesAsLoaded(const Replay& replay, std::vector<std::string> loaded, std::string& why);

// The replay of the race that just ended, from its journal.
Replay replayOfJournal(const RaceJournal& journal, const std::string& system);

// Reads a replay file; false with the reason for a missing, damaged or foreign one.
bool loadReplay(const std::string& path, Replay& replay, std::string& why);
// A damaged file is renamed NAME.damaged, so that it is kept for a look but not read again.
void setReplayAside(const std::string& path);

// The folder of the replays, and the files in it.
struct ReplayShelf {
    std::string folder;
    // Writes the race as the newest of the kept races and drops the oldest beyond
    // REPLAYS_KEPT; the path written, or empty if the disk refused it.
    std::string keep(const std::vector<uint8_t>& bytes) const;
    // The newest kept race; empty when there is none.
    std::string newest() const;
    // The race of a course's best run, kept with it.
    std::string bestPath(int32_t map) const;
};
