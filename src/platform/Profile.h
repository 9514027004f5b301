#pragma once
#include <string>

// INI settings with the system profile functions' rules: section and key names compare without
// case, the value is trimmed, a missing file, section or key gives the default.
// At most maxChars characters of the value are returned.
std::string readProfileString(const char* section, const char* key, const char* fallback,
                              int maxChars, const char* file);
int readProfileInt(const char* section, const char* key, int fallback, const char* file);

// Sets the key of the section to the value, keeping every other line of the file as it is; a
// missing file, section or key is added. False when the file cannot be written.
bool writeProfileString(const char* section, const char* key, const std::string& value,
                        const char* file);
