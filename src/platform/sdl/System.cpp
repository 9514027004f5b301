#include "platform/System.h"

#include <fstream>
#include <iterator>

std::vector<std::string> commandLineArguments() {
    // Linux keeps the arguments, each ended by a zero byte, where every constructor can read
    // them.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

const char* systemName() { return "linux-sdl"; }
