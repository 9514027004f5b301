#include "shell/MainWindow.h"

// Linked into the program only: its main window opens while the globals are constructed.
extern const bool OPEN_WINDOW_AT_START = true;
