#pragma once
// The one way the race and its flyers reach the outside: what a race sends, what it hears, what
// it loads, and the sounds it makes. The shell binds it to the network, the room, the best runs
// and the sound, and keeps what the race hears in its journal; a replay player binds it to the
// kept race instead. Every member does nothing until bound, so a race alone (a test, a
// benchmark) runs solo.
//
// What a replay hooks, each with the race's frame number (race.frameNo) at that moment:
// - every input: `applyRaceInput` and every `Race::runFrame` note themselves in race.journal;
// - every received message: `heard`, called by hearRival() before the race acts on it;
// - the rival program's coming and going: `rivalThere`, called by rivalCame()/rivalWent();
// - every file loaded: `loaded`, after the course map or a picture of the race was read;
// - the ghost's run: `ghostRun`, asked once at the start of a solo race.
// The ghost's messages come from its run, not through `heard`: keep the run itself.
#include <cstdint>

#include "platform/Surface.h"
#include "protocol/Protocol.h"

class Race;
struct BestRun;

struct RaceDoor {
    void* context = nullptr;
    // A message kind for the rival program, its values read from the race and the room now.
    void (*send)(void* context, uint32_t kind) = [](void*, uint32_t) {};
    // Whether this program plays a side of a two-player game (host or guest), connected or not.
    bool (*playsSide)(void* context) = [](void*) { return false; };
    // The course chosen in the room, read when a race starts.
    int32_t (*chosenMap)(void* context) = [](void*) { return int32_t{2}; };
    // A whole message from the rival (header and payload as on the wire), before it is acted on.
    void (*heard)(void* context, int32_t frame, const uint8_t* message,
                  int32_t size) = [](void*, int32_t, const uint8_t*, int32_t) {};
    // The rival program connected (true) or its connection ended (false), before the race is
    // told.
    void (*rivalThere)(void* context, int32_t frame, bool there) = [](void*, int32_t, bool) {};
    // The run a solo race on this course flies against as its ghost; null for none.
    const BestRun* (*ghostRun)(void* context, int32_t map) = [](void*, int32_t) {
        return static_cast<const BestRun*>(nullptr);
    };
    // A file the race or a flyer read (course map, picture), by the path it was read from.
    void (*loaded)(void* context, const char* path) = [](void*, const char*) {};
    // A sound effect, now.
    void (*play)(void* context, int32_t sound) = [](void*, int32_t) {};
    // A two-player race is over and the room comes back: the room's own ready mark goes.
    void (*backToRoom)(void* context) = [](void*) {};
};

// Every message from the rival program enters the race here: the door hears it, then the
// protocol table acts on it (the header read, the payload checked against its row).
void hearRival(Race& race, NetSide receiver, const uint8_t* message, int32_t size,
               const ReceiveTargets& targets);

// A peer is there: nothing of an earlier one (ready state, craft) is shown for it.
void rivalCame(Race& race);
// The peer is gone: the rival is no longer there and, in a race, out of it; its ready state and
// craft go with it, so the next peer does not start with them.
void rivalWent(Race& race);

// A picture for the race or a flyer, told to the door's `loaded`.
Surface loadRacePicture(const RaceDoor& door, const char* path);
