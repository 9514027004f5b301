// Under the sanitizers: the window and the font made during static initialisation leave
// allocations of the system's video and font libraries behind at exit, in libraries without
// frame pointers, so no suppression can name them (and the full unwinder deadlocks in the
// software renderer's JIT). The network code allocates nothing, so leak checks are left out.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
