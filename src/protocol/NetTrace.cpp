/*
 * Writes one text line per event, stamped in steady-clock microseconds, to a file named by the
 * environment. The trace calls share one handle from traceFile and return before reading the clock
 * when it is null.
 */
#include "protocol/NetTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

std::FILE* traceFile() {
    // Set on the first call and kept: a later change of the variable has no effect, a failed open
    // is not retried, and "w" empties an existing file.
    static std::FILE* file = [] {
        const char* path = std::getenv("TALVRIN_NET_TRACE");
        return path != nullptr && *path != '\0' ? std::fopen(path, "w") : nullptr;
    }();
    return file;
}

}  // namespace

void traceMessage(char direction, int32_t code) {
    std::FILE* file = traceFile();
    if (file == nullptr) return;
    using namespace std::chrono;
    const auto now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    std::fprintf(file, "%c %d %lld\n", direction, code, static_cast<long long>(now));
    // Flushed per line, so an abrupt end of the program does not lose buffered lines.
    std::fflush(file);
}

void traceRivalDrawn(int32_t drawnX, int32_t replicaStartX, int32_t replicaX) {
    std::FILE* file = traceFile();
    if (file == nullptr) return;
    using namespace std::chrono;
    const auto now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    std::fprintf(file, "d %d %d %d %lld\n", drawnX, replicaStartX, replicaX,
                 static_cast<long long>(now));
    std::fflush(file);
}

void tracePaint(bool begins) {
    std::FILE* file = traceFile();
    if (file == nullptr) return;
    using namespace std::chrono;
    const auto now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    std::fprintf(file, "p %d %lld\n", begins ? 1 : 0, static_cast<long long>(now));
    std::fflush(file);
}
