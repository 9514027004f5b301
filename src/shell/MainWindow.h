#pragma once
#include <cstdint>

#include "platform/Window.h"
#include "screens/HelpScreen.h"
#include "screens/IntroScreen.h"
#include "screens/PauseScreen.h"
#include "shell/TimedScreens.h"
#include "sound/SoundLevel.h"

constexpr const char* WINDOW_CLASS_NAME = "Talvrin";
constexpr const char* WINDOW_TITLE = "Talvrin";
constexpr int ICON_RESOURCE = 101;
constexpr int CLIENT_WIDTH = 1000;
constexpr int CLIENT_HEIGHT = 600;

// Whether constructing the main window opens it. The program defines it true (shell/
// ProgramWindow.cpp), so the window exists before main, after the globals it touches; a test
// program defines it false, needs no display, and calls open() only if it wants the window. A
// constant, so it is set before any global is constructed.
extern const bool OPEN_WINDOW_AT_START;

// The one window. Constructing it registers the class and creates and shows the window, so the
// create message has run by the time the constructor returns.
class MainWindow {
public:
    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Registers the class, creates and shows the window; nothing once it is open.
    void open();
    uint16_t registerWindowClassForProgram();
    int run();

    WindowHandle window = nullptr;
    InstanceHandle instance = nullptr;
    IntroScreen intro;
    bool lobbyMusicOn = true;
    int32_t netRole = 0;
    int32_t currentScreen = 0;
    bool rebuildRaceBuffers = false;

    // What a player needs beyond the game itself: the help page over any screen, the pause of
    // a solo race (a two-player race never waits), and the volume with its mute.
    HelpScreen help;
    PauseScreen pause;
    SoundLevel sound;
    bool helpShown = false;
    bool paused = false;
    bool soloRace = false;
    // The shell's clock for its timed screens; tests put their own in.
    int64_t (*clock)() = steadyMilliseconds;
    // The first paint at the start gate, -1 away from it.
    int64_t gateOpenedAt = -1;
    // When the result screen was first painted, -1 before.
    int64_t resultSince = -1;
    PictureHold hold;
    // The host's notice lines and the screen at the last paint.
    int32_t closeLineSeen = 0;
    int32_t screenPainted = -1;
    // The paint under way showed a race's frame and nothing over it; so did the paint before.
    bool raceFrameAlone = false;
    bool raceShownAlone = false;
    // The steps left of what is read after the first picture (finishStartupLoads).
    int32_t startupStepsLeft = 0;
};

intptr_t mainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Sends the kind through the side of netRole when a rival is connected.
void notifyRival(uint32_t kind);

// The window shows the intro's first picture as soon as that is read; the menus, the help and
// pause pages and a race are read after it, a step after each paint while the intro plays, and
// all that is left at once before anything else needs them (input, the network, the title).
void finishStartupLoads();

// The program's entry, called by the backend's main or WinMain.
int talvrinMain();
