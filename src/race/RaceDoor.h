#pragma once
// The one way the race and its flyers reach the outside: what a race sends, what it hears, what
// it loads, and the sounds it makes. The shell binds it to the network, the room and the sound;
// a replay can bind it to its recorder or its player. Every member does nothing until bound, so
// a race alone (a test, a benchmark) runs solo.
//
// What a replay can hook, each with the race's frame number (race.frameNo) at that moment:
// - every input: `applyRaceInput` and every `Race::runFrame` note themselves in race.journal;
// - every received message: `heard`, called by hearRival() before the race acts on it;
// - every file loaded: `loaded`, after the course map or a picture of the race was read.
// The ghost's messages come from its best run, not through `heard`: keep the run itself.
#include <cstdint>

#include "platform/Surface.h"
#include "protocol/Protocol.h"

class Race;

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

// A picture for the race or a flyer, told to the door's `loaded`.
Surface loadRacePicture(const RaceDoor& door, const char* path);
