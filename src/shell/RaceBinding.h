#pragma once
#include "race/RaceDoor.h"

// The race's door as the program has it: messages go to the side this program plays, the map is
// the room's, sounds go to the effect.
RaceDoor programRaceDoor();
