#include "platform/Profile.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Utf8.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& text, size_t begin, size_t end) {
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool sameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

bool readWholeFile(const char* path, std::string& contents) {
    return readGameFile(path, SETTINGS_MAX_FILE_BYTES, contents) == FileRead::Read;
}

// The value of the first key of that name in the first section of that name, as written.
bool findValue(const char* section, const char* key, const char* path, std::string& value) {
    std::string contents;
    if (section == nullptr || key == nullptr || path == nullptr || !readWholeFile(path, contents)) {
        return false;
    }
    size_t pos = contents.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    bool inSection = false;
    bool sectionSeen = false;
    while (pos < contents.size()) {
        size_t end = contents.find('\n', pos);
        if (end == std::string::npos) end = contents.size();
        std::string line = trimmed(contents, pos, end);
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            std::string name = trimmed(line, 1, close == std::string::npos ? line.size() : close);
            if (inSection) return false;  // only the first section of the name counts
            inSection = !sectionSeen && sameName(name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection) continue;
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        if (sameName(trimmed(line, 0, equals), key)) {
            value = trimmed(line, equals + 1, line.size());
            return true;
        }
    }
    return false;
}

// The value as the system hands it out: a value in a matching pair of quotes loses them.
bool profileValue(const char* section, const char* key, const char* path, std::string& value) {
    if (!findValue(section, key, path, value)) return false;
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
        value = value.substr(1, value.size() - 2);
    }
    return true;
}

}  // namespace

std::string readProfileString(const char* section, const char* key, const char* fallback,
                              int maxChars, const char* file) {
    std::string value;
    if (!profileValue(section, key, file, value)) {
        // The default loses its trailing blanks, as the system strips them.
        value = fallback != nullptr ? fallback : "";
        while (!value.empty() && isBlank(value.back())) value.pop_back();
    }
    return utf8Prefix(value, maxChars);
}

int readProfileInt(const char* section, const char* key, int fallback, const char* file) {
    std::string value;
    // An empty value counts as missing, as the system reads it.
    if (!profileValue(section, key, file, value) || value.empty()) {
        return fallback;
    }
    size_t i = 0;
    bool negative = false;
    if (value[i] == '+' || value[i] == '-') {
        negative = value[i] == '-';
        ++i;
    }
    // Digits past 32 bits wrap around, as the system's conversion does.
    uint32_t number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10u + static_cast<uint32_t>(value[i] - '0');
    }
    if (negative) number = 0u - number;
    return static_cast<int>(number);
}
