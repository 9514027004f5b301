// Any datagram through the LAN search's reader, and through both sides of the search as if a
// receive had brought it: a foreign or broken datagram is ignored, one of ours changes only
// the list of found hosts, which never grows past its bound.
//
// Input: byte 0 picks the receiving side (bit 0: the answering host); the rest is the datagram.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/Discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* datagram = data + 1;
    const int length = static_cast<int>(size - 1);

    DiscoveryDatagram read;
    if (decodeDiscovery(datagram, length, read)) {
        // What the reader takes, the writer gives back byte for byte.
        const auto again = encodeDiscovery(read);
        for (int i = 0; i < DISCOVERY_DATAGRAM_SIZE; ++i) {
            if (again[static_cast<size_t>(i)] != datagram[i]) std::abort();
        }
        if (read.kind == DISCOVERY_ANSWER &&
            (read.port == 0 || read.craft < 0 || read.craft >= DISCOVERY_CRAFTS)) {
            std::abort();
        }
    }

    // No socket is opened: the sides take the datagram as their own socket's.
    static LanDiscovery side;
    side.searchSocket = 1001;
    side.answerSocket = 1002;
    side.mayAnswer = [] { return false; };
    const SocketHandle to = (data[0] & 1) ? side.answerSocket : side.searchSocket;
    for (int i = 0; i < 8; ++i) {
        side.takeDatagram(to, datagram, length, 0x0A000001u + static_cast<uint32_t>(i),
                          static_cast<uint16_t>(7000 + i));
    }
    if (side.found.size() > MAX_FOUND_HOSTS) std::abort();
    for (const FoundHost& host : side.found) {
        if (host.port == 0 || host.craft < 0 || host.craft >= DISCOVERY_CRAFTS) std::abort();
    }
    side.tick();
    return 0;
}
