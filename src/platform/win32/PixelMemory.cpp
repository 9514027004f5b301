#include <new>

#include "platform/Surface.h"

// Large pages need a privilege a player does not have: the ordinary heap.
void* allocateLargePixels(size_t bytes) { return ::operator new(bytes, std::nothrow); }

void freeLargePixels(void* memory, size_t) { ::operator delete(memory); }
