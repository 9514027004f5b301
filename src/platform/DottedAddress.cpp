#include <cstdio>

#include "platform/Socket.h"

// The text forms need no system call, so every backend shares them.
std::string dottedAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", address >> 24 & 0xFFu, address >> 16 & 0xFFu,
                  address >> 8 & 0xFFu, address & 0xFFu);
    return std::string(text);
}

namespace {

constexpr uint32_t NOT_AN_ADDRESS = 0xFFFFFFFFu;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One number of the text, in C's notation (0x hexadecimal, a leading 0 octal); false when it
// is not a number or does not fit 32 bits.
bool readPart(const char*& at, uint32_t& value) {
    if (!isDigit(*at)) return false;
    uint64_t number = 0;
    uint32_t base = 10;
    if (*at == '0') {
        ++at;
        base = 8;
        if (*at == 'x' || *at == 'X') {
            ++at;
            base = 16;
            if (hexValue(*at) < 0) return false;
        }
    }
    for (;; ++at) {
        const int digit = hexValue(*at);
        if (digit < 0 || (base != 16 && !isDigit(*at))) break;
        if (static_cast<uint32_t>(digit) >= base) return false;
        number = number * base + static_cast<uint32_t>(digit);
        if (number > 0xFFFFFFFFu) return false;
    }
    value = static_cast<uint32_t>(number);
    return true;
}

}  // namespace

// inet_addr's rules: one to four numbers; the last fills the bits the others leave.
uint32_t parseDottedAddress(const char* text) {
    if (text == nullptr) return NOT_AN_ADDRESS;
    uint32_t parts[4] = {};
    int count = 0;
    const char* at = text;
    for (;;) {
        if (!readPart(at, parts[count])) return NOT_AN_ADDRESS;
        ++count;
        if (*at != '.') break;
        if (count == 4) return NOT_AN_ADDRESS;
        ++at;
    }
    if (*at != '\0' && !isSpace(*at)) return NOT_AN_ADDRESS;
    const uint32_t last = parts[count - 1];
    const int lastBits = 32 - 8 * (count - 1);
    if (lastBits < 32 && last >> lastBits != 0) return NOT_AN_ADDRESS;
    uint32_t address = last;
    for (int i = 0; i < count - 1; ++i) {
        if (parts[i] > 0xFF) return NOT_AN_ADDRESS;
        address |= parts[i] << (24 - 8 * i);
    }
    return address;
}
