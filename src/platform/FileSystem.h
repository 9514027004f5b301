#pragma once
// The few file-system questions that need the system's own calls.
#include <string>

// The folder of the running program, absolute and '/' separated; empty if the system cannot say.
std::string executableFolder();
// Whether the program may create files in the folder.
bool isWritableFolder(const std::string& folder);
// An environment variable as UTF-8; empty when unset.
std::string environmentText(const char* name);
// Writes the bytes to a new file in the file's folder and renames it over the file, so that a
// reader or a failed write never meets half of them. False when it could not, with the file as
// it was.
bool replaceFile(const std::string& file, const std::string& bytes);
// The facts chooseGamePaths needs (platform/Paths.h) is built from these; true on Windows.
bool windowsFileRules();
