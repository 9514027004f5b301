// The plain present, a reference of bench/measure_program.sh: a whole 1000 x 600 picture
// written and presented every 10 ms through SDL's window surface (X11's shared-memory image),
// with no per-pixel work beyond the copy into it, until it is killed. What any program that
// shows a changing picture at 100 fps pays at least.
#include <SDL.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

enum { WIDTH = 1000, HEIGHT = 600, PERIOD_MS = 10 };

int main(void) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("plain present", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, WIDTH, HEIGHT, 0);
    if (window == NULL) return 1;
    // Two pictures taken in turn: every frame differs from the one before, as a race's does.
    uint32_t* pictures[2];
    for (int p = 0; p < 2; ++p) {
        pictures[p] = malloc((size_t)WIDTH * HEIGHT * 4);
        if (pictures[p] == NULL) return 1;
        for (size_t i = 0; i < (size_t)WIDTH * HEIGHT; ++i)
            pictures[p][i] = (uint32_t)(i * 2654435761u) ^ (p ? 0xFFFFFFu : 0);
    }
    uint32_t next = SDL_GetTicks() + PERIOD_MS;
    for (uint32_t frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) return 0;
        }
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (target == NULL) return 1;
        const uint32_t* from = pictures[frame & 1];
        for (int y = 0; y < HEIGHT && y < target->h; ++y) {
            memcpy((uint8_t*)target->pixels + (size_t)y * target->pitch, from + (size_t)y * WIDTH,
                   WIDTH * 4);
        }
        SDL_UpdateWindowSurface(window);
        uint32_t now = SDL_GetTicks();
        if ((int32_t)(next - now) > 0) SDL_Delay(next - now);
        next += PERIOD_MS;
        if ((int32_t)(SDL_GetTicks() - next) > 0) next = SDL_GetTicks() + PERIOD_MS;
    }
}
