#include <cstdlib>
#include <ctime>

#include "platform/Window.h"

// Neither needs a system call of its own, so every backend shares them.
int64_t clockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

void exitProgram(int code) { std::exit(code); }
