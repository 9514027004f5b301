/*
 * Checks what beginRace(), releasePictures(), raceStatus() and the key handlers do to a flyer on
 * its own, with no fixture and no frames run. The picture tests load the expected files again
 * through loadPicture() and compare pixels, so the image folder must be reachable from the working
 * directory. The other tests set fields directly, call the method and read the fields back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "FlyerFixture.h"
#include "shell/ScreenState.h"

namespace {

std::string numbered(const char* pattern, int a, int b = 0) {
    char path[96];
    std::snprintf(path, sizeof path, pattern, a, b);
    return path;
}

void expectLoadedFrom(const Surface& picture, const std::string& path) {
    const Surface expected = loadPicture(path.c_str());
    // Without this check two empty pictures would compare as equal. ASSERT leaves only this
    // helper, so the caller goes on with its next file.
    ASSERT_FALSE(expected.empty()) << path << " is missing from the run folder";
    EXPECT_EQ(picture.width, expected.width) << path;
    EXPECT_EQ(picture.height, expected.height) << path;
    EXPECT_TRUE(picture.pixels == expected.pixels) << path;
}

// Covers only the sets chosen by craft number; the life, crash and item pictures are the same for
// every craft.
bool craftPicturesEmpty(const Flyer& f) {
    for (const Surface& s : f.normalPictures)
        if (!s.empty()) return false;
    for (const Surface& s : f.boostPictures)
        if (!s.empty()) return false;
    for (const Surface& s : f.spinPictures)
        if (!s.empty()) return false;
    return true;
}

}  // namespace

// Fields first get values other than their start values, so one that beginRace() skipped would
// show; crashSoundPending is set to false for that reason.
TEST(FlyerReset, StoresTheStartValuesAndKeepsWhatCarriesOver) {
    Flyer f;
    f.connected = true;
    f.shielded = f.pickupBlocked = f.showingUsedItem = f.boosting = f.spinning = true;
    f.ready = f.outOfRace = f.stalled = f.itemPending = true;
    f.crashSoundPending = false;
    f.shieldTicks = 7;
    f.pickupBlockTicks = 8;
    f.speedBonus = 3;
    f.drawOffsetX = 0;
    f.baseY = 0;
    f.energy = 12;
    f.lift = 400;
    f.itemSlots = {ITEM_NONE, ITEM_NONE};
    f.usedItemKind = 3;
    f.animCounter = 77;
    f.liftStep = 1;
    f.usedItemTicks = 20;
    f.positionY = 333;
    f.craft = 2;
    f.announcedCraft = 2;
    f.craftKnown = true;
    f.spinTicks = 40;
    f.health = -4;
    f.positionX = 480;
    f.pendingItemKind = 2;

    f.beginRace(1);

    EXPECT_FALSE(f.shielded);
    EXPECT_FALSE(f.pickupBlocked);
    EXPECT_EQ(f.shieldTicks, 0);
    EXPECT_EQ(f.pickupBlockTicks, 0);
    EXPECT_EQ(f.speedBonus, 0);
    EXPECT_EQ(f.drawOffsetX, 5);
    EXPECT_EQ(f.baseY, 100);
    EXPECT_EQ(f.energy, 2000);
    EXPECT_EQ(f.lift, 0);
    EXPECT_EQ(f.itemSlots[0], ITEM_SHIELD);
    EXPECT_EQ(f.itemSlots[1], ITEM_SHIELD);
    EXPECT_EQ(f.animCounter, 0);
    EXPECT_EQ(f.liftStep, 5);
    EXPECT_EQ(f.usedItemTicks, 0);
    // The start height of 100 is held in baseY; positionY gets it from the first frame.
    EXPECT_EQ(f.positionY, 0);
    // The argument 1 picks the pictures but is not what craftValue() returns; that goes back to 0.
    EXPECT_EQ(f.craftValue(), 0);
    EXPECT_FALSE(f.showingUsedItem);
    EXPECT_FALSE(f.boosting);
    EXPECT_FALSE(f.spinning);
    EXPECT_EQ(f.spinTicks, 0);
    EXPECT_FALSE(f.ready);
    EXPECT_TRUE(f.crashSoundPending);
    EXPECT_EQ(f.health, 151);
    EXPECT_FALSE(f.outOfRace);
    EXPECT_FALSE(f.stalled);
    EXPECT_EQ(f.positionX, 0);
    EXPECT_FALSE(f.itemPending);

    EXPECT_TRUE(f.connected);
    // What the peer announced outlives the race, for the rooms after it.
    EXPECT_EQ(f.announcedCraft, 2);
    EXPECT_TRUE(f.craftKnown);
    // The two item kinds stay, but the flags that make them count, showingUsedItem and
    // itemPending, were cleared above.
    EXPECT_EQ(f.usedItemKindValue(), 3);
    EXPECT_EQ(f.pendingItemKind, 2);
}

class FlyerPictures : public ::testing::TestWithParam<int> {};

TEST_P(FlyerPictures, LoadsTheThirtyNumberedFiles) {
    const int craft = GetParam();
    Flyer f;
    f.beginRace(craft);
    expectLoadedFrom(f.crashPicture, "./image/충돌.bmp");
    expectLoadedFrom(f.lifePicture, "./image/life.bmp");
    for (int i = 0; i < 5; ++i)
        expectLoadedFrom(f.normalPictures[i],
                         numbered("./image/g_4121_img3_frame_0%d%d.bmp", craft, i));
    for (int i = 0; i < 7; ++i)
        expectLoadedFrom(f.boostPictures[i],
                         numbered("./image/g_4121_img4_frame_0%d%d.bmp", craft, i));
    // Spin files count from 1 while the array counts from 0: craft 2, index 3 is rotate24.bmp. The
    // same shift applies to the itemis files below but not to the titem files.
    for (int i = 0; i < 5; ++i)
        expectLoadedFrom(f.spinPictures[i], numbered("./image/rotate%d%d.bmp", craft, i + 1));
    for (int k = 0; k < 5; ++k) {
        expectLoadedFrom(f.usedItemPictures[k], numbered("./image/titem%d.bmp", k));
        expectLoadedFrom(f.heldItemPictures[k], numbered("./image/itemis%d.bmp", k + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCraft, FlyerPictures, ::testing::Values(0, 1, 2));

class HostileCraft : public ::testing::TestWithParam<int> {};

TEST_P(HostileCraft, LoadsNoCraftPicturesButTheRest) {
    Flyer f;
    f.beginRace(0);
    // Proves there was something to drop; otherwise the emptiness check after the second start
    // would mean nothing.
    ASSERT_FALSE(craftPicturesEmpty(f));
    f.beginRace(GetParam());
    EXPECT_TRUE(craftPicturesEmpty(f)) << "pictures of the earlier start are still held";
    EXPECT_FALSE(f.lifePicture.empty());
    EXPECT_FALSE(f.crashPicture.empty());
    for (int k = 0; k < 5; ++k) {
        EXPECT_FALSE(f.usedItemPictures[k].empty());
        EXPECT_FALSE(f.heldItemPictures[k].empty());
    }
}

INSTANTIATE_TEST_SUITE_P(OutsideZeroToTwo, HostileCraft,
                         ::testing::Values(3, -1, 10, 99, 1000, INT_MAX, INT_MIN));

TEST(FlyerReset, ReleasePicturesLetsGoOfAllThirty) {
    Flyer f;
    f.beginRace(2);
    f.releasePictures();
    EXPECT_TRUE(allPicturesEmpty(f));
}

TEST(FlyerReset, RaceStatusFollowsOutOfRace) {
    Flyer f;
    EXPECT_EQ(f.raceStatus(), SCREEN_RACE);
    f.outOfRace = true;
    EXPECT_EQ(f.raceStatus(), SCREEN_SOLO_ROOM);
    f.beginRace(0);
    EXPECT_EQ(f.raceStatus(), SCREEN_RACE);
}

struct KeyCase {
    uintptr_t key;
    bool boosts;
};

class FlyerKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FlyerKeys, OnlyTheSpaceBarChangesBoosting) {
    const KeyCase c = GetParam();
    Flyer f;
    f.beginRace(0);
    f.keyDown(c.key);
    EXPECT_EQ(f.isBoosting(), c.boosts);
    // Set by hand, since the other keys did not switch it on; now only the release of the space
    // bar may clear it.
    f.boosting = true;
    f.keyUp(c.key);
    EXPECT_EQ(f.isBoosting(), !c.boosts);
}

// 31 and 33 are the neighbours of 32. 32 + 256 has the same low byte as 32, so it would pass for
// the space bar if the key were cut to eight bits.
INSTANTIATE_TEST_SUITE_P(Keys, FlyerKeys,
                         ::testing::Values(KeyCase{32, true}, KeyCase{0, false}, KeyCase{31, false},
                                           KeyCase{33, false}, KeyCase{'A', false},
                                           KeyCase{13, false}, KeyCase{32 + 256, false}));
