#include "platform/FileSystem.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>

std::string executableFolder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) {
        return std::string();
    }
    std::string folder = base;
    SDL_free(base);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool isWritableFolder(const std::string& folder) {
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool windowsFileRules() { return false; }
