#include <sys/mman.h>

#include <cstdint>

#include "platform/Surface.h"

namespace {

constexpr size_t HUGE_PAGE = size_t{2} << 20;
constexpr size_t PAGE = 4096;

size_t pagesOf(size_t bytes) { return (bytes + PAGE - 1) / PAGE * PAGE; }

}  // namespace

// A mapping of its own, starting on a 2 MB boundary and asked to be backed by huge pages where
// the system allows it (transparent huge pages "madvise"); the part past the last whole 2 MB
// stays on small pages. The frame buffers and pictures are written once and then read every
// frame, so the hint is given before the first touch.
void* allocateLargePixels(size_t bytes) {
    const size_t length = pagesOf(bytes);
    if (length < bytes || length > SIZE_MAX - HUGE_PAGE) return nullptr;
    void* wide = mmap(nullptr, length + HUGE_PAGE, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (wide == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(wide);
    const uintptr_t aligned = (start + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    if (aligned > start) munmap(wide, aligned - start);
    const size_t after = start + length + HUGE_PAGE - (aligned + length);
    if (after > 0) munmap(reinterpret_cast<void*>(aligned + length), after);
    auto* memory = reinterpret_cast<void*>(aligned);
    madvise(memory, length, MADV_HUGEPAGE);
    return memory;
}

void freeLargePixels(void* memory, size_t bytes) {
    if (memory != nullptr) munmap(memory, pagesOf(bytes));
}
