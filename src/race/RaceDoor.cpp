#include "race/RaceDoor.h"

#include "race/Race.h"

void hearRival(Race& race, NetSide receiver, const uint8_t* message, int32_t size,
               const ReceiveTargets& targets) {
    race.door.heard(race.door.context, race.frameNo, message, size);
    actOnWholeMessage(receiver, message, size, targets);
}

Surface loadRacePicture(const RaceDoor& door, const char* path) {
    Surface picture = loadPicture(path);
    door.loaded(door.context, path);
    return picture;
}
