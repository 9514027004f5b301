/*
 * Passes what the rival program does to the door's callbacks before the race's own state changes,
 * so a listener gets the frame number at which it took effect, while a picture is reported only
 * after loadPicture has returned.
 */
#include "race/RaceDoor.h"

#include "race/Race.h"

void hearRival(Race& race, NetSide receiver, const uint8_t* message, int32_t size,
               const ReceiveTargets& targets) {
    race.door.heard(race.door.context, race.frameNo, message, size);
    actOnWholeMessage(receiver, message, size, targets);
}

namespace {

void forgetRivalChoices(Flyer& rival) {
    rival.setReady(false);
    rival.announcedCraft = 0;
    rival.craftKnown = false;
}

}  // namespace

void rivalCame(Race& race) {
    race.door.rivalThere(race.door.context, race.frameNo, true);
    Flyer& rival = race.rivalFlyer();
    forgetRivalChoices(rival);
    rival.setConnected(true);
}

void rivalWent(Race& race) {
    race.door.rivalThere(race.door.context, race.frameNo, false);
    Flyer& rival = race.rivalFlyer();
    forgetRivalChoices(rival);
    rival.setConnected(false);
    // rivalCame has no matching line that clears this.
    rival.outOfRace = true;
}

Surface loadRacePicture(const RaceDoor& door, const char* path) {
    Surface picture = loadPicture(path);
    door.loaded(door.context, path);
    return picture;
}
