/*
 * Turns a race journal into a checksummed byte format and back, and keeps the resulting files in a
 * numbered folder. replayOfJournal pairs a journal with checksums of the files its race uses,
 * encodeReplay writes the pair through Writer, and ReplayShelf::keep stores the bytes and drops
 * the oldest files beyond its limit. On the way back loadReplay bounds the file size and
 * decodeReplay reads the fields through Reader in the order they were written, so a layout change
 * has to be made in both. sameFilesAsLoaded works on the decoded list and compares it with the
 * files on disk.
 */
#include "race/Replay.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "flyer/Flyer.h"
#include "protocol/Packet.h"
#include "platform/Audio.h"
#include "platform/Surface.h"
#include "sound/MusicTracks.h"

namespace {

constexpr std::array<uint8_t, 4> MAGIC = {'T', 'V', 'R', 'P'};
// Magic, version, total size.
constexpr size_t LEAD_BYTES = 12;
constexpr size_t TAIL_BYTES = 4;
constexpr int32_t MOST_MAP = 999;
constexpr int32_t MOST_ROLE = 2;
constexpr uint8_t FLAG_RIVAL_CONNECTED = 1;
constexpr uint8_t FLAG_RIVAL_LIFT = 2;
constexpr uint8_t FLAG_GHOST_SHOWN = 4;
constexpr uint8_t FLAG_GHOST_FLEW = 8;
// The sum of the four flags above. A new flag has to be added here too, or decodeReplay refuses
// the files that carry it.
constexpr uint8_t KNOWN_FLAGS = 15;
constexpr const char* REPLAY_PREFIX = "race-";
constexpr const char* REPLAY_SUFFIX = ".replay";

class Writer {
public:
    std::vector<uint8_t> out;
    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // Low half first, so the eight bytes run from lowest to highest, as Reader::number(8) expects
    // them.
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    // The length goes into one byte, so a caller must pass at most 255 bytes of text.
    void text(const std::string& s) {
        u8(static_cast<uint8_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void bytes(const uint8_t* at, size_t n) { out.insert(out.end(), at, at + n); }
};

// Reads stop at the end: a read past it gives 0 and marks the reader short.
class Reader {
public:
    Reader(const uint8_t* at, size_t n) : at(at), left(n) {}
    // On failure the remaining count drops to 0, so later reads of one byte or more fail too
    // instead of resuming in the middle of a field. The pointer is set only on success.
    bool take(size_t n, const uint8_t*& where) {
        if (n > left) {
            short_ = true;
            left = 0;
            return false;
        }
        where = at;
        at += n;
        left -= n;
        return true;
    }
    // Lowest byte first whatever the machine's own byte order: the bytes 0x2C 0x01 give 0x2C + 1 *
    // 256 = 300.
    uint64_t number(size_t n) {
        const uint8_t* p = nullptr;
        if (!take(n, p)) return 0;
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
        return v;
    }
    uint8_t u8() { return static_cast<uint8_t>(number(1)); }
    uint16_t u16() { return static_cast<uint16_t>(number(2)); }
    uint32_t u32() { return static_cast<uint32_t>(number(4)); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64() { return number(8); }
    // A length above the limit returns false without marking the reader short, so the caller has
    // to test the result and cannot rely on isShort alone.
    bool text(std::string& s, size_t most) {
        const size_t n = u8();
        const uint8_t* p = nullptr;
        if (n > most || !take(n, p)) return false;
        s.assign(reinterpret_cast<const char*>(p), n);
        return true;
    }
    bool isShort() const { return short_; }
    size_t remaining() const { return left; }

private:
    const uint8_t* at;
    size_t left;
    bool short_ = false;
};

// Encoder and decoder both ask this whether a four-byte key follows the kind and frame, which
// keeps the two layouts in step.
bool hasKey(RaceInput input) { return input == RaceInput::KeyDown || input == RaceInput::KeyUp; }

// Reads bytes 2 and 3 of the header, low byte first, so the caller must have checked that they
// exist. The value is signed: 0xFF 0xFF comes out as -1, which the callers refuse.
int16_t lengthField(const uint8_t* message) {
    return static_cast<int16_t>(static_cast<uint16_t>(message[2] | message[3] << 8));
}

bool fail(std::string& why, const std::string& reason) {
    why = reason;
    return false;
}

// Plain ASCII only. Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned
// (they are past 0x7F). An empty string passes.
bool printable(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// A pattern with a single number ignores b. The result is cut at 127 characters.
std::string numbered(const char* pattern, int32_t a, int32_t b = 0) {
    char path[128];
    std::snprintf(path, sizeof path, pattern, a, b);
    return path;
}

// The pictures Flyer::beginRace loads for a craft.
void addCraftPictures(std::vector<std::string>& paths, int32_t craft) {
    if (!isCraft(craft)) return;
    for (int i = 0; i < CRAFT_FLYING_FRAMES; ++i)
        paths.push_back(numbered(CRAFT_FLYING_PICTURE, craft, i));
    for (int i = 0; i < CRAFT_BOOST_FRAMES; ++i)
        paths.push_back(numbered(CRAFT_BOOST_PICTURE, craft, i));
    // Spin pictures are numbered from 1, while the flying and boost pictures are numbered from 0.
    for (int i = 0; i < CRAFT_SPIN_FRAMES; ++i)
        paths.push_back(numbered(CRAFT_SPIN_PICTURE, craft, i + 1));
}

// The number of a kept race's file name, or -1 for any other name.
long long keptNumber(const std::string& name) {
    const std::string prefix = REPLAY_PREFIX;
    const std::string suffix = REPLAY_SUFFIX;
    // Equal lengths are refused as well, so at least one character is left between prefix and
    // suffix and stoll below never gets an empty string.
    if (name.size() <= prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return -1;
    }
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Twelve digits fit a long long with room to spare, so stoll cannot throw for a file name
    // someone put in the folder.
    if (digits.size() > 12 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stoll(digits);
}

struct Kept {
    long long number;
    std::string path;
};

// A folder that is missing or cannot be opened gives an empty list, and an error part way ends the
// walk with what was found so far.
std::vector<Kept> keptRaces(const std::string& folder) {
    std::vector<Kept> kept;
    std::error_code error;
    std::filesystem::directory_iterator it(std::filesystem::u8path(folder), error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().u8string();
        const long long number = keptNumber(name);
        if (number >= 0) kept.push_back({number, folder + "/" + name});
    }
    // Directory order is unspecified, and callers take the front as the oldest and the back as the
    // newest. Numbers are compared instead of names because race-1000000 would sort before
    // race-999999 as text.
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return a.number < b.number; });
    return kept;
}

}  // namespace

size_t RaceJournal::messageAt(const JournalEntry& entry, const uint8_t*& bytes) const {
    const size_t at = entry.key;
    // The offset is tested against the size first, so the subtraction after it cannot wrap around.
    if (entry.input != RaceInput::Message || at > messageBytes.size() ||
        messageBytes.size() - at < static_cast<size_t>(MESSAGE_HEADER_SIZE)) {
        return 0;
    }
    const int16_t length = lengthField(messageBytes.data() + at);
    const size_t total = static_cast<size_t>(MESSAGE_HEADER_SIZE) + (length < 0 ? 0 : length);
    // The payload has to lie wholly inside messageBytes. Every path that returns 0 leaves the
    // caller's pointer as it was.
    if (length < 0 || messageBytes.size() - at < total) return 0;
    bytes = messageBytes.data() + at;
    return total;
}

std::vector<uint8_t> encodeReplay(const Replay& replay) {
    const RaceJournal& j = replay.journal;
    Writer w;
    w.bytes(MAGIC.data(), MAGIC.size());
    // The version is the one place the file records how its pictures were hashed: decodeReplay
    // derives the hash kind from it, so a Serial journal must keep the oldest version number.
    w.u32(j.pictureHashKind == PictureHashKind::Serial ? REPLAY_OLDEST_VERSION : REPLAY_VERSION);
    w.u32(0);  // the total size, filled in below
    w.text(replay.system.substr(0, REPLAY_LONGEST_SYSTEM));
    w.i32(j.map);
    w.i32(j.craft);
    w.i32(j.role);
    w.i32(j.netMode);
    w.i32(j.rivalCraft);
    w.u8(static_cast<uint8_t>(
        (j.rivalConnected ? FLAG_RIVAL_CONNECTED : 0) | (j.rivalLiftHeld ? FLAG_RIVAL_LIFT : 0) |
        (j.ghostShown ? FLAG_GHOST_SHOWN : 0) | (j.ghostFlew ? FLAG_GHOST_FLEW : 0)));
    w.u32(j.seed);
    w.u16(static_cast<uint16_t>(replay.files.size()));
    for (const ReplayFile& file : replay.files) {
        w.text(file.path);
        w.u32(file.checksum);
    }
    // Without a ghost the size written is 0. The decoder insists that the flag and a size above 0
    // go together.
    const std::vector<uint8_t> ghost =
        j.ghostFlew ? encodeBestRun(j.ghostRun) : std::vector<uint8_t>{};
    w.u32(static_cast<uint32_t>(ghost.size()));
    w.bytes(ghost.data(), ghost.size());
    w.u32(static_cast<uint32_t>(j.entries.size()));
    for (const JournalEntry& entry : j.entries) {
        w.u8(static_cast<uint8_t>(entry.input));
        w.i32(entry.frame);
        if (hasKey(entry.input)) {
            w.u32(entry.key);
        } else if (entry.input == RaceInput::Message) {
            const uint8_t* message = nullptr;
            const size_t size = j.messageAt(entry, message);
            // The header's length is at most 32767, so header and payload together fit the 16-bit
            // size.
            w.u16(static_cast<uint16_t>(size));
            w.bytes(message, size);
        }
    }
    w.u32(static_cast<uint32_t>(j.hashes.size()));
    for (const FrameHash& hash : j.hashes) {
        w.i32(hash.frame);
        w.u64(hash.state);
        w.u64(hash.picture);
    }
    // Counts the checksum that is appended two lines below, so the stored size equals the size of
    // the finished file.
    const uint32_t total = static_cast<uint32_t>(w.out.size() + TAIL_BYTES);
    // The size field starts at byte 8, after four bytes of magic and four of version. It is filled
    // in before the checksum is taken, because the checksum covers it.
    for (int i = 0; i < 4; ++i) w.out[8 + i] = static_cast<uint8_t>(total >> (8 * i));
    w.u32(checksumBytes(w.out.data(), w.out.size()));
    return w.out;
}

// Everything is read into a local Replay that replaces the caller's only at the very end, so a
// refused file leaves the caller's replay untouched and sets only the reason.
bool decodeReplay(const uint8_t* bytes, size_t size, Replay& replay, std::string& why) {
    // From here on the magic, version, size and checksum can be read without further bounds
    // checks: 12 + 4 = 16 bytes are there.
    if (size < LEAD_BYTES + TAIL_BYTES) return fail(why, "too short to be a replay");
    if (!std::equal(MAGIC.begin(), MAGIC.end(), bytes)) return fail(why, "not a replay file");
    Reader lead(bytes + 4, LEAD_BYTES - 4);
    const uint32_t version = lead.u32();
    if (version < REPLAY_OLDEST_VERSION || version > REPLAY_VERSION) {
        return fail(why, "format version " + std::to_string(version) + ", this game reads " +
                             std::to_string(REPLAY_OLDEST_VERSION) + " to " +
                             std::to_string(REPLAY_VERSION));
    }
    const uint32_t total = lead.u32();
    if (size < total) {
        return fail(
            why, "cut short: " + std::to_string(size) + " of " + std::to_string(total) + " bytes");
    }
    if (size != total) return fail(why, "bytes after its end");
    if (size > REPLAY_MOST_BYTES) return fail(why, "too big");
    Reader tail(bytes + size - TAIL_BYTES, TAIL_BYTES);
    // Covers all bytes before the checksum itself. A match says only that the bytes are as they
    // were written, so the fields below still get their own range checks.
    if (tail.u32() != checksumBytes(bytes, size - TAIL_BYTES)) {
        return fail(why, "damaged (checksum)");
    }

    Replay read;
    RaceJournal& j = read.journal;
    j.pictureHashKind =
        version == REPLAY_OLDEST_VERSION ? PictureHashKind::Serial : PictureHashKind::Lanes;
    Reader r(bytes + LEAD_BYTES, size - LEAD_BYTES - TAIL_BYTES);
    if (!r.text(read.system, REPLAY_LONGEST_SYSTEM) || !printable(read.system)) {
        return fail(why, "bad system name");
    }
    j.map = r.i32();
    j.craft = r.i32();
    j.role = r.i32();
    j.netMode = r.i32();
    j.rivalCraft = r.i32();
    // If the data ends within these fixed fields they read as 0, which may pass the range checks;
    // the reader stays marked short, and a later isShort check refuses the file.
    const uint8_t flags = r.u8();
    j.seed = r.u32();
    if (j.map < 0 || j.map > MOST_MAP) return fail(why, "course out of range");
    if (!isCraft(j.craft) || !isCraft(j.rivalCraft)) return fail(why, "craft out of range");
    if (j.role < 0 || j.role > MOST_ROLE) return fail(why, "role out of range");
    if ((flags & ~KNOWN_FLAGS) != 0) return fail(why, "unknown flags");
    j.rivalConnected = (flags & FLAG_RIVAL_CONNECTED) != 0;
    j.rivalLiftHeld = (flags & FLAG_RIVAL_LIFT) != 0;
    j.ghostShown = (flags & FLAG_GHOST_SHOWN) != 0;
    j.ghostFlew = (flags & FLAG_GHOST_FLEW) != 0;

    const size_t fileCount = r.u16();
    if (fileCount > REPLAY_MOST_FILES) return fail(why, "too many files");
    for (size_t i = 0; i < fileCount; ++i) {
        ReplayFile file;
        if (!r.text(file.path, REPLAY_LONGEST_NAME)) return fail(why, "files cut short");
        file.checksum = r.u32();
        read.files.push_back(file);
    }

    const uint32_t ghostSize = r.u32();
    const uint8_t* ghost = nullptr;
    if (!r.take(ghostSize, ghost)) return fail(why, "ghost run cut short");
    // Refuses both mismatches: a flag with no run, and a run with no flag.
    if (j.ghostFlew != (ghostSize > 0)) return fail(why, "ghost run without its flag");
    if (j.ghostFlew) {
        // The run's own course checksum is taken here; sameFilesAsLoaded holds it against the
        // course.
        const uint32_t claimed = ghostSize >= 16 ? (ghost[12] | ghost[13] << 8 | ghost[14] << 16 |
                                                    static_cast<uint32_t>(ghost[15]) << 24)
                                                 : 0;
        std::string ghostWhy;
        if (!decodeBestRun(ghost, ghostSize, j.map, claimed, j.ghostRun, ghostWhy)) {
            return fail(why, "ghost run: " + ghostWhy);
        }
    }

    const uint32_t entryCount = r.u32();
    // Every entry takes at least five bytes: a count beyond that is a lie about the rest.
    if (entryCount > JOURNAL_MOST_ENTRIES || entryCount > r.remaining() / 5) {
        return fail(why, "too many entries");
    }
    // The count is bounded by the bytes left, so a small file cannot ask for a large allocation:
    // with 40 bytes remaining, at most 8 entries pass.
    j.entries.reserve(entryCount);
    int32_t lastFrame = 0;
    for (uint32_t i = 0; i < entryCount; ++i) {
        const uint8_t kind = r.u8();
        JournalEntry entry;
        entry.frame = r.i32();
        // Has to come before the kind is used, since a read past the end gives 0, which is the
        // valid kind LiftDown.
        if (r.isShort()) return fail(why, "entries cut short");
        if (kind >= RACE_INPUT_COUNT)
            return fail(why, "entry " + std::to_string(i) + " of no kind");
        entry.input = static_cast<RaceInput>(kind);
        // Equal frames are allowed because several inputs can arrive within one frame. Starting
        // from 0 also refuses negative frames.
        if (entry.frame < lastFrame)
            return fail(why, "entry " + std::to_string(i) + " out of order");
        lastFrame = entry.frame;
        if (hasKey(entry.input)) {
            entry.key = r.u32();
        } else if (entry.input == RaceInput::Message) {
            const size_t messageSize = r.u16();
            const uint8_t* message = nullptr;
            if (!r.take(messageSize, message)) return fail(why, "entries cut short");
            // The stored size must agree with the message's own header, because messageAt later
            // works out the length from the header alone. The minimum size is tested first so that
            // lengthField has its bytes to read.
            if (messageSize < static_cast<size_t>(MESSAGE_HEADER_SIZE) ||
                lengthField(message) < 0 ||
                messageSize != static_cast<size_t>(MESSAGE_HEADER_SIZE + lengthField(message))) {
                return fail(why, "message " + std::to_string(i) + " has a bad length");
            }
            if (j.messageBytes.size() + messageSize > JOURNAL_MOST_MESSAGE_BYTES) {
                return fail(why, "too many message bytes");
            }
            // The offset is taken before the bytes are appended, the same way noteMessage does it,
            // so it points at the start of this message.
            entry.key = static_cast<uint32_t>(j.messageBytes.size());
            j.messageBytes.insert(j.messageBytes.end(), message, message + messageSize);
        }
        if (r.isShort()) return fail(why, "entries cut short");
        j.entries.push_back(entry);
    }

    const uint32_t hashCount = r.u32();
    // A hash takes 4 + 8 + 8 = 20 bytes, so 100 remaining bytes allow at most 5 of them.
    if (hashCount > r.remaining() / 20) return fail(why, "hashes cut short");
    int32_t lastHashed = -1;
    for (uint32_t i = 0; i < hashCount; ++i) {
        FrameHash hash;
        hash.frame = r.i32();
        hash.state = r.u64();
        hash.picture = r.u64();
        // Frames must rise strictly and be multiples of HASH_EVERY: 0, 10, 20 pass, while a second
        // 10 or a 15 is refused. The start value of -1 is what lets frame 0 through.
        if (hash.frame <= lastHashed || hash.frame % HASH_EVERY != 0) {
            return fail(why, "frame hash " + std::to_string(i) + " out of order");
        }
        lastHashed = hash.frame;
        j.hashes.push_back(hash);
    }
    if (r.isShort()) return fail(why, "cut short");
    if (r.remaining() != 0) return fail(why, "bytes after the hashes");
    replay = std::move(read);
    return true;
}

std::vector<std::string> raceFilePaths(int32_t map, int32_t craft, int32_t rivalCraft,
                                       bool rivalFlies) {
    std::vector<std::string> paths = {
        numbered("./TileMap/TileMap%d.txt", map),
        numbered("./image/맵칩%d.bmp", map),
        numbered("./image/field%d.bmp", map),
        "./image/폭발.bmp",
        "./image/충돌.bmp",
        "./image/num2.bmp",
        "./image/num.bmp",
        "./image/item.bmp",
        "./image/life.bmp",
    };
    for (int32_t kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        paths.push_back(numbered(ITEM_USED_PICTURE, kind));
        // Held pictures are numbered from 1, so kind 0 has its used picture under 0 and its held
        // picture under 1.
        paths.push_back(numbered(ITEM_HELD_PICTURE, kind + 1));
    }
    addCraftPictures(paths, craft);
    // Two flyers of the same craft share their pictures, so these are listed once.
    if (rivalFlies && rivalCraft != craft) addCraftPictures(paths, rivalCraft);
    paths.push_back(numbered(TRACK_RACE_PATTERN, map));
    paths.push_back(EFFECT_CRASH_PATH);
    return paths;
}

std::vector<ReplayFile> raceFiles(int32_t map, int32_t craft, int32_t rivalCraft, bool rivalFlies) {
    std::vector<ReplayFile> files;
    std::vector<uint8_t> bytes;
    for (const std::string& path : raceFilePaths(map, craft, rivalCraft, rivalFlies)) {
        // The buffer is reused between files; clearing it keeps one file's bytes out of the next
        // checksum. The result of the read is not tested, so every path stays in the list with the
        // checksum of whatever the buffer then holds.
        bytes.clear();
        // Pictures, the track and the effect: none is read beyond what its kind may have.
        readFileBytes(path, bytes, std::max(PICTURE_MAX_FILE_BYTES, MUSIC_MAX_FILE_BYTES));
        files.push_back({path, checksumBytes(bytes.data(), bytes.size())});
    }
    return files;
}

bool sameFilesAsLoaded(const Replay& replay, std::vector<std::string> loaded, std::string& why) {
    const RaceJournal& j = replay.journal;
    // The shell plays the course's track and keeps the effect ready around the race.
    loaded.push_back(raceTrack(j.map));
    // The list was passed by value, so these two additions do not reach the caller's copy.
    loaded.push_back(EFFECT_CRASH_PATH);
    // Only a name the race itself loads is read here: a file cannot make this read another.
    for (const ReplayFile& file : replay.files) {
        // All names are checked in a loop of their own before the first file is opened. The check
        // goes one way: a loaded file that the replay does not list is not reported.
        if (std::find(loaded.begin(), loaded.end(), file.path) == loaded.end()) {
            return fail(why, "names " + file.path + ", which its race does not load");
        }
    }
    std::vector<uint8_t> bytes;
    for (const ReplayFile& file : replay.files) {
        bytes.clear();
        readFileBytes(file.path, bytes, std::max(PICTURE_MAX_FILE_BYTES, MUSIC_MAX_FILE_BYTES));
        if (checksumBytes(bytes.data(), bytes.size()) != file.checksum) {
            return fail(why, "flown with another " + file.path);
        }
    }
    // The ghost's run carries the checksum of the course it was flown on, which decodeReplay took
    // over unchecked, so it is compared with the present course here.
    if (j.ghostFlew && j.ghostRun.courseChecksum != courseChecksum(j.map)) {
        return fail(why, "its ghost flew another version of the course");
    }
    return true;
}

Replay replayOfJournal(const RaceJournal& journal, const std::string& system) {
    Replay replay;
    replay.system = system;
    replay.journal = journal;
    // In a race against a ghost the second flyer's pictures are those of the ghost's craft,
    // whatever rivalCraft says. The checksums come from the files as they are on disk at this
    // call, so it belongs close to the race itself.
    const int32_t rivalCraft = journal.ghostFlew ? journal.ghostRun.craft : journal.rivalCraft;
    replay.files = raceFiles(journal.map, journal.craft, rivalCraft,
                             journal.rivalConnected || journal.ghostFlew);
    return replay;
}

bool loadReplay(const std::string& path, Replay& replay, std::string& why) {
    std::vector<uint8_t> bytes;
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), error);
    if (error) return fail(why, "cannot be read");
    if (size > REPLAY_MOST_BYTES) return fail(why, "too big");
    // The limit is passed again because the file may have grown since its size was asked.
    if (!readFileBytes(path, bytes, REPLAY_MOST_BYTES)) return fail(why, "cannot be read");
    return decodeReplay(bytes.data(), bytes.size(), replay, why);
}

// The new name no longer ends in the replay suffix, so keptRaces skips it:
// race-000007.replay.damaged is neither offered as the newest nor counted or removed by keep. If
// the rename fails, the file stays where it was.
void setReplayAside(const std::string& path) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::u8path(path),
                            std::filesystem::u8path(path + ".damaged"), error);
}

