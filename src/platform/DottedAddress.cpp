#include <cstdio>

#include "platform/Socket.h"

// The text form needs no system call, so every backend shares it.
std::string dottedAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", address >> 24 & 0xFFu, address >> 16 & 0xFFu,
                  address >> 8 & 0xFFu, address & 0xFFu);
    return std::string(text);
}
