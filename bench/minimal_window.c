// The reference of bench/measure_program.sh: a minimal SDL program that shows a 1000 x 600
// picture 100 times a second, either through the window's own frame buffer ("surface") or
// through SDL's default renderer and a streaming texture ("renderer"), until it is killed.
#include <SDL.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// Each turn of the loop fills one pixel buffer, hands it to SDL by the chosen path and sleeps
// until a deadline that moves in fixed steps, so drawing time comes out of the period instead of
// lengthening it.
enum { WIDTH = 1000, HEIGHT = 600, PERIOD_MS = 10 };

int main(int argc, char** argv) {
    int useRenderer = argc > 1 && strcmp(argv[1], "renderer") == 0;
    // Set before the window surface is first fetched, so that SDL doesn't back it with a texture.
    if (!useRenderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, WIDTH, HEIGHT, 0);
    if (window == NULL) return 1;
    SDL_Renderer* renderer = NULL;
    SDL_Texture* texture = NULL;
    if (useRenderer) {
        renderer = SDL_CreateRenderer(window, -1, 0);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_STREAMING,
                                    WIDTH, HEIGHT);
        // Also catches a failed renderer, for which SDL_CreateTexture returns NULL.
        if (texture == NULL) return 1;
    }
    uint32_t* pixels = malloc((size_t)WIDTH * HEIGHT * 4);
    uint32_t next = SDL_GetTicks() + PERIOD_MS;
    for (uint32_t frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) return 0;
        }
        // Every pixel changes from frame to frame: pixel 5 is 0x010106 in frame 1 and 0x020207 in
        // frame 2.
        for (size_t i = 0; i < (size_t)WIDTH * HEIGHT; ++i) pixels[i] = frame * 0x010101u + i;
        if (useRenderer) {
            SDL_UpdateTexture(texture, NULL, pixels, WIDTH * 4);
            SDL_RenderCopy(renderer, texture, NULL, NULL);
            SDL_RenderPresent(renderer);
        } else {
            SDL_Surface* target = SDL_GetWindowSurface(window);
            if (target == NULL) return 1;
            for (int y = 0; y < HEIGHT; ++y) {
                // Copied by rows because pitch counts bytes and may exceed WIDTH * 4.
                memcpy((uint8_t*)target->pixels + (size_t)y * target->pitch,
                       pixels + (size_t)y * WIDTH, WIDTH * 4);
            }
            SDL_UpdateWindowSurface(window);
        }
        uint32_t now = SDL_GetTicks();
        // The signed difference survives the tick counter's wrap: next 5 and now 0xFFFFFFFB give
        // 10.
        if ((int32_t)(next - now) > 0) SDL_Delay(next - now);
        next += PERIOD_MS;
        // A late loop drops missed periods rather than rushing frames: with next at 110 and the
        // clock at 125, next becomes 135.
        if ((int32_t)(SDL_GetTicks() - next) > 0) next = SDL_GetTicks() + PERIOD_MS;
    }
}
