// Best-run files of any content through the reader. The map and course checksum it is asked
// for are the ones the bytes claim, so that the fuzzer gets past them to the records; whatever
// is accepted must hold only racing messages and encode back to the very same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "race/BestRun.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

uint32_t claimed(const uint8_t* data, size_t size, size_t at) {
    if (size < at + 4) return 0;
    return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
           static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BestRun run;
    std::string why;
    const int32_t map = static_cast<int32_t>(claimed(data, size, 8));
    const uint32_t sum = claimed(data, size, 12);
    if (!decodeBestRun(data, size, map, sum, run, why)) {
        check(!why.empty());
        return 0;
    }
    int32_t last = 0;
    for (const RunRecord& record : run.records) {
        check(validRunMessage(record.bytes.data(), record.size));
        check(record.frame >= last && record.frame <= run.frames);
        last = record.frame;
    }
    const std::vector<uint8_t> again = encodeBestRun(run);
    check(again.size() == size && std::equal(again.begin(), again.end(), data));
    return 0;
}
