#pragma once
// The address the guest joins, as the player types it in the network menu: a dotted IPv4
// address or a host name, optionally followed by ':' and a port.
#include <cstdint>
#include <string>

// A host name of the DNS at its longest; a dotted address is far shorter.
constexpr size_t JOIN_HOST_CHARS = 253;
constexpr size_t JOIN_LABEL_CHARS = 63;
// The host, ':' and a port of five digits.
constexpr size_t JOIN_TEXT_CHARS = JOIN_HOST_CHARS + 6;

enum class JoinHostKind { Address, Name, Invalid };

struct JoinTarget {
    JoinHostKind kind = JoinHostKind::Invalid;
    std::string host;      // as typed
    std::string portText;  // as typed, or the default
    uint32_t address = 0;  // host byte order, for an address
    uint16_t port = 0;
    // Why the text cannot be joined ("Not a port: 70000", "Not an address: 10.0.0.x"); empty
    // when it can.
    std::string refusal;
};

// Splits and checks the text; a missing port takes defaultPort, a port written in the settings
// file (which may be anything). A port must be a number from 1 to 65535. A host that starts
// with a number is meant as an address and must be four numbers of 0 to 255; anything else
// must be a host name of at most 253 characters, in labels of letters, digits and '-' of at
// most 63 each. A bad port is named before the host.
JoinTarget parseJoinText(const std::string& text, const std::string& defaultPort);
JoinTarget parseJoinText(const std::string& text, uint16_t defaultPort);
// "host:port", as the field shows it.
std::string joinText(const std::string& host, int port);
// Whether the field takes this character at all.
bool isJoinTextCharacter(uint32_t code);

enum class SaveOutcome { Saved, ReadOnly, Failed };

// Writes IP and Port of section Server into the INI file, keeping every other line (comments,
// other keys and sections) as it was; a missing section or key is added. A file marked
// read-only, or one whose write fails, is left as it was.
SaveOutcome saveJoinSettings(const std::string& file, const std::string& host, uint16_t port);
