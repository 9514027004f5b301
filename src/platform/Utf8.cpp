#include "platform/Utf8.h"

size_t utf8Cut(const char* text, size_t length, size_t maxBytes) {
    if (text == nullptr) return 0;
    if (length <= maxBytes) return length;
    size_t end = maxBytes;
    // Continuation bytes are 10xxxxxx: the character that starts before them is left out.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

std::string utf8Prefix(std::string text, int maxBytes) {
    if (maxBytes <= 0) return std::string();
    text.resize(utf8Cut(text.c_str(), text.size(), static_cast<size_t>(maxBytes)));
    return text;
}
