#pragma once
// The game's texts and file names are UTF-8; Windows takes them as UTF-16 through the W calls, so
// Hangul works whatever the system's code page is.
#include <string>

std::wstring widen(const char* utf8);
std::string narrow(const wchar_t* utf16, int length = -1);
