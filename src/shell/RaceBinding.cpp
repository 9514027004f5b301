#include "shell/RaceBinding.h"

#include "net/NetPeer.h"
#include "shell/Globals.h"

// The program's race: it speaks to the peer through the side this program plays, takes its
// course from the room and its ghost from the course's best run, and keeps in its journal what
// it heard, so that the race can be kept as a replay.
RaceDoor programRaceDoor() {
    RaceDoor door;
    door.send = [](void*, uint32_t kind) { sendToPeer(kind); };
    door.playsSide = [](void*) { return hasNetRole(); };
    door.chosenMap = [](void*) { return menuScreen.chosenMap(); };
    door.heard = [](void*, int32_t frame, const uint8_t* message, int32_t size) {
        race.journal.noteMessage(frame, message, static_cast<size_t>(size));
    };
    door.rivalThere = [](void*, int32_t frame, bool there) {
        race.journal.noteRival(frame, there);
    };
    door.ghostRun = [](void*, int32_t map) { return race.ghost.readBest(map); };
    door.play = [](void*, int32_t sound) { effectSound.play(sound); };
    door.backToRoom = [](void*) { menuScreen.ownReady = false; };
    return door;
}
