#include "net/JoinAddress.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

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

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The key of a "key=value" line, lowered; empty for any other line.
std::string keyOf(const std::string& line) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return std::string();
    return lowered(trimmed(line.substr(0, equals)));
}

bool isSectionLine(const std::string& line, std::string& name) {
    const std::string t = trimmed(line);
    if (t.size() < 2 || t.front() != '[') return false;
    const size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = lowered(trimmed(t.substr(1, close - 1)));
    return true;
}

bool markedReadOnly(const std::string& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error || !std::filesystem::exists(status)) return false;
    return (status.permissions() & std::filesystem::perms::owner_write) ==
           std::filesystem::perms::none;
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
    if (markedReadOnly(file)) {
        return SaveOutcome::ReadOnly;
    }
    std::vector<std::string> lines;
    bool crlf = false;
    {
        std::ifstream in(file, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
                crlf = true;
            }
            lines.push_back(line);
        }
    }
    const std::string ipLine = "IP=" + host;
    const std::string portLine = "Port=" + std::to_string(port);
    bool inServer = false;
    bool ipDone = false;
    bool portDone = false;
    size_t serverEnd = std::string::npos;  // where missing keys of the section go
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string section;
        if (isSectionLine(lines[i], section)) {
            inServer = section == "server" && serverEnd == std::string::npos;
            if (inServer) serverEnd = i + 1;
            continue;
        }
        if (!inServer) continue;
        const std::string key = keyOf(lines[i]);
        if (key == "ip" && !ipDone) {
            lines[i] = ipLine;
            ipDone = true;
        } else if (key == "port" && !portDone) {
            lines[i] = portLine;
            portDone = true;
        }
        if (!key.empty()) serverEnd = i + 1;
    }
    std::vector<std::string> missing;
    if (!ipDone) missing.push_back(ipLine);
    if (!portDone) missing.push_back(portLine);
    if (serverEnd == std::string::npos) {
        lines.push_back("[Server]");
        lines.insert(lines.end(), missing.begin(), missing.end());
    } else {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(serverEnd), missing.begin(),
                     missing.end());
    }
    std::ostringstream text;
    for (const std::string& line : lines) {
        text << line << (crlf ? "\r\n" : "\n");
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        return SaveOutcome::Failed;
    }
    out << text.str();
    out.flush();
    return out ? SaveOutcome::Saved : SaveOutcome::Failed;
}
