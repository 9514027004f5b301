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

bool readStrictAddress(const std::string& text, uint32_t& address) {
    const std::vector<std::string> labels = splitLabels(text);
    if (labels.size() != 4) return false;
    address = 0;
    for (const std::string& label : labels) {
        if (!allDigits(label) || label.size() > 3) return false;
        const int value = std::stoi(label);
        if (value > 255) return false;
        address = address << 8 | static_cast<uint32_t>(value);
    }
    return true;
}

bool isHostName(const std::string& text) {
    for (const std::string& label : splitLabels(text)) {
        if (label.empty() || label.front() == '-' || label.back() == '-') return false;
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

}  // namespace

JoinTarget parseJoinText(const std::string& text, uint16_t defaultPort) {
    JoinTarget target;
    const std::string t = trimmed(text);
    const size_t colon = t.find(':');
    target.host = t.substr(0, colon);
    target.port = defaultPort;
    if (colon != std::string::npos) {
        const std::string port = t.substr(colon + 1);
        if (!allDigits(port) || port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535) {
            return target;
        }
        target.port = static_cast<uint16_t>(std::stoi(port));
    }
    if (target.host.empty() || target.host.size() > JOIN_HOST_CHARS || target.port == 0) {
        return target;
    }
    if (allDigits(splitLabels(target.host).front())) {
        // Numbers first: meant as an address, so no name lookup is tried.
        if (readStrictAddress(target.host, target.address)) target.kind = JoinHostKind::Address;
        return target;
    }
    if (isHostName(target.host)) target.kind = JoinHostKind::Name;
    return target;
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
