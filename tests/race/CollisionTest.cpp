/*
 * Tests how the local flyer's surroundings are read from the pixels of the back buffer, and the
 * drawing that goes with it: crash mark, explosion, distance read-out and item boxes. A test
 * paints chosen colours into the buffer, runs one scan or draw call, and then looks at the flyer's
 * state, the network send buffer or the resulting pixels. The race object is shared global state,
 * so the fixture sets the buffer, camera, frame number and flyer to known values before each test.
 * Where a test scans twice, it resets by hand just those flags whose second change it wants to
 * see.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RaceFixtures.h"
#include "protocol/MessageKinds.h"
#include "shell/ScreenState.h"

using racetest::fill;
using racetest::put;

namespace {

// A colour the scan does not react to, so whatever happens in a test comes from the pixels painted
// over it.
constexpr Colour NEUTRAL = rgb(90, 140, 200);

// The scanning flyer: positionX 100 (sprite x 105), baseY 100, lift 0, frame 0, so the scanned
// box is x 135..164, y 110..159 of the back buffer.
class Collision : public racetest::RaceTest {
protected:
    // Camera and frame number at 0 make window and course positions agree and leave out the fall
    // of 3 pixels a frame. Both item slots start empty, so the first pick-up goes into slot 0,
    // which is what pickedUp() looks at.
    void SetUp() override {
        RaceTest::SetUp();
        race.backBuffer = racetest::solid(VIEW_WIDTH, VIEW_HEIGHT, NEUTRAL);
        race.frameNo = 0;
        race.cameraX = 0;
        Flyer& local = race.localFlyer();
        local.positionX = 100;
        local.baseY = 100;
        local.lift = 0;
        local.itemSlots = {ITEM_NONE, ITEM_NONE};
    }

    void scan() { race.checkCollision(window); }
    bool crashed() const { return race.localFlyer().spinning; }
    bool pickedUp() const { return race.localFlyer().itemSlots[0] != ITEM_NONE; }

    // A message starts with its code in two bytes, low byte first. Tests fill the send buffer with
    // zeros beforehand, so a result of 0 means that nothing was written.
    static uint16_t lastCode(const uint8_t* buffer) {
        return static_cast<uint16_t>(buffer[0] | buffer[1] << 8);
    }
};

struct PixelCase {
    int x;
    int y;
    bool inside;
};

class CollisionBox : public Collision, public ::testing::WithParamInterface<PixelCase> {};

// The pixels lie on the four corners of the 30 x 50 box, in its middle, and one step beyond each
// side. The last one, (105, 100), is the top left corner of the sprite itself, which lies outside
// the box: the box begins 30 to the right and 10 below it.
TEST_P(CollisionBox, OneBlackPixelCrashesOnlyInsideTheBox) {
    const PixelCase& c = GetParam();
    put(race.backBuffer, c.x, c.y, WALL_COLOUR);
    scan();
    EXPECT_EQ(crashed(), c.inside);
    // A crash sets these flags together with the spin, and a miss must leave all of them off.
    EXPECT_EQ(race.localFlyer().shielded, c.inside);
    EXPECT_EQ(race.hitRecently, c.inside);
    EXPECT_EQ(race.explosionActive, c.inside);
}

INSTANTIATE_TEST_SUITE_P(race, CollisionBox,
                         ::testing::Values(PixelCase{135, 110, true}, PixelCase{164, 110, true},
                                           PixelCase{135, 159, true}, PixelCase{164, 159, true},
                                           PixelCase{150, 130, true}, PixelCase{134, 130, false},
                                           PixelCase{165, 130, false}, PixelCase{150, 109, false},
                                           PixelCase{150, 160, false}, PixelCase{105, 100, false}));

TEST_F(Collision, BoxFollowsFallAndLift) {
    race.frameNo = 20;            // 60 pixels lower
    race.localFlyer().lift = 15;  // 15 higher: top 145, box y 155..204
    put(race.backBuffer, 150, 154, WALL_COLOUR);
    scan();
    EXPECT_FALSE(crashed());
    put(race.backBuffer, 150, 155, WALL_COLOUR);
    scan();
    EXPECT_TRUE(crashed());
    // The probe keeps the parts the box was worked out from: sprite x 100 + 5, and baseY and lift
    // as they stand on the flyer, without the 60 pixels of fall added in.
    EXPECT_EQ(race.probeX, 105);
    EXPECT_EQ(race.probeBaseY, 100);
    EXPECT_EQ(race.probeLift, 15);
}

TEST_F(Collision, ShieldStopsTheNextFrame) {
    put(race.backBuffer, 140, 120, WALL_COLOUR);
    scan();
    ASSERT_TRUE(crashed());
    // The results of the first crash are wiped but `shielded` is left on. The wall pixel is still
    // in the box, so the shield alone keeps the second scan from setting them again; -1 is a mark
    // that a new explosion would overwrite.
    race.localFlyer().spinning = false;
    race.explosionX = -1;
    race.hitRecently = false;
    scan();
    EXPECT_FALSE(crashed());
    EXPECT_FALSE(race.hitRecently);
    EXPECT_EQ(race.explosionX, -1);
}

struct ColourCase {
    Colour colour;
    bool crashes;
};

class CrashColours : public Collision, public ::testing::WithParamInterface<ColourCase> {};

// Colours are matched exactly. The near misses differ from black or from the hazard colour by 1 in
// a single channel and must not crash the flyer, and neither must the item colour.
TEST_P(CrashColours, WallAndHazardOnly) {
    put(race.backBuffer, 150, 140, GetParam().colour);
    scan();
    EXPECT_EQ(crashed(), GetParam().crashes);
}

INSTANTIATE_TEST_SUITE_P(
    race, CrashColours,
    ::testing::Values(ColourCase{rgb(0, 0, 0), true}, ColourCase{rgb(255, 219, 115), true},
                      ColourCase{rgb(255, 218, 115), false}, ColourCase{rgb(254, 219, 115), false},
                      ColourCase{rgb(255, 219, 116), false}, ColourCase{rgb(1, 0, 0), false},
                      ColourCase{rgb(0, 0, 1), false}, ColourCase{ITEM_COLOUR, false}));

TEST_F(Collision, YellowGivesOneItemThenNoneFor80Frames) {
    Flyer& local = race.localFlyer();
    // The whole box is yellow, 30 x 50 = 1500 matching pixels, and still a single item may come
    // out of the scan.
    fill(race.backBuffer, 135, 110, 30, 50, ITEM_COLOUR);
    scan();
    ASSERT_TRUE(pickedUp());
    EXPECT_EQ(local.itemSlots[1], ITEM_NONE);
    EXPECT_TRUE(local.isPickupBlocked());
    EXPECT_GE(local.itemSlots[0], 0);
    EXPECT_LE(local.itemSlots[0], 4);

    // Each frame after the pick-up: the flyer's frame counts the block, the next scan sees yellow.
    for (int frame = 1; frame <= PICKUP_BLOCK_FRAMES; ++frame) {
        // The order matters: the flyer's frame counts the block down first and the scan follows.
        // In frames 1 to 79 the scan still finds the block in place; in frame 80 it has run out,
        // so that scan fills slot 1.
        local.runLocalFrame(window, race.backBuffer, 0, false, race.rivalFlyer().isConnected(),
                            race.door);
        local.positionX = 100;  // the flyer's frame moves it on; keep the box in place
        // The buffer is made anew for each frame, so that nothing the flyer's frame may have left
        // in it alters what is scanned.
        race.backBuffer = racetest::solid(VIEW_WIDTH, VIEW_HEIGHT, NEUTRAL);
        fill(race.backBuffer, 135, 110, 30, 50, ITEM_COLOUR);
        scan();
        if (frame < PICKUP_BLOCK_FRAMES) {
            ASSERT_EQ(local.itemSlots[1], ITEM_NONE) << "frame " << frame;
        }
    }
    EXPECT_NE(local.itemSlots[1], ITEM_NONE);
}

// Finding a wall pixel does not end the search for items: the wall pixels come first, higher up
// and further left, and the yellow ones must still count.
TEST_F(Collision, CrashAndItemInOneScan) {
    put(race.backBuffer, 140, 120, WALL_COLOUR);
    put(race.backBuffer, 141, 120, HAZARD_COLOUR);
    put(race.backBuffer, 150, 130, ITEM_COLOUR);
    put(race.backBuffer, 151, 130, ITEM_COLOUR);
    scan();
    EXPECT_TRUE(crashed());
    EXPECT_TRUE(pickedUp());
    EXPECT_EQ(race.localFlyer().itemSlots[1], ITEM_NONE) << "one item per scan";
}

// The shield holds off the crash and nothing else.
TEST_F(Collision, ShieldedFlyerStillPicksUp) {
    race.localFlyer().shielded = true;
    put(race.backBuffer, 140, 120, WALL_COLOUR);
    put(race.backBuffer, 150, 130, ITEM_COLOUR);
    scan();
    EXPECT_FALSE(crashed());
    EXPECT_TRUE(pickedUp());
}

TEST_F(Collision, CrashMarkAndExplosionStayOnTheCourse) {
    // A flyer at sprite x 400 under camera 2600 is at course x 3000; at frame 70 with no lift
    // the mark goes to course y 3 * 70 + 90 = 300.
    Surface mark = racetest::solid(20, 20, TILE_KEY);
    // The mark has a border of 2 pixels in the key colour. With its corner at (3000, 300), the
    // first coloured pixel is (3002, 302) and the last (3017, 317).
    fill(mark, 2, 2, 16, 16, rgb(77, 66, 55));
    race.crashPicture = mark;
    Surface explosion =
        racetest::solid(EXPLOSION_CELL * EXPLOSION_FRAMES, EXPLOSION_CELL, EXPLOSION_KEY);
    for (int k = 0; k < EXPLOSION_FRAMES; ++k) {
        // Each cell of the strip has its own shade of red, 100 for the first and 10 more for each
        // one after, so a single pixel tells which cell was drawn. The margin of 10 pixels keeps
        // the key colour.
        fill(explosion, k * EXPLOSION_CELL + 10, 10, 76, 76, rgb(100 + 10 * k, 0, 0));
    }
    race.explosionPicture = explosion;
    race.cameraX = 2600;
    race.frameNo = 70;
    race.localFlyer().positionX = 395;
    // This is the top left corner of the scanned box: x is 395 + 5 + 30 = 430, and y is 100 + 3 *
    // 70 + 10 = 320.
    put(race.backBuffer, 430, 320, WALL_COLOUR);
    // Read before the scan, because the crash paints its mark into the course surface itself.
    const Colour under = pixelAt(race.courseSurface, 3001, 301);
    scan();
    ASSERT_TRUE(crashed());
    EXPECT_EQ(race.explosionX, 3000);
    EXPECT_EQ(race.explosionY, 300);
    EXPECT_EQ(pixelAt(race.courseSurface, 3001, 301), under) << "white is left transparent";
    EXPECT_EQ(pixelAt(race.courseSurface, 3002, 302), rgb(77, 66, 55));
    EXPECT_EQ(pixelAt(race.courseSurface, 3017, 317), rgb(77, 66, 55));

    race.drawExplosion();
    EXPECT_EQ(pixelAt(race.backBuffer, 400 + 10, 310), rgb(100, 0, 0));
    EXPECT_EQ(pixelAt(race.backBuffer, 400 + 5, 305), NEUTRAL) << "the key is transparent";

    // The camera moves on; the explosion stays at course x 3000.
    race.cameraX = 2800;
    race.frameNo = 71;
    race.backBuffer = racetest::solid(VIEW_WIDTH, VIEW_HEIGHT, NEUTRAL);
    race.drawExplosion();
    // Course x 3000 under camera 2800 is window x 200. The red of 110 belongs to the second cell,
    // because the explosion moved on after being drawn in the even frame 70.
    EXPECT_EQ(pixelAt(race.backBuffer, 200 + 10, 310), rgb(110, 0, 0));
    EXPECT_EQ(pixelAt(race.backBuffer, 400 + 10, 310), NEUTRAL);
    EXPECT_EQ(pixelAt(race.courseSurface, 3002, 302), rgb(77, 66, 55));
}

TEST_F(Collision, CrashSendsKindFourOnlyWithARivalAndWhileArmed) {
    racetest::playAs(NET_MODE_HOST);
    netHost.sendBuffer.fill(0);
    put(race.backBuffer, 140, 120, WALL_COLOUR);
    scan();
    // The crash still happens without a rival. It also uses up `soundArmed`, which is why the flag
    // is set again before the next scan.
    EXPECT_EQ(lastCode(netHost.sendBuffer.data()), 0) << "no rival, nothing sent";
    EXPECT_FALSE(race.soundArmed);

    race.soundArmed = true;
    race.localFlyer().shielded = false;
    race.rivalFlyer().setConnected(true);
    put(race.backBuffer, 140, 120, WALL_COLOUR);
    scan();
    EXPECT_EQ(lastCode(netHost.sendBuffer.data()), 5) << "the host's code for kind 4";
    // Byte 4 is the first one after the code and length, so it is the start of the payload.
    EXPECT_EQ(netHost.sendBuffer[4], 1) << "carries hitRecently";

    // Within the cool-down the next crash neither sounds nor sends.
    netHost.sendBuffer.fill(0);
    // Taking the shield off lets the flyer crash again, but `soundArmed` is still off from the
    // crash before, and that is what holds back the message.
    race.localFlyer().shielded = false;
    scan();
    EXPECT_TRUE(race.hitRecently);
    EXPECT_EQ(lastCode(netHost.sendBuffer.data()), 0);

    // The same event has another code in each direction, and the guest writes into a send buffer
    // of its own.
    racetest::playAs(NET_MODE_GUEST);
    race.soundArmed = true;
    race.localFlyer().shielded = false;
    netGuest.sendBuffer.fill(0);
    scan();
    EXPECT_EQ(lastCode(netGuest.sendBuffer.data()), 20) << "the guest's code for kind 4";
}

TEST_F(Collision, ExplosionTiming) {
    struct Case {
        int startFrame;
        std::vector<int> shown;
    };
    // The cell moves on after a draw in an even frame. Starting at frame 0, the first cell is
    // therefore seen once and the run takes 17 draws; starting at 7, frames 7 and 8 both show it
    // and the run takes 18.
    const std::vector<Case> cases = {
        {0, {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}},
        {7, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}},
    };
    Surface explosion =
        racetest::solid(EXPLOSION_CELL * EXPLOSION_FRAMES, EXPLOSION_CELL, EXPLOSION_KEY);
    for (int k = 0; k < EXPLOSION_FRAMES; ++k) {
        fill(explosion, k * EXPLOSION_CELL, 0, EXPLOSION_CELL, EXPLOSION_CELL,
             rgb(100 + 10 * k, 0, 0));
    }
    race.explosionPicture = explosion;
    for (const Case& c : cases) {
        race.explosionActive = true;
        race.explosionFrame = 0;
        race.explosionX = 300;
        race.explosionY = 200;
        std::vector<int> shown;
        // The limit of 40 ends the loop even if the explosion never switches itself off.
        for (int frame = c.startFrame; race.explosionActive && shown.size() < 40; ++frame) {
            race.frameNo = frame;
            race.backBuffer = racetest::solid(VIEW_WIDTH, VIEW_HEIGHT, NEUTRAL);
            race.drawExplosion();
            const Colour drawn = pixelAt(race.backBuffer, 340, 240);
            // Red is the lowest byte of a colour, so cell 3 with red 130 gives (130 - 100) / 10 =
            // 3. An untouched pixel gives -1, which would show up as a gap in the list.
            shown.push_back(drawn == NEUTRAL ? -1 : static_cast<int>((drawn & 0xFF) - 100) / 10);
        }
        EXPECT_EQ(shown, c.shown) << "start frame " << c.startFrame;
        // The counter has to be back at 0 for the next explosion to begin with its first cell.
        EXPECT_EQ(race.explosionFrame, 0);
    }
}

// Digit d of the synthetic digits picture colours only the columns 5d..5d+3 of its cell (cells
// overlap by 9 pixels in the strip), so the tinted columns of the read-out tell which digit was
// drawn.
class DistanceReadout : public Collision {
protected:
    // The black background has no red or blue, so any that is found comes from the digits or the
    // unit label.
    void SetUp() override {
        Collision::SetUp();
        race.digitsPicture = racetest::solid(640, 64, TILE_KEY);
        for (int d = 0; d < 10; ++d)
            fill(race.digitsPicture, 64 * d + 5 * d, 0, 4, 64, rgb(255, 0, 0));
        race.unitPicture = racetest::solid(75, 50, rgb(0, 0, 255));
        race.backBuffer = racetest::solid(VIEW_WIDTH, VIEW_HEIGHT, rgb(0, 0, 0));
    }

    // The digit shown in the cell at strip x, or -1 when none or more than one is seen.
    int digitAt(int stripX) const {
        int seen = -1;
        for (int d = 0; d < 10; ++d) {
            // The read-out starts at window (650, 250), and the extra 1 puts the probe inside the
            // four tinted columns. Digit 9 colours columns 45 to 48, which is still short of the
            // next cell, 55 pixels further on.
            const Colour c = pixelAt(race.backBuffer, 650 + stripX + 5 * d + 1, 250 + 30);
            // Even a digit blended just once over black has a red of 50, so 20 tells drawn from
            // not drawn with room to spare.
            if ((c & 0xFF) > 20) {
                if (seen != -1) return -1;
                seen = d;
            }
        }
        return seen;
    }

    // The cells are read from left to right, highest digit first. A cell that cannot be read
    // becomes '?', so it never passes for a 0.
    std::string shown() const {
        std::string s;
        for (int x : {25, 80, 135, 190}) {
            const int d = digitAt(x);
            s += d < 0 ? '?' : static_cast<char>('0' + d);
        }
        return s;
    }
};

TEST_F(DistanceReadout, DigitsOfTheCamera) {
    struct Case {
        int cameraX;
        const char* shown;
    };
    // The read-out is the camera position divided by 10 and held to 0 to 9999: 12345 shows 1234,
    // -500 shows 0000 and 123456 shows 9999.
    const Case cases[] = {{0, "0000"},     {9, "0000"},     {1000, "0100"}, {29000, "2900"},
                          {12345, "1234"}, {-9, "0000"},    {-500, "0000"}, {-123456, "0000"},
                          {99999, "9999"}, {123456, "9999"}};
    for (const Case& c : cases) {
        race.backBuffer = racetest::solid(VIEW_WIDTH, VIEW_HEIGHT, rgb(0, 0, 0));
        race.cameraX = c.cameraX;
        race.drawDistance(window);
        EXPECT_EQ(shown(), c.shown) << "camera " << c.cameraX;
    }
    race.cameraX = 29000;
    race.drawDistance(window);
    // The digits are stored lowest first, so 2900 is kept as 0, 0, 9, 2.
    EXPECT_EQ(race.distanceDigits, (std::array<int32_t, 4>{0, 0, 9, 2}));
}

TEST_F(DistanceReadout, FadesFromRightToLeft) {
    race.cameraX = 0;
    race.drawDistance(window);
    // Full red blended n times at alpha 50 over black.
    auto strength = [](int times) {
        int v = 0;
        // Each blend takes 50 parts of full colour and 205 parts of what is there, rounded to the
        // nearest. From black this gives 50, 90, 122 and 148 for one to four blends.
        for (int i = 0; i < times; ++i) v = (255 * 50 + v * 205 + 127) / 255;
        return v;
    };
    const struct {
        int x;
        int blends;
    } cells[] = {{190, 4}, {135, 3}, {80, 2}, {25, 1}};
    for (const auto& cell : cells) {
        // All digits are 0 at camera 0, and that digit tints columns 0 to 3 of its cell, so x + 2
        // is always on colour. The tolerance of 2 leaves room for another way of rounding in the
        // blend.
        const Colour c = pixelAt(race.backBuffer, 650 + cell.x + 2, 280);
        EXPECT_NEAR(static_cast<int>(c & 0xFF), strength(cell.blends), 2) << "strip x " << cell.x;
    }
    const Colour label = pixelAt(race.backBuffer, 650 + 240 + 10, 250 + 20);
    // The label is pure blue, held in bits 16 to 23, and is as strong as the rightmost digit.
    EXPECT_NEAR(static_cast<int>(label >> 16 & 0xFF), strength(4), 2);
    // Outside the label and digits the frame is left as it was.
    EXPECT_EQ(pixelAt(race.backBuffer, 650 + 340, 255), rgb(0, 0, 0));
    EXPECT_EQ(pixelAt(race.backBuffer, 649, 280), rgb(0, 0, 0));
}

TEST_F(Collision, ItemBoxesBob) {
    // The picture is larger than the part that may be copied, and its outer strip has a colour of
    // its own, so copying too much would show beside or below the box.
    race.itemBoxPicture = racetest::solid(60, 60, rgb(1, 200, 3));
    fill(race.itemBoxPicture, 0, 0, 50, 50, ITEM_COLOUR);
    race.cameraX = 500;  // the box of course x 1000 stands at window x 500
    for (int tick : {0, 13, 9, 10}) {
        race.backBuffer = racetest::solid(VIEW_WIDTH, VIEW_HEIGHT, NEUTRAL);
        race.slowTick = tick;
        race.drawItemBox(window, 0, ITEM_BOX_Y);
        // The box sinks one pixel a tick and jumps back after ten: tick 9 puts its top at 209,
        // tick 10 at 200 again, and tick 13 at 203.
        const int top = 200 + tick % 10;
        EXPECT_EQ(pixelAt(race.backBuffer, 500, top), ITEM_COLOUR) << tick;
        EXPECT_EQ(pixelAt(race.backBuffer, 549, top + 49), ITEM_COLOUR) << tick;
        EXPECT_EQ(pixelAt(race.backBuffer, 500, top - 1), NEUTRAL) << tick;
        EXPECT_EQ(pixelAt(race.backBuffer, 550, top), NEUTRAL) << "only 50 x 50 is copied";
        EXPECT_EQ(pixelAt(race.backBuffer, 500, top + 50), NEUTRAL) << "only 50 x 50 is copied";
    }
}

}  // namespace
