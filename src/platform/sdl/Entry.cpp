#include "shell/MainWindow.h"

// The globals have already created the window by now; the entry only runs the game.
int main(int, char**) { return talvrinMain(); }