std::string ReplayShelf::keep(const std::vector<uint8_t>& bytes) const {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::u8path(folder), error);
    std::vector<Kept> kept = keptRaces(folder);
    // One past the highest number, and gaps are not filled: after 3, 4 and 7 comes 8, written as
    // race-000008.replay. The newest race thus has the highest number.
    const long long next = kept.empty() ? 1 : kept.back().number + 1;
    char name[48];
    std::snprintf(name, sizeof name, "%s%06lld%s", REPLAY_PREFIX, next, REPLAY_SUFFIX);
    const std::string path = folder + "/" + name;
    // Returns before any old race is removed, so a failed write costs nothing already kept. A
    // folder that could not be created also ends up here.
    if (!writeFileReplacing(path, bytes)) return {};
    kept.push_back({next, path});
    while (kept.size() > static_cast<size_t>(REPLAYS_KEPT)) {
        std::filesystem::remove(std::filesystem::u8path(kept.front().path), error);
        // The entry goes from the list even if its file could not be removed, so the loop ends;
        // the next call finds that file again and retries.
        kept.erase(kept.begin());
    }
    return path;
}

std::string ReplayShelf::newest() const {
    const std::vector<Kept> kept = keptRaces(folder);
    return kept.empty() ? std::string() : kept.back().path;
}

// This name lacks the race- prefix, so keep never counts or removes it and newest never returns
// it.
std::string ReplayShelf::bestPath(int32_t map) const {
    return folder + "/TileMap" + std::to_string(map) + ".best.replay";
}
