/*
 * Packs a flown run into a flat byte string, numbers low byte first, and unpacks it again,
 * refusing bytes that fail a check. Encoding appends head, records and a closing checksum over all
 * that precedes it. Decoding walks the same offsets and hands the run to the caller only after the
 * last check, so a refused file leaves the caller's run as it was. The course checksum in the head
 * ties a run to the map and tile picture bytes it was flown on.
 */
#include "race/BestRun.h"

#include <algorithm>
#include <cstdio>

#include "protocol/Protocol.h"
#include "platform/FileSystem.h"
#include "platform/Surface.h"
#include "race/Race.h"

namespace {

constexpr std::array<uint8_t, 4> MAGIC = {'T', 'V', 'B', 'R'};
// Magic, version, map, checksum, craft, frames, record count.
constexpr size_t HEAD_BYTES = 4 + 4 * 6;
constexpr size_t TAIL_BYTES = 4;
constexpr size_t FRAME_BYTES = 4;

// What a racing flyer tells its rival: its inputs, crashes, items, position and its end.
constexpr std::array<uint32_t, 6> RUN_KINDS = {MSG_LIFT, MSG_BOOST, MSG_CRASH,
                                               MSG_ITEM, MSG_OUT,   MSG_POSITION};

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t getU32(const uint8_t* at) {
    // Each byte is widened before its shift, because at[3] as a plain int could be shifted into
    // the sign bit.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

int32_t getI32(const uint8_t* at) { return static_cast<int32_t>(getU32(at)); }

int16_t getI16(const uint8_t* at) {
    // The bytes FF FF come back as -1, so a negative length stays visible to the check in
    // decodeBestRun.
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

}  // namespace

// With size 0 the hash comes back unchanged and bytes is not read; courseChecksum gets its start
// value that way, from a null pointer.
uint32_t checksumBytes(const uint8_t* bytes, size_t size, uint32_t hash) {
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

bool validRunMessage(const uint8_t* message, size_t size) {
    // Two Int fields are the largest payload in the table; the limit also keeps the cast to
    // int32_t below from cutting a large size.
    if (size > static_cast<size_t>(MESSAGE_HEADER_SIZE + 2 * 4)) return false;
    // Stored as this program sends them, so held to the ranges of a received message.
    const int32_t kind = checkedKind(NetSide::Host, message, static_cast<int32_t>(size));
    return std::any_of(RUN_KINDS.begin(), RUN_KINDS.end(),
                       [kind](uint32_t k) { return kind == static_cast<int32_t>(k); });
}

std::vector<uint8_t> encodeBestRun(const BestRun& run) {
    std::vector<uint8_t> out(MAGIC.begin(), MAGIC.end());
    putU32(out, BEST_RUN_VERSION);
    putU32(out, static_cast<uint32_t>(run.map));
    putU32(out, run.courseChecksum);
    putU32(out, static_cast<uint32_t>(run.craft));
    putU32(out, static_cast<uint32_t>(run.frames));
    putU32(out, static_cast<uint32_t>(run.records.size()));
    for (const RunRecord& record : run.records) {
        putU32(out, static_cast<uint32_t>(record.frame));
        // No separate length is stored: the message's own header carries it, and decodeBestRun
        // reads it from there. A 12-byte message takes 16 bytes with its frame.
        out.insert(out.end(), record.bytes.begin(), record.bytes.begin() + record.size);
    }
    putU32(out, checksumBytes(out.data(), out.size()));
    return out;
}

bool decodeBestRun(const uint8_t* bytes, size_t size, int32_t map, uint32_t courseSum, BestRun& run,
                   std::string& why) {
    // At least 28 + 4 = 32 bytes, so the head can be read and the subtractions of TAIL_BYTES
    // cannot wrap.
    if (size < HEAD_BYTES + TAIL_BYTES) {
        why = "too short";
        return false;
    }
    if (!std::equal(MAGIC.begin(), MAGIC.end(), bytes)) {
        why = "not a best-run file";
        return false;
    }
    // Tested before the checksum, so a file of another version is reported as that and not as
    // damaged.
    const uint32_t version = getU32(bytes + 4);
    if (version != BEST_RUN_VERSION) {
        why = "format version " + std::to_string(version) + ", this game reads " +
              std::to_string(BEST_RUN_VERSION);
        return false;
    }
    if (getU32(bytes + size - TAIL_BYTES) != checksumBytes(bytes, size - TAIL_BYTES)) {
        why = "damaged (checksum)";
        return false;
    }
    BestRun read;
    read.map = getI32(bytes + 8);
    read.courseChecksum = getU32(bytes + 12);
    read.craft = getI32(bytes + 16);
    read.frames = getI32(bytes + 20);
    const uint32_t count = getU32(bytes + 24);
    if (read.map != map) {
        why = "made for course " + std::to_string(read.map);
        return false;
    }
    if (read.courseChecksum != courseSum) {
        why = "flown on another version of the course";
        return false;
    }
    if (!isCraft(read.craft)) {
        why = "craft out of range";
        return false;
    }
    if (read.frames <= 0 || read.frames > BEST_RUN_MAX_FRAMES) {
        why = "time out of range";
        return false;
    }
    // Checked ahead of reserve, so that a wrong count cannot ask for a huge allocation.
    if (count > BEST_RUN_MAX_RECORDS) {
        why = "too many records";
        return false;
    }
    size_t at = HEAD_BYTES;
    const size_t end = size - TAIL_BYTES;
    int32_t lastFrame = 0;
    read.records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The unsigned difference cannot wrap: each record is measured against end before at steps
        // over it. The length may be read only once a frame and a header are known to fit.
        if (end - at < FRAME_BYTES + MESSAGE_HEADER_SIZE) {
            why = "records cut short";
            return false;
        }
        RunRecord record;
        record.frame = getI32(bytes + at);
        const int16_t length = getI16(bytes + at + FRAME_BYTES + 2);
        // A negative length counts as 0 here only to avoid wrapping in size_t; the next test
        // refuses it.
        const size_t total =
            static_cast<size_t>(MESSAGE_HEADER_SIZE) + static_cast<size_t>(length < 0 ? 0 : length);
        if (length < 0 || total > record.bytes.size() || end - at - FRAME_BYTES < total) {
            why = "record " + std::to_string(i) + " has a bad length";
            return false;
        }
        // Equal frames pass, so several messages can share one: after frame 120, 120 is accepted
        // and 119 is not.
        if (record.frame < lastFrame || record.frame > read.frames) {
            why = "record " + std::to_string(i) + " out of order";
            return false;
        }
        if (!validRunMessage(bytes + at + FRAME_BYTES, total)) {
            why = "record " + std::to_string(i) + " is not a racing message";
            return false;
        }
        record.size = static_cast<uint8_t>(total);
        std::copy(bytes + at + FRAME_BYTES, bytes + at + FRAME_BYTES + total, record.bytes.begin());
        read.records.push_back(record);
        lastFrame = record.frame;
        at += FRAME_BYTES + total;
    }
    if (at != end) {
        why = "bytes after the records";
        return false;
    }
    run = std::move(read);
    return true;
}

// The old content of bytes is replaced even when the read fails, so the caller must go by the
// result.
bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes) {
    std::string read;
    const bool ok = readGameFile(path, maxBytes, read) == FileRead::Read;
    bytes.assign(read.begin(), read.end());
    return ok;
}

bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string* why) {
    return replaceFile(path, std::string(bytes.begin(), bytes.end()), why);
}

uint32_t courseChecksum(int32_t map) {
    char path[96];
    uint32_t hash = checksumBytes(nullptr, 0);
    std::vector<uint8_t> bytes;
    std::snprintf(path, sizeof path, "./TileMap/TileMap%d.txt", map);
    // A file that cannot be read adds nothing, and a sum is still returned, made from what
    // remains.
    if (readFileBytes(path, bytes, COURSE_MAP_MAX_FILE_BYTES)) {
        hash = checksumBytes(bytes.data(), bytes.size(), hash);
    }
    // A separator, so that bytes moved from one file to the other change the sum.
    const uint8_t separator = 0xFF;
    hash = checksumBytes(&separator, 1, hash);
    std::snprintf(path, sizeof path, "./image/맵칩%d.bmp", map);
    bytes.clear();
    if (readFileBytes(path, bytes, PICTURE_MAX_FILE_BYTES)) {
        hash = checksumBytes(bytes.data(), bytes.size(), hash);
    }
    return hash;
}
