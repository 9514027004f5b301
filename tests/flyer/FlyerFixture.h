#pragma once
// Flyers with small pictures of known colours, so that a pixel of the back buffer tells which
// picture was drawn where.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "flyer/Flyer.h"
#include "platform/Surface.h"
#include "race/Colours.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

constexpr Colour BACKGROUND = rgb(0, 0, 80);
constexpr Colour WHITE = rgb(255, 255, 255);
constexpr Colour RED = rgb(255, 0, 0);
constexpr Colour LIFE_EDGE = rgb(0, 200, 0);
constexpr Colour LIFE_BODY = rgb(0, 150, 0);
constexpr Colour MARK = rgb(90, 30, 30);
constexpr int SPRITE_SIZE = 12;
constexpr int LIFE_WIDTH = 10;
constexpr int LIFE_HEIGHT = 6;
constexpr int ITEM_SIZE = 6;
constexpr int HELD_SIZE = 8;
constexpr int MARK_SIZE = 10;

inline Colour normalColour(int i) { return rgb(20, 40 + i, 60); }
inline Colour boostColour(int i) { return rgb(20, 80 + i, 60); }
inline Colour spinColour(int i) { return rgb(20, 120 + i, 60); }
inline Colour usedColour(int kind) { return rgb(30, 160 + kind, 90); }
inline Colour heldColour(int kind) { return rgb(30, 200 + kind, 90); }

// White text, at full strength or blended at a glyph's edge over the background or a sprite.
inline bool isLabelPixel(Colour c) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF;
    return r > 120 && g > 120;
}

inline Surface solid(int w, int h, Colour c) {
    Surface s;
    s.create(w, h, c);
    return s;
}

// A sprite whose top-right pixel carries the flyers' key colour.
inline Surface sprite(Colour c) {
    Surface s = solid(SPRITE_SIZE, SPRITE_SIZE, c);
    s.pixels[SPRITE_SIZE - 1] = FLYER_KEY;
    return s;
}

inline void giveTestPictures(Flyer& flyer) {
    for (int i = 0; i < 5; ++i) flyer.normalPictures[i] = sprite(normalColour(i));
    for (int i = 0; i < 7; ++i) flyer.boostPictures[i] = sprite(boostColour(i));
    for (int i = 0; i < 5; ++i) flyer.spinPictures[i] = sprite(spinColour(i));
    for (int k = 0; k < 5; ++k)
        flyer.usedItemPictures[k] = solid(ITEM_SIZE, ITEM_SIZE, usedColour(k));
    for (int k = 0; k < 5; ++k) {
        flyer.heldItemPictures[k] = solid(HELD_SIZE, HELD_SIZE, heldColour(k));
        flyer.heldItemPictures[k].pixels.back() = TILE_KEY;
    }
    // Left column in its own colour, top-right pixel keyed: shows both the overlap and the key.
    Surface life = solid(LIFE_WIDTH, LIFE_HEIGHT, LIFE_BODY);
    for (int y = 0; y < LIFE_HEIGHT; ++y) life.pixels[y * LIFE_WIDTH] = LIFE_EDGE;
    life.pixels[LIFE_WIDTH - 1] = LIFE_KEY;
    flyer.lifePicture = life;
    flyer.crashPicture = solid(MARK_SIZE, MARK_SIZE, MARK);
    flyer.crashPicture.pixels[0] = TILE_KEY;
}

// Names the sprite picture by its colour: "normal3", "boost5", "spin0", or "" for anything else.
inline std::string spriteName(Colour c) {
    for (int i = 0; i < 7; ++i) {
        if (i < 5 && c == normalColour(i)) return "normal" + std::to_string(i);
        if (c == boostColour(i)) return "boost" + std::to_string(i);
        if (i < 5 && c == spinColour(i)) return "spin" + std::to_string(i);
    }
    return "";
}

// Pixels of life icons in a row through the icons; n icons overlapping by 4 cover 6 (n - 1) + 10.
inline int lifeIconPixels(const Surface& buffer, int y) {
    int count = 0;
    for (int x = 0; x < buffer.width; ++x) {
        const Colour c = pixelAt(buffer, x, y);
        count += c == LIFE_EDGE || c == LIFE_BODY;
    }
    return count;
}
inline int iconSpan(int icons) {
    return icons <= 0 ? 0 : (LIFE_WIDTH - 4) * (icons - 1) + LIFE_WIDTH;
}

inline bool allPicturesEmpty(const Flyer& f) {
    auto none = [](const auto& set) {
        for (const Surface& s : set)
            if (!s.empty()) return false;
        return true;
    };
    return none(f.normalPictures) && none(f.boostPictures) && none(f.spinPictures) &&
           none(f.usedItemPictures) && none(f.heldItemPictures) && f.lifePicture.empty() &&
           f.crashPicture.empty();
}

// A local flyer fresh from beginRace, with the test pictures and a back buffer of one colour.
class LocalFlyerTest : public ::testing::Test {
protected:
    void SetUp() override {
        race.rivalFlyer().setConnected(false);
        flyer.beginRace(0);
        giveTestPictures(flyer);
        backBuffer.create(1000, 600, BACKGROUND);
    }

    // One frame; remembers where the sprite was drawn.
    void frame() {
        spriteLeft = flyer.spriteX();
        flyer.runLocalFrame(window, backBuffer, frameNo++, liftHeld,
                            race.rivalFlyer().isConnected(), race.door);
        spriteTop = flyer.positionY;
    }
    // One frame on a cleared buffer, so every pixel that is not the background is from it.
    void paintedFrame() {
        std::fill(backBuffer.pixels.begin(), backBuffer.pixels.end(), BACKGROUND);
        frame();
    }
    std::string shownSprite() const {
        return spriteName(pixelAt(backBuffer, spriteLeft + 1, spriteTop + 1));
    }
    // What the collision scan does to the flyer at a crash.
    void crash() {
        flyer.setSpinning(true);
        flyer.setShielded(true);
    }

    Flyer flyer;
    Surface window;
    Surface backBuffer;
    int32_t frameNo = 0;
    bool liftHeld = false;
    int spriteLeft = 0;
    int spriteTop = 0;
};
