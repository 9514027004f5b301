#include "shell/RaceBinding.h"

#include "net/NetPeer.h"
#include "shell/Globals.h"

RaceDoor programRaceDoor() {
    RaceDoor door;
    door.send = [](void*, uint32_t kind) { sendToPeer(kind); };
    door.playsSide = [](void*) { return hasNetRole(); };
    door.chosenMap = [](void*) { return menuScreen.chosenMap(); };
    door.play = [](void*, int32_t sound) { effectSound.play(sound); };
    door.backToRoom = [](void*) { menuScreen.ownReady = false; };
    return door;
}
