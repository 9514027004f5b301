#pragma once
// The best run of a course as it is kept on disk: who flew it, how long it took and the messages
// its flyer would have sent to a rival, each with the frame it was sent in.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t BEST_RUN_VERSION = 1;
constexpr int32_t BEST_RUN_MAX_FRAMES = 360000;  // an hour of frames
constexpr uint32_t BEST_RUN_MAX_RECORDS = 65536;
constexpr int32_t BEST_RUN_LONGEST_MESSAGE = 12;

// One message in the wire layout (header and payload) and the race frame it belongs to.
struct RunRecord {
    int32_t frame = 0;
    uint8_t size = 0;
    std::array<uint8_t, BEST_RUN_LONGEST_MESSAGE> bytes{};
};

struct BestRun {
    int32_t map = 0;
    uint32_t courseChecksum = 0;
    int32_t craft = 0;
    int32_t frames = 0;
    std::vector<RunRecord> records;
};

// The file's bytes: magic, version, map, course checksum, craft, time, record count, records
// (frame, then the message), and a checksum of everything before it.
std::vector<uint8_t> encodeBestRun(const BestRun& run);
// False, with the reason in `why`, for anything that is not a whole, undamaged run of this
// version flown on this course (map and checksum as given).
bool decodeBestRun(const uint8_t* bytes, size_t size, int32_t map, uint32_t courseChecksum,
                   BestRun& run, std::string& why);
// Whether the message is one a racing flyer sends, of the right length, with its fields in
// range: the only messages a run may hold.
bool validRunMessage(const uint8_t* message, size_t size);

// FNV-1a, 32 bits; `hash` carries on from earlier bytes.
uint32_t checksumBytes(const uint8_t* bytes, size_t size, uint32_t hash = 2166136261u);
// The checksum of a course: its map file and its tile sheet, as the race reads them.
uint32_t courseChecksum(int32_t map);

// The largest file a run of the most records may have: head, records, checksum.
constexpr size_t BEST_RUN_MAX_FILE_BYTES =
    4 + 4 * 6 + size_t{BEST_RUN_MAX_RECORDS} * (4 + BEST_RUN_LONGEST_MESSAGE) + 4;
// The course files hashed into a course's checksum are never larger than the race reads.
constexpr size_t COURSE_MAP_MAX_FILE_BYTES = size_t{4} << 20;

// Reads and writes the file, never throwing; a read of anything but a missing file that fails
// says so in one line on standard error. A write goes to a temporary name that is then renamed
// over the old file, so an interrupted save never leaves half a run; `why` says why it failed.
bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes);
bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string* why = nullptr);
