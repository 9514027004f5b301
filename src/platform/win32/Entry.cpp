#include <windows.h>

#include "shell/MainWindow.h"

// The command line and the show command are not read: the window always shows normally.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return talvrinMain(); }
