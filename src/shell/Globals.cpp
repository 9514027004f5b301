#include "shell/Globals.h"

// Construction order matters: the main window's construction creates the window, whose create
// message loads the screens and prepares a race, so everything it touches comes first. At exit
// they are destroyed in reverse order.
Race race;
NetHost netHost;
NetGuest netGuest;
EffectSound effectSound;
MenuScreen menuScreen;
MainWindow mainWindow;
