/*
 * Turns typed join text into a checked host and port, and saves such a pair to the INI file.
 * parseJoinText trims the text, cuts it at the first colon, checks the port and then judges the
 * host by its first label. Failure is reported in the returned JoinTarget, through its kind and
 * refusal. No name is looked up here, so a Name target leaves with address 0.
 */
#include "net/JoinAddress.h"

#include <cctype>
#include <vector>

#include "platform/Profile.h"

namespace {

bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Gives one label more than there are dots, empty ones included: "a." gives "a" and "". The result
// is never empty, so parseJoinText may take front() of it.
std::vector<std::string> splitLabels(const std::string& text) {
    std::vector<std::string> labels;
    std::string label;
    for (char c : text) {
        if (c == '.') {
            labels.push_back(label);
            label.clear();
        } else {
            label += c;
        }
    }
    labels.push_back(label);
    return labels;
}

// Builds the address label by label, so a false return can leave part of it behind: "10.0.0.x"
// leaves 0x0A0000. The caller must go by the result, not by the address.
bool readStrictAddress(const std::string& text, uint32_t& address) {
    const std::vector<std::string> labels = splitLabels(text);
    if (labels.size() != 4) return false;
    address = 0;
    for (const std::string& label : labels) {
        // At most three digits, none missing, so std::stoi can neither throw nor overflow. It
        // reads decimal: "010" is 10.
        if (!allDigits(label) || label.size() > 3) return false;
        const int value = std::stoi(label);
        if (value > 255) return false;
        address = address << 8 | static_cast<uint32_t>(value);
    }
    return true;
}

bool isHostName(const std::string& text) {
    for (const std::string& label : splitLabels(text)) {
        if (label.empty() || label.size() > JOIN_LABEL_CHARS || label.front() == '-' ||
            label.back() == '-') {
            return false;
        }
        for (char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        }
    }
    return true;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Digits only, of any length (leading zeros are no harm), worth 1 to 65535.
bool readPort(const std::string& text, uint16_t& port) {
    if (!allDigits(text)) return false;
    uint32_t value = 0;
    for (char c : text) {
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // Tested at each digit, so value stays under 655360 and cannot wrap however long the text
        // is.
        if (value > 65535) return false;
    }
    if (value == 0) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

JoinTarget parseJoinText(const std::string& text, const std::string& defaultPort) {
    JoinTarget target;
    const std::string t = trimmed(text);
    const size_t colon = t.find(':');
    target.host = t.substr(0, colon);
    target.portText = colon == std::string::npos ? trimmed(defaultPort) : t.substr(colon + 1);
    if (!readPort(target.portText, target.port)) {
        target.refusal = "Not a port: " + target.portText;
        return target;
    }
    // Set ahead for every host failure below, and cleared at the end once a kind has been found.
    target.refusal = "Not an address: " + target.host;
    if (target.host.empty() || target.host.size() > JOIN_HOST_CHARS) {
        return target;
    }
    // "10.example" is refused as a bad address, while "3com.example" goes on to the name check
    // because its first label is not all digits.
    if (allDigits(splitLabels(target.host).front())) {
        // Numbers first: meant as an address, so no name lookup is tried.
        if (readStrictAddress(target.host, target.address)) target.kind = JoinHostKind::Address;
    } else if (isHostName(target.host)) {
        target.kind = JoinHostKind::Name;
    }
    if (target.kind != JoinHostKind::Invalid) target.refusal.clear();
    return target;
}

// The number goes through the same port check, so a default of 0 is refused when the text names no
// port.
JoinTarget parseJoinText(const std::string& text, uint16_t defaultPort) {
    return parseJoinText(text, std::to_string(defaultPort));
}

std::string joinText(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

bool isJoinTextCharacter(uint32_t code) {
    return (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') ||
           (code >= 'A' && code <= 'Z') || code == '.' || code == '-' || code == ':';
}

SaveOutcome saveJoinSettings(const std::string& file, const std::string& host, uint16_t port) {
    // Both keys in one write, so that a failure never keeps a new host with an old port.
    switch (writeProfileStrings("Server", {{"IP", host}, {"Port", std::to_string(port)}},
                                file.c_str())) {
        case ProfileWriteResult::Written:
            return SaveOutcome::Saved;
        case ProfileWriteResult::ReadOnly:
            return SaveOutcome::ReadOnly;
        case ProfileWriteResult::Failed:
            break;
    }
    return SaveOutcome::Failed;
}
