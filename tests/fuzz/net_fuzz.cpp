// Bytes from a hostile peer through the framing and the message table of either side, cut into
// receives at places the input chooses. Only the protocol runs: the messages land in fields of
// this file, and no game object, window or socket is made.
//
// Input: byte 0 picks the receiving side (bit 0: host); bytes 1..8 are the receive sizes, used
// in turn; the rest is what the peer sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../support/ReceiveLanding.h"
#include "protocol/GameTables.h"
#include "protocol/Protocol.h"

namespace {

constexpr size_t CUT_BYTES = 8;

void check(bool condition) {
    if (!condition) std::abort();
}

ReceiveState state;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + CUT_BYTES) return 0;
    const NetSide receiver = (data[0] & 1) != 0 ? NetSide::Host : NetSide::Guest;
    const uint8_t* cuts = data + 1;
    const uint8_t* stream = data + 1 + CUT_BYTES;
    const size_t length = size - 1 - CUT_BYTES;

    ReceiveLanding landing;
    const ReceiveTargets targets = landing.targets();
    state.clear();

    size_t at = 0;
    for (size_t turn = 0; at < length; ++turn) {
        // 1..1021 bytes: below, at and above one receive of RECV_CHUNK.
        const size_t want = 1 + static_cast<size_t>(cuts[turn % CUT_BYTES]) * 4;
        const size_t take = want < length - at ? want : length - at;
        const bool readable =
            takeBytes(state, stream + at, static_cast<int32_t>(take), receiver, targets);
        check(0 <= state.parseOffset);
        check(state.parseOffset <= state.fill);
        check(state.fill <= RECV_COMPACT_THRESHOLD);
        if (!readable) break;  // the side ends the connection here
        at += take;
    }
    // Only the guest takes a map; the host's replica height is the only one it stores.
    if (receiver == NetSide::Host) check(landing.chosenMap == 2);
    if (receiver == NetSide::Guest) check(landing.rivalY == 0);
    // Whatever the peer sent, every number that landed is one the game's tables allow.
    check(isCraft(landing.rivalCraft));
    check(landing.rivalItemKind == ITEM_NONE || isItemKind(landing.rivalItemKind));
    check(landing.chosenMap >= FIRST_MAP && landing.chosenMap <= LAST_MAP);
    check(landing.rivalX >= 0 && landing.rivalX <= COURSE_LENGTH);
    check(landing.rivalY >= TOP_LIMIT_Y && landing.rivalY <= BOTTOM_LIMIT_Y);
    check(landing.rivalHealth >= LOWEST_HEALTH);
    return 0;
}
