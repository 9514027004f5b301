#pragma once
// What the program was started with and on what.
#include <string>
#include <vector>

// The program's arguments after its name, as UTF-8; readable before main runs.
std::vector<std::string> commandLineArguments();
// The backend and system that draws the pictures ("linux-sdl", "windows-win32").
const char* systemName();
