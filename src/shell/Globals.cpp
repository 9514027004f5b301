#include "shell/Globals.h"

#include "platform/Paths.h"
#include "shell/RaceBinding.h"

// Construction order matters: the main window's construction creates the window, whose create
// message loads the screens and prepares a race, so everything it touches comes first. At exit
// they are destroyed in reverse order. Before them all, the game moves into its asset folder,
// so that every file it loads is found wherever it was started.
[[maybe_unused]] static const bool assetFolderEntered = (enterAssetFolder(), true);
Race race;
// Bound before anything can start a race: the window's creation starts one.
[[maybe_unused]] static const bool raceDoorBound = (race.door = programRaceDoor(), true);
NetHost netHost;
NetGuest netGuest;
LanDiscovery lanDiscovery;
// Its device opens with the steps after the window's first picture (finishStartupLoads).
EffectSound effectSound{EffectSound::Opening::Later};
MenuScreen menuScreen;
MainWindow mainWindow;
