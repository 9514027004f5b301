#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Profile.h"

namespace {

std::string trimmedCopy(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Names compare without case, as the profile functions compare them.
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

}  // namespace

bool writeProfileString(const char* section, const char* key, const std::string& value,
                        const char* file) {
    if (section == nullptr || key == nullptr || file == nullptr) return false;
    const std::filesystem::path path = std::filesystem::u8path(file);
    std::vector<std::string> lines;
    bool crlf = false;
    {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
                crlf = true;
            }
            lines.push_back(line);
        }
    }
    const std::string entry = std::string(key) + "=" + value;
    bool inSection = false, sectionSeen = false, done = false;
    size_t sectionEnd = 0;  // after the section's last key: where a new key goes
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        const std::string line = trimmedCopy(lines[i]);
        if (!line.empty() && line[0] == '[') {
            if (inSection) break;  // only the first section of the name counts
            size_t close = line.find(']');
            const std::string name = trimmedCopy(
                line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            inSection = !sectionSeen && sameName(name, section);
            sectionSeen = sectionSeen || inSection;
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection || line.empty() || line[0] == ';') continue;
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        sectionEnd = i + 1;
        if (sameName(trimmedCopy(line.substr(0, equals)), key)) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done && sectionSeen) {
        lines.insert(lines.begin() + static_cast<long>(sectionEnd), entry);
    } else if (!done) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : lines) out << line << (crlf ? "\r\n" : "\n");
    out.flush();
    return static_cast<bool>(out);
}
