#pragma once
// The address the guest joins, as the player types it in the network menu: a dotted IPv4
// address or a host name, optionally followed by ':' and a port.
#include <cstdint>
#include <string>

// The settings file keeps at most this many characters of the host (a 16-character buffer).
constexpr size_t JOIN_HOST_CHARS = 15;
constexpr size_t JOIN_TEXT_CHARS = JOIN_HOST_CHARS + 6;

enum class JoinHostKind { Address, Name, Invalid };

struct JoinTarget {
    JoinHostKind kind = JoinHostKind::Invalid;
    std::string host;      // as typed
    uint32_t address = 0;  // host byte order, for an address
    uint16_t port = 0;
};

// Splits and checks the text; a missing port takes defaultPort. A host that starts with a
// number is meant as an address and must be four numbers of 0 to 255; anything else must be a
// host name (letters, digits, '-' and '.'); a port must be 1 to 65535.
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
