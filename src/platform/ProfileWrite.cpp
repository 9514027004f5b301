/*
 * Sets keys in one section of an INI file by splitting the whole file into lines, editing those in
 * memory and handing the joined text to replaceFile in one call. Nothing is written until every
 * entry has been applied, so the checks for refused and read-only files can return early with the
 * file untouched.
 */
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Profile.h"

namespace {

std::string trimmedCopy(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    // Text made up only of blanks has no first character to start from and gives an empty string.
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Names compare without case, as the profile functions compare them.
bool sameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i], y = b[i];
        // Only the letters a to z are folded; other bytes must match exactly.
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    // Both names must end together, or "Key" would match "KeyTwo".
    return i == a.size() && b[i] == '\0';
}

void setKey(std::vector<std::string>& lines, const char* section, const char* key,
            const std::string& value) {
    const std::string entry = std::string(key) + "=" + value;
    bool inSection = false, sectionSeen = false;
    // With the lines "[A]", "x=1", "" and "[B]", a new key of A goes in at index 2, ahead of the
    // blank line that separates the sections.
    size_t sectionEnd = 0;  // after the section's last key: where a new key goes
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trimmedCopy(lines[i]);
        if (!line.empty() && line[0] == '[') {
            if (inSection) break;  // only the first section of the name counts
            size_t close = line.find(']');
            // The name starts at index 1, so its length is close - 1: 2 for "[ab]". A header
            // without a closing bracket takes the rest of the line as its name.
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
            // The whole line is replaced, so the key takes the caller's spelling and any spacing
            // around the equals sign goes. Later duplicates of the key stay as they are.
            lines[i] = entry;
            return;
        }
    }
    if (sectionSeen) {
        lines.insert(lines.begin() + static_cast<long>(sectionEnd), entry);
    } else {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    }
}

}  // namespace

ProfileWriteResult writeProfileStrings(const char* section,
                                       const std::vector<ProfileEntry>& entries, const char* file,
                                       std::string* why) {
    if (section == nullptr || file == nullptr) return ProfileWriteResult::Failed;
    // All keys are checked before the file is read, so a null one leaves everything unchanged.
    for (const ProfileEntry& entry : entries) {
        if (entry.key == nullptr) return ProfileWriteResult::Failed;
    }
    std::string bytes, reason;
    const FileRead read = readWholeFile(file, SETTINGS_MAX_FILE_BYTES, bytes, reason);
    // Its lines would be lost from the new file.
    if (read == FileRead::Refused) {
        if (why != nullptr) *why = reason;
        return ProfileWriteResult::Failed;
    }
    // A rename would replace a read-only file as readily as any other, so it is asked first.
    if (read == FileRead::Read && isReadOnlyFile(file)) {
        if (why != nullptr) *why = std::string(file) + " is read-only";
        return ProfileWriteResult::ReadOnly;
    }
    std::vector<std::string> lines;
    bool crlf = false;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        // A last line without a newline still counts; it gets one when the text is joined.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            // One line ending in CRLF makes the whole file be written with CRLF.
            crlf = true;
        }
        lines.push_back(line);
        at = end + 1;
    }
    // Each entry sees the edits before it: new keys keep their given order, and of a repeated key
    // the last value stays.
    for (const ProfileEntry& entry : entries) setKey(lines, section, entry.key, entry.value);
    std::string text;
    for (const std::string& line : lines) text += line + (crlf ? "\r\n" : "\n");
    return replaceFile(file, text, why) ? ProfileWriteResult::Written : ProfileWriteResult::Failed;
}

bool writeProfileString(const char* section, const char* key, const std::string& value,
                        const char* file) {
    return writeProfileStrings(section, {{key, value}}, file) == ProfileWriteResult::Written;
}
