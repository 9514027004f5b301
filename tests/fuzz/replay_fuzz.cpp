// Replay files of any content through the reader. Every other input has its size field and its
// checksum made right first, so that the fuzzer gets past them to the fields; whatever is
// accepted must hold only entries the player can take and encode back to the very same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "race/Replay.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) != 0 && bytes.size() >= 16) {
        putU32(bytes, 8, static_cast<uint32_t>(bytes.size()));
        putU32(bytes, bytes.size() - 4, checksumBytes(bytes.data(), bytes.size() - 4));
    }
    Replay replay;
    std::string why;
    if (!decodeReplay(bytes.data(), bytes.size(), replay, why)) {
        check(!why.empty());
        return 0;
    }
    const RaceJournal& j = replay.journal;
    int32_t last = 0;
    for (const JournalEntry& entry : j.entries) {
        check(static_cast<uint8_t>(entry.input) < RACE_INPUT_COUNT);
        check(entry.frame >= last);
        last = entry.frame;
        const uint8_t* message = nullptr;
        if (entry.input == RaceInput::Message) check(j.messageAt(entry, message) >= 4);
    }
    for (const FrameHash& hash : j.hashes) check(hash.frame % HASH_EVERY == 0);
    const std::vector<uint8_t> again = encodeReplay(replay);
    check(again == bytes);
    return 0;
}
