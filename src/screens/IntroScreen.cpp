#include "screens/IntroScreen.h"

#include <algorithm>
#include <cstdio>

void IntroScreen::load() {
    loadBackground();
    loadSlides();
}

void IntroScreen::loadBackground() {
    frameCount = 0;
    slide0 = 0;
    slide1 = 0;
    slide2 = 0;
    firstPaint = true;
    background = loadPicture("./image/back.bmp");
}

void IntroScreen::loadSlides() {
    char path[64];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(path, sizeof path, "./image/intro%d.bmp", i);
        pictures[i] = loadPicture(path);
    }
}

void IntroScreen::draw(Surface& paintSurface) {
    // A background that covers the frame hides all of the last one: the frame is composed on
    // the paint surface itself when that is the frame's size.
    const bool covers = background.width >= INTRO_WIDTH && background.height >= INTRO_HEIGHT;
    const bool direct =
        covers && paintSurface.width == INTRO_WIDTH && paintSurface.height == INTRO_HEIGHT;
    if (direct) {
        backBuffer.release();
    } else if (firstPaint || backBuffer.empty()) {
        backBuffer.create(INTRO_WIDTH, INTRO_HEIGHT);
    }
    firstPaint = false;
    Surface& frame = direct ? paintSurface : backBuffer;
    // The buffer lives across frames: without a full background the sliding pictures would
    // leave trails, so start from black then.
    if (!covers) std::fill(frame.pixels.begin(), frame.pixels.end(), Colour{0});
    copyRect(frame, 0, 0, INTRO_WIDTH, INTRO_HEIGHT, background, 0, 0);
    copyRect(frame, INTRO_WIDTH - slide0, 50, 500, 200, pictures[0], 0, 0);
    copyRect(frame, INTRO_WIDTH - slide1, 220, 100, 100, pictures[1], 0, 0);
    copyRect(frame, slide2 - 600, 350, 558, 127, pictures[2], 0, 0);
    if (!direct) copyRect(paintSurface, 0, 0, INTRO_WIDTH, INTRO_HEIGHT, backBuffer, 0, 0);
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
