// A hostile peer's bytes through the real side's receive into the game, with a race frame run
// after each receive, so that whatever the peer's numbers are, the race's arithmetic and drawing
// on them are exercised (the rival's position, health, items and crashes).
//
// Input: byte 0 picks the side (bit 0: host); bytes 1..8 are the receive sizes, used in turn;
// the rest is what the peer sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace {

constexpr size_t CUT_BYTES = 8;
constexpr size_t MAX_FRAMES = 8;

Surface& windowSurface() {
    static Surface surface = [] {
        Surface s;
        s.create(VIEW_WIDTH, VIEW_HEIGHT);
        return s;
    }();
    return surface;
}

void prepareRace() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    netHost.noticeWindow = nullptr;
    race.startRace(0);
    race.buildBuffers(windowSurface());
}

// A guest record in use with no socket behind it, so a drop closes nothing real.
void occupyGuestRecord() {
    NetSocket& guest = netHost.guests[0];
    if (!guest.occupied) {
        guest.occupied = true;
        guest.handle = NO_SOCKET;
        netHost.fromGuest.clear();
        netHost.guestCount = 1;
    }
}

}  // namespace

// The window made during static initialisation leaves allocations of the system's video
// libraries behind at exit, in libraries without frame pointers, so no suppression can name them
// (and the full unwinder deadlocks in the software renderer's JIT). Leak checks are left out.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + CUT_BYTES) return 0;
    prepareRace();
    const bool host = (data[0] & 1) != 0;
    const uint8_t* cuts = data + 1;
    const uint8_t* stream = data + 1 + CUT_BYTES;
    const size_t length = size - 1 - CUT_BYTES;

    mainWindow.netRole = host ? ROLE_HOST : ROLE_GUEST;
    netHost.guests[0].occupied = false;
    netHost.guestCount = 0;
    netGuest.connection.handle = NO_SOCKET;
    netGuest.fromHost.clear();
    Flyer& local = race.localFlyer();
    Flyer& rival = race.rivalFlyer();
    local.beginRace(0);
    rival.beginRace(0);
    rival.setConnected(true);
    race.waitingForPeer = false;
    race.startPending = false;
    race.cameraX = 0;
    race.frameNo = 0;

    size_t at = 0;
    for (size_t turn = 0; at < length && turn < MAX_FRAMES; ++turn) {
        const size_t want = 1 + static_cast<size_t>(cuts[turn % CUT_BYTES]) * 4;
        const size_t take = want < length - at ? want : length - at;
        if (host) {
            occupyGuestRecord();
            netHost.takeReceivedBytes(stream + at, static_cast<int>(take));
        } else {
            netGuest.takeReceivedBytes(stream + at, static_cast<int>(take));
        }
        race.runFrame(windowSurface());
        at += take;
    }
    return 0;
}
