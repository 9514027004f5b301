/*
 * Gives the program its command line as UTF-8 strings, and a fixed name for this platform.
 */
#include "platform/System.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/WideText.h"

std::vector<std::string> commandLineArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return arguments;
    // Word 0 is the program itself, so the arguments start at 1.
    for (int i = 1; i < count; ++i) arguments.push_back(narrow(words[i]));
    LocalFree(words);
    return arguments;
}

const char* systemName() { return "windows-win32"; }
