#include "platform/Profile.h"

#include <windows.h>

#include <vector>

#include "platform/win32/WideText.h"

namespace {

// A name without a folder would send the profile functions to the Windows folder; the game's
// "./Config.ini" means the working directory, so the path is made whole first.
std::wstring fullPath(const char* file) {
    std::wstring relative = widen(file);
    if (relative.empty()) {
        return relative;
    }
    DWORD needed = GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return relative;
    }
    std::wstring full(needed, L'\0');
    DWORD written = GetFullPathNameW(relative.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) {
        return relative;
    }
    full.resize(written);
    return full;
}

// Cuts at a character boundary, so a caller's fixed buffer never ends inside a character.
std::string firstBytes(std::string text, int maxBytes) {
    if (static_cast<int>(text.size()) <= maxBytes) {
        return text;
    }
    size_t end = static_cast<size_t>(maxBytes);
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

}  // namespace

std::string readProfileString(const char* section, const char* key, const char* fallback,
                              int maxChars, const char* file) {
    if (maxChars <= 0) {
        return std::string();
    }
    std::wstring wideSection = widen(section);
    std::wstring wideKey = widen(key);
    std::wstring wideFallback = widen(fallback);
    std::wstring path = fullPath(file);
    std::vector<wchar_t> value(static_cast<size_t>(maxChars) + 1, L'\0');
    DWORD length = GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(),
                                            wideFallback.c_str(), value.data(),
                                            static_cast<DWORD>(value.size()), path.c_str());
    return firstBytes(narrow(value.data(), static_cast<int>(length)), maxChars);
}

int readProfileInt(const char* section, const char* key, int fallback, const char* file) {
    std::wstring wideSection = widen(section);
    std::wstring wideKey = widen(key);
    std::wstring path = fullPath(file);
    return static_cast<int>(
        GetPrivateProfileIntW(wideSection.c_str(), wideKey.c_str(), fallback, path.c_str()));
}
