// Bytes from a hostile peer through the real framing and receive table of both sides, cut into
// receives at places the input chooses.
//
// Input: byte 0 picks the side (bit 0) ; bytes 1..8 are the receive sizes, used in turn; the
// rest is what the peer sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/NetGuest.h"
#include "net/NetHost.h"
#include "shell/Globals.h"

namespace {

constexpr size_t CUT_BYTES = 8;

void check(bool condition) {
    if (!condition) std::abort();
}

void checkState(const NetSocket* guest) {
    if (guest != nullptr) {
        check(0 <= guest->parseOffset);
        check(guest->parseOffset <= guest->fill);
        check(guest->fill <= RECV_COMPACT_THRESHOLD);
        check(netHost.guestCount == (guest->occupied ? 1 : 0));
    } else {
        check(0 <= netGuest.parseOffset);
        check(netGuest.parseOffset <= netGuest.fill);
        check(netGuest.fill <= RECV_COMPACT_THRESHOLD);
    }
}

// A guest record in use with no socket behind it, so a drop closes nothing real.
void occupyGuestRecord() {
    NetSocket& guest = netHost.guests[0];
    if (!guest.occupied) {
        guest.occupied = true;
        guest.handle = NO_SOCKET;
        guest.clearReceived();
        netHost.guestCount = 1;
    }
}

}  // namespace

// The window made during static initialisation leaves allocations of the system's video
// libraries behind at exit, in libraries without frame pointers, so no suppression can name them
// (and the full unwinder deadlocks in the software renderer's JIT). The network code allocates
// nothing, so leak checks are left out.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + CUT_BYTES) return 0;
    const bool host = (data[0] & 1) != 0;
    const uint8_t* cuts = data + 1;
    const uint8_t* stream = data + 1 + CUT_BYTES;
    const size_t length = size - 1 - CUT_BYTES;

    netHost.noticeWindow = nullptr;
    netHost.guests[0].occupied = false;
    netHost.guestCount = 0;
    netGuest.connection.handle = NO_SOCKET;
    netGuest.fill = 0;
    netGuest.parseOffset = 0;

    size_t at = 0;
    for (size_t turn = 0; at < length; ++turn) {
        // 1..1020 bytes: below, at and above one receive of RECV_CHUNK.
        const size_t want = 1 + static_cast<size_t>(cuts[turn % CUT_BYTES]) * 4;
        const size_t take = want < length - at ? want : length - at;
        if (host) {
            occupyGuestRecord();
            netHost.takeReceivedBytes(stream + at, static_cast<int>(take));
            checkState(&netHost.guests[0]);
        } else {
            netGuest.takeReceivedBytes(stream + at, static_cast<int>(take));
            checkState(nullptr);
        }
        at += take;
    }
    return 0;
}
