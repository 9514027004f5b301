// Counts the frames a program presents (each present asks once for SDL's window surface, or for
// the window's size where the game shows its picture through its own X11 image, and may then
// send the screen no rows at all when nothing changed; a mouse event asks for the size too, and
// the measured screens get few), preloaded by
// bench/measure_program.sh: the count lives in the file named by TALVRIN_FRAME_COUNT_FILE (eight
// bytes, mapped shared), so the script reads it while the program runs. With
// TALVRIN_FIRST_FRAME_FILE it also writes there the wall clock of the first present, in
// nanoseconds, for the time from exec to the first picture.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <stdio.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

static volatile uint64_t* counter;

static void openCounter(void) {
    const char* path = getenv("TALVRIN_FRAME_COUNT_FILE");
    if (path == NULL) return;
    int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof(uint64_t)) == 0) {
        void* shared = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (shared != MAP_FAILED) counter = shared;
    }
    close(fd);
}

static void noteFirstFrame(void) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* path = getenv("TALVRIN_FIRST_FRAME_FILE");
    if (path == NULL) return;
    FILE* file = fopen(path, "w");
    if (file == NULL) return;
    fprintf(file, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fclose(file);
}

static void count(void) {
    static int opened;
    if (!opened) {
        opened = 1;
        noteFirstFrame();
        openCounter();
    }
    if (counter != NULL) ++*counter;
}

void* SDL_GetWindowSurface(void* window) {
    static void* (*real)(void*);
    if (real == NULL) real = (void* (*)(void*))dlsym(RTLD_NEXT, "SDL_GetWindowSurface");
    count();
    return real(window);
}

void SDL_GetWindowSize(void* window, int* w, int* h) {
    static void (*real)(void*, int*, int*);
    if (real == NULL) real = (void (*)(void*, int*, int*))dlsym(RTLD_NEXT, "SDL_GetWindowSize");
    count();
    real(window, w, h);
}

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (real == NULL) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    count();
    real(renderer);
}
