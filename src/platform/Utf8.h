#pragma once
// Cutting UTF-8 texts without splitting a character, the same on every backend.
#include <cstddef>
#include <string>

// Where a text of `length` bytes may end so that it has at most maxBytes: never inside a
// character.
size_t utf8Cut(const char* text, size_t length, size_t maxBytes);
// The text's first bytes, at most maxBytes of them (none for 0 or less), ending between
// characters, so a caller's fixed buffer never ends inside one.
std::string utf8Prefix(std::string text, int maxBytes);
