#include "screens/IntroScreen.h"

#include <algorithm>
#include <cstdio>

void IntroScreen::load() {
    frameCount = 0;
    slide0 = 0;
    slide1 = 0;
    slide2 = 0;
    firstPaint = true;
    char path[64];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(path, sizeof path, "./image/intro%d.bmp", i);
        pictures[i] = loadPicture(path);
    }
    background = loadPicture("./image/back.bmp");
}

void IntroScreen::draw(Surface& paintSurface) {
    if (firstPaint || backBuffer.empty()) {
        backBuffer.create(INTRO_WIDTH, INTRO_HEIGHT);
        firstPaint = false;
    }
    // The buffer lives across frames: without a full background the sliding pictures would
    // leave trails, so start from black then.
    if (background.width < INTRO_WIDTH || background.height < INTRO_HEIGHT) {
        std::fill(backBuffer.pixels.begin(), backBuffer.pixels.end(), Colour{0});
    }
    copyRect(backBuffer, 0, 0, INTRO_WIDTH, INTRO_HEIGHT, background, 0, 0);
    copyRect(backBuffer, INTRO_WIDTH - slide0, 50, 500, 200, pictures[0], 0, 0);
    copyRect(backBuffer, INTRO_WIDTH - slide1, 220, 100, 100, pictures[1], 0, 0);
    copyRect(backBuffer, slide2 - 600, 350, 558, 127, pictures[2], 0, 0);
    copyRect(paintSurface, 0, 0, INTRO_WIDTH, INTRO_HEIGHT, backBuffer, 0, 0);
    advance();
}

// The frame just drawn used the slides from before this step, so the first frame is the
// background alone.
void IntroScreen::advance() {
    frameCount += 1;
    const int32_t n = frameCount;
    if (n <= 20) {
        slide0 = INTRO_SLIDE_STEP * n;
    } else if (n <= 33) {
        slide1 = INTRO_SLIDE_STEP * (n - 20);
    } else if (n <= 53) {
        slide2 = INTRO_SLIDE_STEP * (n - 33);
    }
}

void IntroScreen::release() {
    background.release();
    for (Surface& picture : pictures) {
        picture.release();
    }
    backBuffer.release();
}
