#include "shell/MainWindow.h"

// Test programs construct the globals without opening the window: a test that needs no window
// needs no display.
extern const bool OPEN_WINDOW_AT_START = false;
