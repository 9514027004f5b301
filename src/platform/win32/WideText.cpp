/*
 * Converts between UTF-8 and UTF-16 in two calls, one for the length and one to fill a string of
 * that size; null or empty input gives an empty string.
 */
#include "platform/win32/WideText.h"

#include <windows.h>

std::wstring widen(const char* utf8) {
    if (utf8 == nullptr || *utf8 == '\0') {
        return std::wstring();
    }
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (length <= 1) {
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), length);
    // The length counts the terminator: "abc" gives 4, cut to 3.
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

std::string narrow(const wchar_t* utf16, int length) {
    if (utf16 == nullptr || length == 0) {
        return std::string();
    }
    int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return std::string();
    }
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16, length, text.data(), bytes, nullptr, nullptr);
    // Only a negative length brings the terminator into the count; an explicit length converts
    // just those units.
    if (length < 0 && !text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}
