#pragma once
#include "net/Discovery.h"
#include "net/NetGuest.h"
#include "net/NetHost.h"
#include "race/Race.h"
#include "screens/MenuScreen.h"
#include "shell/MainWindow.h"
#include "sound/EffectSound.h"

// Every long-lived object is one global, defined in Globals.cpp in construction order.
extern Race race;
extern NetHost netHost;
extern NetGuest netGuest;
extern LanDiscovery lanDiscovery;
extern EffectSound effectSound;
extern MenuScreen menuScreen;
extern MainWindow mainWindow;
