#pragma once
#include <array>
#include <cstdint>

#include "platform/Surface.h"
#include "platform/Window.h"

constexpr int32_t INTRO_WIDTH = 1000;
constexpr int32_t INTRO_HEIGHT = 600;
constexpr int32_t INTRO_SLIDE_STEP = 45;

// The 100-frame opening: a background with three pictures sliding in one after the other.
class IntroScreen {
public:
    // Everything; or, for the program's start, the background the first frame shows alone, then
    // the sliding pictures before the second.
    void load();
    void loadBackground();
    void loadSlides();
    void draw(Surface& paintSurface);
    // A frame that goes by unseen: the slides move on as if it had been drawn.
    void passFrame() { advance(); }
    int32_t currentFrame() const { return frameCount; }
    void release();

    int32_t frameCount = 0;
    int32_t slide0 = 0;
    int32_t slide1 = 0;
    int32_t slide2 = 0;
    bool firstPaint = false;
    Surface backBuffer;
    std::array<Surface, 3> pictures;
    Surface background;

private:
    void advance();
};
