/*
 * Paints single frames of a local flyer into a back buffer and reads pixels back to find what was
 * drawn where. Each test picture has its own colour, so a colour names the picture, and pixels
 * just outside an edge pin down its position. Most cases set the flyer's fields, call
 * paintedFrame, which clears the buffer first, and then compare. Positions come either from the
 * example flyer's fixed height of 200 or from spriteLeft and spriteTop, which the fixture records
 * at each frame. The last test uses a picture file and the shared race instead.
 */
#include <gtest/gtest.h>

#include "FlyerFixture.h"

namespace {

struct PixelCase {
    int x;
    int y;
    Colour colour;
    const char* what;
};

}  // namespace

// The flyer of the example: positionX 100, drawn at height 200, full energy, health 151.
class LocalDrawing : public LocalFlyerTest {
protected:
    // The base set-up begins the race and hands out the pictures, so it has to run before the
    // example's values are put in.
    void SetUp() override {
        LocalFlyerTest::SetUp();
        flyer.positionX = 100;
        flyer.lift = 20;
        // The fixture raises frameNo after each frame, so the height of 200 is worked out for the
        // first frame drawn only.
        frameNo = 40;  // 100 + 3 * 40 - 20 = 200
    }
};

TEST_F(LocalDrawing, TheExampleFlyer) {
    paintedFrame();
    // The table below holds absolute coordinates that count on this height, so the test stops here
    // if it is wrong.
    ASSERT_EQ(flyer.positionY, 200);
    // The sprite is 12 pixels square from (105, 200), so its keyed top-right pixel is at x 116.
    // Health 151 gives three icons 10 wide, each 6 further left than the last: 105, 99 and 93.
    // Later icons lie over earlier ones, so the left edge colour survives only at 93. The second
    // icon's keyed pixel is at 99 + 9 = 108, where the first icon shows through.
    const PixelCase cases[] = {
        {105, 200, normalColour(1), "sprite top-left"},
        {104, 200, BACKGROUND, "left of the sprite"},
        {105, 199, BACKGROUND, "above the sprite"},
        {115, 200, normalColour(1), "sprite top edge"},
        {116, 200, BACKGROUND, "the sprite's key colour"},
        {117, 201, BACKGROUND, "right of the sprite"},
        {115, 275, FLYER_KEY, "gauge frame top-left"},
        {169, 283, FLYER_KEY, "gauge frame bottom-right"},
        {116, 279, FLYER_KEY, "gauge frame is 2 pixels wide"},
        {170, 279, BACKGROUND, "right of the gauge"},
        {140, 284, BACKGROUND, "below the gauge"},
        {140, 274, BACKGROUND, "above the gauge"},
        {117, 277, RED, "bar top-left"},
        {166, 280, RED, "bar bottom-right"},
        {92, 271, BACKGROUND, "left of the third icon"},
        {93, 271, LIFE_EDGE, "third icon at 105 - 2 (w - 4)"},
        {99, 271, LIFE_BODY, "second icon under the third"},
        {105, 271, LIFE_BODY, "first icon under the second"},
        {114, 271, LIFE_BODY, "first icon's right edge"},
        {114, 270, BACKGROUND, "the life icon's key colour"},
        {108, 270, LIFE_BODY, "second icon's key pixel over the first"},
        {115, 271, BACKGROUND, "right of the first icon"},
        {105, 276, BACKGROUND, "below the icons"},
    };
    for (const PixelCase& c : cases) {
        EXPECT_EQ(pixelAt(backBuffer, c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
    }
    for (int x = 117; x < 167; ++x) EXPECT_EQ(pixelAt(backBuffer, x, 279), RED) << x;
    EXPECT_NE(pixelAt(backBuffer, 167, 279), RED) << "bar is 50 pixels";
    EXPECT_NE(pixelAt(backBuffer, 117, 281), RED) << "bar bottom is exclusive";
}

TEST_F(LocalDrawing, MeIsWrittenInWhiteFromHundredTwoHundredTen) {
    paintedFrame();
    int white = 0;
    // The area starts left of and above (100, 210), so text written too early is caught. It ends
    // above the life icons at row 270 and the gauge at row 275.
    for (int y = 180; y < 265; ++y) {
        for (int x = 60; x < 200; ++x) {
            if (!isLabelPixel(pixelAt(backBuffer, x, y))) continue;
            ++white;
            EXPECT_GE(x, 100) << "white at " << x << "," << y;
            EXPECT_GE(y, 210) << "white at " << x << "," << y;
        }
    }
    EXPECT_GT(white, 0);
}

TEST_F(LocalDrawing, LabelIsWrittenOverTheSprite) {
    // Every normal picture gets the same colour, so it does not matter which one the animation
    // picks. At 40 pixels square the sprite covers 105 to 144 by 200 to 239 and reaches under the
    // label.
    for (Surface& s : flyer.normalPictures) s = solid(40, 40, normalColour(0));
    paintedFrame();
    int white = 0;
    for (int y = 210; y < 240; ++y)
        for (int x = 105; x < 145; ++x) white += isLabelPixel(pixelAt(backBuffer, x, y));
    EXPECT_GT(white, 0);
    // The sprite's last corner shows that the large picture really was drawn beneath the counted
    // text.
    EXPECT_EQ(pixelAt(backBuffer, 144, 239), normalColour(0));
}

TEST_F(LocalDrawing, NoLifeIconBelowFiftyHealth) {
    flyer.health = 49;
    paintedFrame();
    EXPECT_EQ(lifeIconPixels(backBuffer, 271), 0);
    flyer.health = 201;
    paintedFrame();
    // The second frame has a height of its own, so the row is taken from positionY. Four icons
    // cover 6 * 3 + 10 = 28 pixels. Row 71 is the icons' second row; in their first, the keyed
    // corner of the rightmost icon would leave one pixel fewer.
    EXPECT_EQ(lifeIconPixels(backBuffer, flyer.positionY + 71), iconSpan(4));
}

struct HeldCase {
    int32_t slot0;
    int32_t slot1;
    Colour at50;
    Colour at150;
};

class HeldItems : public LocalFlyerTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldItems, StandInTheirBoxesAtTheWindowsBottom) {
    const HeldCase c = GetParam();
    flyer.itemSlots = {c.slot0, c.slot1};
    // Moves the flyer and its icons to the right of both boxes, so only held items can colour the
    // tested pixels.
    flyer.positionX = 300;
    paintedFrame();
    EXPECT_EQ(pixelAt(backBuffer, 50, 500), c.at50);
    EXPECT_EQ(pixelAt(backBuffer, 150, 500), c.at150);
    EXPECT_EQ(pixelAt(backBuffer, 49, 500), BACKGROUND);
    EXPECT_EQ(pixelAt(backBuffer, 50, 499), BACKGROUND);
    // The box picture is 8 pixels square and its last pixel is keyed: 50 + 7 and 500 + 7.
    EXPECT_EQ(pixelAt(backBuffer, 57, 507), BACKGROUND) << "white is transparent";
}

INSTANTIATE_TEST_SUITE_P(Slots, HeldItems,
                         ::testing::Values(HeldCase{4, 4, heldColour(4), heldColour(4)},
                                           HeldCase{0, 3, heldColour(0), heldColour(3)},
                                           HeldCase{2, -1, heldColour(2), BACKGROUND},
                                           HeldCase{-1, -1, BACKGROUND, BACKGROUND},
                                           HeldCase{1, 1, heldColour(1), heldColour(1)}));

TEST_F(LocalDrawing, HeldBoxGoesBlankWhenSlotOneMovesUp) {
    flyer.itemSlots = {1, 4};
    flyer.useItem();
    paintedFrame();
    EXPECT_EQ(pixelAt(backBuffer, 50, 500), heldColour(4));
    EXPECT_EQ(pixelAt(backBuffer, 150, 500), BACKGROUND);
}

TEST_F(LocalDrawing, UsedItemRisesFromThirtyFiveAboveForThirtyFrames) {
    flyer.itemSlots = {3, -1};
    flyer.useItem();
    for (int t = 0; t < 30; ++t) {
        paintedFrame();
        // The picture starts 35 above the sprite and gains one pixel a frame, reaching 64 above at
        // t = 29. The sprite's own height changes too, so the offset is taken from this frame's
        // spriteTop.
        const int top = spriteTop - t - 35;
        ASSERT_EQ(pixelAt(backBuffer, spriteLeft, top), usedColour(3)) << "frame " << t;
        ASSERT_EQ(pixelAt(backBuffer, spriteLeft, top - 1), BACKGROUND) << "frame " << t;
        ASSERT_EQ(pixelAt(backBuffer, spriteLeft - 1, top), BACKGROUND) << "frame " << t;
    }
    EXPECT_FALSE(flyer.showingUsedItem);
    paintedFrame();
    for (Colour c : backBuffer.pixels) ASSERT_NE(c, usedColour(3));
}

TEST_F(LocalDrawing, SecondUseReplacesThePictureWhichRisesOn) {
    flyer.itemSlots = {0, 3};
    flyer.useItem();
    for (int t = 0; t < 10; ++t) paintedFrame();
    flyer.useItem();
    // The second use leaves the count alone, so the new picture goes on from 35 + 10 = 45 above
    // the sprite. One frame here and 19 in the loop below complete the 30 of the first use.
    EXPECT_EQ(flyer.usedItemTicks, 10);
    paintedFrame();
    EXPECT_EQ(pixelAt(backBuffer, spriteLeft, spriteTop - 45), usedColour(3));
    for (Colour c : backBuffer.pixels) ASSERT_NE(c, usedColour(0));
    for (int t = 11; t < 30; ++t) paintedFrame();
    EXPECT_FALSE(flyer.showingUsedItem);
    EXPECT_EQ(flyer.usedItemTicks, 0);
}

// The run folder's own pictures, drawn by the race's local flyer.
TEST(LocalDrawingWithAssets, SpriteIsTheCraftsPictureKeyed) {
    race.rivalFlyer().setConnected(false);
    Flyer& f = race.localFlyer();
    f.beginRace(2);
    const Surface picture = loadPicture("./image/g_4121_img3_frame_021.bmp");
    // The path is relative to the working directory. Without the picture the loops below would
    // compare nothing.
    ASSERT_FALSE(picture.empty());
    Surface window;
    Surface buffer;
    buffer.create(1000, 600, BACKGROUND);
    f.runLocalFrame(window, buffer, 0, false, false, race.door);  // animCounter 1: normal frame 1
    int compared = 0;
    // Only the top ten rows are compared, because the label starts ten pixels below the sprite's
    // top and would cover picture pixels from there on.
    for (int y = 0; y < picture.height && y < 10; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Colour src = picture.pixels[y * picture.width + x];
            const Colour expected = src == FLYER_KEY ? BACKGROUND : src;
            ASSERT_EQ(pixelAt(buffer, 5 + x, 100 + y), expected) << x << "," << y;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
    // This flyer belongs to the shared race, so it is begun again with 0 rather than left as this
    // test set it up.
    f.beginRace(0);
}
