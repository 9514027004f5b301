#include "platform/Profile.h"

#include <windows.h>

#include <vector>

#include "platform/FileSystem.h"
#include "platform/Utf8.h"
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

// The profile functions read a file in the system's ANSI code page, or in UTF-16 with its
// mark. Our files are UTF-8: one with text beyond ASCII is handed to them as UTF-16, which
// every Windows reads alike; anything else goes to them as it is.
class ProfileFile {
public:
    explicit ProfileFile(const char* file) : original(fullPath(file)) {
        std::string bytes;
        const FileRead read =
            readGameFile(narrow(original.c_str()), SETTINGS_MAX_FILE_BYTES, bytes);
        if (read == FileRead::Refused) {
            // The profile functions would read it themselves: they get an empty file instead,
            // and so the defaults.
            useInstead(std::wstring(1, L'\xFEFF'));
            return;
        }
        if (read != FileRead::Read || !needsUtf16(bytes)) {
            return;
        }
        size_t skip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        int count = static_cast<int>(bytes.size() - skip);
        int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + skip, count,
                                         nullptr, 0);
        if (length <= 0) {
            return;  // not UTF-8: the system's code page may know it
        }
        std::wstring text(static_cast<size_t>(length) + 1, L'\xFEFF');
        MultiByteToWideChar(CP_UTF8, 0, bytes.data() + skip, count, text.data() + 1, length);
        useInstead(text);
    }
    ~ProfileFile() {
        if (!converted.empty()) {
            DeleteFileW(converted.c_str());
        }
    }
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    const wchar_t* path() const { return converted.empty() ? original.c_str() : converted.c_str(); }

private:
    // The profile functions read this UTF-16 text from a temporary file instead of the file.
    void useInstead(const std::wstring& text) {
        wchar_t folder[MAX_PATH + 1] = {};
        wchar_t name[MAX_PATH + 1] = {};
        if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"tvp", 0, name) == 0) {
            return;
        }
        HANDLE out = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (out == INVALID_HANDLE_VALUE) {
            DeleteFileW(name);
            return;
        }
        DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        DWORD written = 0;
        bool ok = WriteFile(out, text.data(), size, &written, nullptr) && written == size;
        CloseHandle(out);
        if (!ok) {
            DeleteFileW(name);
            return;
        }
        converted = name;
    }

    static bool needsUtf16(const std::string& bytes) {
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
            static_cast<unsigned char>(bytes[1]) == 0xFE) {
            return false;
        }
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                return true;
            }
        }
        return false;
    }

    std::wstring original;
    std::wstring converted;
};

}  // namespace

std::string readProfileString(const char* section, const char* key, const char* fallback,
                              int maxChars, const char* file) {
    if (maxChars <= 0) {
        return std::string();
    }
    std::wstring wideSection = widen(section);
    std::wstring wideKey = widen(key);
    std::wstring wideFallback = widen(fallback);
    ProfileFile profile(file);
    std::vector<wchar_t> value(static_cast<size_t>(maxChars) + 1, L'\0');
    DWORD length =
        GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), wideFallback.c_str(),
                                 value.data(), static_cast<DWORD>(value.size()), profile.path());
    return utf8Prefix(narrow(value.data(), static_cast<int>(length)), maxChars);
}

int readProfileInt(const char* section, const char* key, int fallback, const char* file) {
    std::wstring wideSection = widen(section);
    std::wstring wideKey = widen(key);
    ProfileFile profile(file);
    return static_cast<int>(
        GetPrivateProfileIntW(wideSection.c_str(), wideKey.c_str(), fallback, profile.path()));
}
