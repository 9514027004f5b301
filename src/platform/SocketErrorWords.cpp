#include "platform/SocketErrorWords.h"

namespace {

struct Words {
    int code;
    const char* text;
};

// The errors a player meets when joining or hosting, in the words the C library of Linux uses
// for them: Windows' message table has no sentence for them under Wine, and both builds should
// say the same.
constexpr Words PLAYER_ERRORS[] = {
    {10048, "Address already in use"},            // WSAEADDRINUSE
    {10049, "Cannot assign requested address"},   // WSAEADDRNOTAVAIL
    {10050, "Network is down"},                   // WSAENETDOWN
    {10051, "Network is unreachable"},            // WSAENETUNREACH
    {10053, "Software caused connection abort"},  // WSAECONNABORTED
    {10054, "Connection reset by peer"},          // WSAECONNRESET
    {10060, "Connection timed out"},              // WSAETIMEDOUT
    {10061, "Connection refused"},                // WSAECONNREFUSED
    {10064, "Host is down"},                      // WSAEHOSTDOWN
    {10065, "No route to host"},                  // WSAEHOSTUNREACH
};

}  // namespace

const char* playerSocketErrorWords(int code) {
    for (const Words& words : PLAYER_ERRORS) {
        if (words.code == code) return words.text;
    }
    return nullptr;
}
