#include <cstdio>
#include <set>
#include <string>

#include "platform/FileSystem.h"

namespace {

FileRead said(FileRead result, const std::string& path, const std::string& why) {
    // Once a run for each file and reason: pictures are read again for every race.
    static auto* told = new std::set<std::string>();
    if (result == FileRead::Refused && told->insert(path + '\n' + why).second) {
        std::fprintf(stderr, "talvrin: %s is not read: %s\n", path.c_str(), why.c_str());
        std::fflush(stderr);
    }
    return result;
}

}  // namespace

FileRead readGameFile(const std::string& path, size_t maxBytes, std::string& bytes) {
    std::string why;
    return said(readWholeFile(path, maxBytes, bytes, why), path, why);
}

FileRead checkGameFile(const std::string& path, size_t maxBytes) {
    std::string why;
    return said(checkFile(path, maxBytes, why), path, why);
}
