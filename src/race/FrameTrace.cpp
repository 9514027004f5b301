/*
 * Writes frame times through one file handle, where null means tracing is off.
 */
#include "race/FrameTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

std::FILE* traceFile() {
    // Runs once, on the first call: the variable is read then, an existing file is overwritten,
    // and a failed open leaves tracing off for good.
    static std::FILE* file = [] {
        const char* path = std::getenv("TALVRIN_FRAME_TRACE");
        return path != nullptr && *path != '\0' ? std::fopen(path, "w") : nullptr;
    }();
    return file;
}

}  // namespace

bool frameTraceOn() { return traceFile() != nullptr; }

int64_t frameTraceClock() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void traceFrame(int32_t frameNo, int64_t startedUs) {
    std::FILE* file = traceFile();
    if (file == nullptr) return;
    std::fprintf(file, "%d %lld\n", frameNo, static_cast<long long>(frameTraceClock() - startedUs));
    std::fflush(file);
}
