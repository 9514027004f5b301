#pragma once
#include <cstddef>
#include <string>
#include <vector>

// A settings file is a few lines; a larger one is not read.
constexpr size_t SETTINGS_MAX_FILE_BYTES = size_t{1} << 20;

// INI settings with the system profile functions' rules: section and key names compare without
// case, the value is trimmed, a missing file, section or key gives the default.
// At most maxChars characters of the value are returned.
std::string readProfileString(const char* section, const char* key, const char* fallback,
                              int maxChars, const char* file);
int readProfileInt(const char* section, const char* key, int fallback, const char* file);

enum class ProfileWriteResult { Written, ReadOnly, Failed };

struct ProfileEntry {
    const char* key;
    std::string value;
};

// Sets the keys of the section to the values, keeping every other line of the file as it is; a
// missing file, section or key is added. The file is replaced whole, so a write that fails
// leaves it as it was, and a file marked read-only is left alone.
// `why` says why it was not Written.
ProfileWriteResult writeProfileStrings(const char* section,
                                       const std::vector<ProfileEntry>& entries, const char* file,
                                       std::string* why = nullptr);
// One key; false when the file is read-only or cannot be written.
bool writeProfileString(const char* section, const char* key, const std::string& value,
                        const char* file);
