/*
 * Checks items from the draw to the effect: a number becomes a kind, a pick-up puts the kind in a
 * free slot, and a use applies the kind in slot zero and moves slot one up. The table and the
 * effects are tested alone with plain values, the pick-ups and uses on a whole flyer. Pick-ups
 * draw from the generator in the shared race, so those tests seed it first and predict its numbers
 * from a copy. The tests of use start from the fixture's fresh flyer, with health 151, energy 2000
 * and a shield in both slots.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>

#include "FlyerFixture.h"
#include "platform/Window.h"
#include "race/ItemDraws.h"
#include "shell/Globals.h"

struct DrawCase {
    int r;
    int32_t kind;
};

class ItemDraw : public ::testing::TestWithParam<DrawCase> {};

TEST_P(ItemDraw, KindByTheTable) { EXPECT_EQ(itemKindForDraw(GetParam().r), GetParam().kind); }

// Both ends of each kind's range are tried, so a limit moved by one fails. Of the numbers 1 to
// 100, kinds 0 to 4 get 10, 15, 15, 35 and 25; 0 and 101 lie just outside and give no item.
INSTANTIATE_TEST_SUITE_P(Bounds, ItemDraw,
                         ::testing::Values(DrawCase{1, 0}, DrawCase{10, 0}, DrawCase{11, 1},
                                           DrawCase{25, 1}, DrawCase{26, 2}, DrawCase{40, 2},
                                           DrawCase{41, 3}, DrawCase{75, 3}, DrawCase{76, 4},
                                           DrawCase{100, 4}, DrawCase{0, ITEM_NONE},
                                           DrawCase{101, ITEM_NONE}));

// What a pick-up gives: the kind of the race generator's next number.
int32_t kindOfNextDraw(ItemDraws draws) { return itemKindForDraw(draws.next() % 100 + 1); }

TEST(PickUp, FillsSlotZeroThenSlotOneFromTheRacesDraws) {
    Flyer f;
    f.beginRace(0);
    // A race begins with both slots full, and a pick-up would then change nothing.
    f.itemSlots = {ITEM_NONE, ITEM_NONE};
    race.itemDraws.seed(1234);
    // The copy runs through the same numbers without advancing the race's own generator.
    ItemDraws expected = race.itemDraws;
    const int32_t first = kindOfNextDraw(expected);
    // kindOfNextDraw takes its generator by value, so the call above left this one where it was.
    // It has to be moved on by hand before the second kind is predicted.
    expected.next();
    const int32_t second = kindOfNextDraw(expected);
    f.pickUpItem(race.itemDraws);
    EXPECT_EQ(f.itemSlots[0], first);
    EXPECT_EQ(f.itemSlots[1], ITEM_NONE);
    f.pickUpItem(race.itemDraws);
    EXPECT_EQ(f.itemSlots[1], second) << "the second pick-up takes the next number";
}

TEST(PickUp, BothSlotsFullChangesNothingAndDrawsNoNumber) {
    Flyer f;
    f.beginRace(0);
    f.itemSlots = {ITEM_HEALTH, ITEM_ENERGY};
    race.itemDraws.seed(99);
    const ItemDraws before = race.itemDraws;
    f.pickUpItem(race.itemDraws);
    EXPECT_EQ(f.itemSlots[0], ITEM_HEALTH);
    EXPECT_EQ(f.itemSlots[1], ITEM_ENERGY);
    ItemDraws a = before;
    // The next number matches that of the copy taken before the pick-up, which it would not if the
    // pick-up had used one up.
    EXPECT_EQ(race.itemDraws.next(), a.next()) << "no number was drawn";
}

TEST(PickUp, TheSameSeedDrawsTheSameKindsAndOthersDiffer) {
    // Many numbers, so that every kind shows up: the draws cover the table.
    std::array<int, ITEM_KIND_COUNT> seen{};
    ItemDraws a;
    ItemDraws b;
    a.seed(7);
    b.seed(7);
    ItemDraws other;
    other.seed(8);
    int differing = 0;
    for (int i = 0; i < 1000; ++i) {
        const uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        differing += x != other.next() ? 1 : 0;
        // The number is brought into 1 to 100, where the table always gives a kind, so ITEM_NONE
        // is never used as an index.
        seen[static_cast<size_t>(itemKindForDraw(static_cast<int>(x % 100) + 1))] += 1;
    }
    // Two unrelated sequences may still agree now and then, so a few equal numbers are allowed.
    EXPECT_GT(differing, 990);
    // The rarest kind has 10 numbers in 100, about 100 of these 1000 draws, so a floor of 50
    // leaves room for chance.
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) EXPECT_GT(seen[kind], 50) << kind;
}

class UseItem : public LocalFlyerTest {};

TEST_F(UseItem, UsesSlotZeroAndMovesSlotOneUp) {
    flyer.itemSlots = {ITEM_HEALTH, ITEM_SPEED_UP};
    // A value other than zero, so that a restart of the count would show.
    flyer.usedItemTicks = 12;
    flyer.useItem();
    EXPECT_EQ(flyer.usedItemKindValue(), ITEM_HEALTH);
    EXPECT_EQ(flyer.health, 201);
    EXPECT_TRUE(flyer.showingUsedItem);
    EXPECT_EQ(flyer.usedItemTicks, 12) << "a use does not restart the rising picture";
    EXPECT_EQ(flyer.itemSlots[0], ITEM_SPEED_UP);
    EXPECT_EQ(flyer.itemSlots[1], ITEM_NONE);
    flyer.useItem();
    EXPECT_EQ(flyer.speedBonus, 1);
    EXPECT_EQ(flyer.itemSlots[0], ITEM_NONE);
    EXPECT_EQ(flyer.itemSlots[1], ITEM_NONE);
}

TEST_F(UseItem, StartsWithTwoShields) {
    flyer.useItem();
    EXPECT_TRUE(flyer.shielded);
    EXPECT_EQ(flyer.itemSlots[0], ITEM_SHIELD);
    EXPECT_EQ(flyer.itemSlots[1], ITEM_NONE);
    // Taken away by hand, since otherwise the second shield's effect could not be told from the
    // first's.
    flyer.shielded = false;
    flyer.useItem();
    EXPECT_TRUE(flyer.shielded);
    EXPECT_EQ(flyer.itemSlots[0], ITEM_NONE);
}

TEST_F(UseItem, EmptySlotsDoNothing) {
    flyer.itemSlots = {ITEM_NONE, ITEM_NONE};
    // A kind set beforehand shows that a use with empty slots leaves the last used kind in place.
    flyer.usedItemKind = 2;
    flyer.useItem();
    EXPECT_FALSE(flyer.showingUsedItem);
    EXPECT_EQ(flyer.usedItemKindValue(), 2);
    EXPECT_EQ(flyer.health, 151);
    EXPECT_FALSE(flyer.shielded);
}

TEST_F(UseItem, ShieldWhileShieldedDoesNotLengthenIt) {
    flyer.shielded = true;
    flyer.shieldTicks = 50;
    flyer.useItem();
    EXPECT_EQ(flyer.shieldTicks, 50);
    // With shieldTicks at 50 the shield holds through 49 more frames and ends in the 50th. A use
    // that had restarted the count would move that end.
    for (int f = 0; f < 49; ++f) frame();
    EXPECT_TRUE(flyer.shielded);
    frame();
    EXPECT_FALSE(flyer.shielded);
}

TEST_F(UseItem, WorksAfterTheFlyerIsOut) {
    flyer.outOfRace = true;
    flyer.itemSlots = {ITEM_ENERGY, ITEM_NONE};
    flyer.energy = 100;
    flyer.useItem();
    // An energy item adds 500, also for a flyer that is out of the race.
    EXPECT_EQ(flyer.energy, 600);
    EXPECT_EQ(flyer.itemSlots[0], ITEM_NONE);
}

// A kind outside the table in a slot (only a corrupted slot could hold one) applies nothing.
TEST_F(UseItem, UnknownKindInASlotAppliesNothing) {
    flyer.itemSlots = {7, ITEM_NONE};
    flyer.useItem();
    EXPECT_EQ(flyer.health, 151);
    EXPECT_EQ(flyer.speedBonus, 0);
    EXPECT_EQ(flyer.energy, 2000);
    EXPECT_FALSE(flyer.shielded);
    // The slot is emptied although nothing was applied, so a bad kind cannot block the item behind
    // it.
    EXPECT_EQ(flyer.itemSlots[0], ITEM_NONE);
    paintedFrame();  // draws no picture for it and reads nothing outside the pictures
    // A used item's picture would have its top-left corner here in its first frame.
    EXPECT_EQ(pixelAt(backBuffer, spriteLeft, spriteTop - 35), BACKGROUND);
}

// The state before the item comes first, then the state expected after it, with the fields in the
// same order.
struct EffectCase {
    int32_t kind;
    int32_t health, speedBonus, energy;
    bool shielded;
    int32_t healthAfter, speedBonusAfter, energyAfter;
    bool shieldedAfter;
};

class ItemEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ItemEffect, ChangesOneFieldWithinItsLimits) {
    const EffectCase c = GetParam();
    int32_t health = c.health, speedBonus = c.speedBonus, energy = c.energy;
    bool shielded = c.shielded;
    // The effect is written back into these four local variables. All four are compared
    // afterwards, so a kind that touched a field other than its own would fail.
    ItemEffects().apply(c.kind, health, speedBonus, energy, shielded);
    EXPECT_EQ(health, c.healthAfter);
    EXPECT_EQ(speedBonus, c.speedBonusAfter);
    EXPECT_EQ(energy, c.energyAfter);
    EXPECT_EQ(shielded, c.shieldedAfter);
}

// Kind 0 adds 50 health and stops at INT_MAX instead of overflowing; from -20 it gives 30. Kind 1
// raises the speed bonus by one up to 3, and kind 2 lowers it by one down to -1. Kind 3 adds 500
// energy up to 2000, so 1500 just fits and 1600 is cut from 2100 to 2000. Kind 4 sets the shield,
// whether or not it was set. Numbers outside 0 to 4, the ends of the integer range included,
// change nothing.
INSTANTIATE_TEST_SUITE_P(
    Limits, ItemEffect,
    ::testing::Values(EffectCase{0, 151, 0, 2000, false, 201, 0, 2000, false},
                      EffectCase{0, -20, 0, 2000, false, 30, 0, 2000, false},
                      EffectCase{0, INT_MAX, 0, 2000, false, INT_MAX, 0, 2000, false},
                      EffectCase{1, 151, 0, 2000, false, 151, 1, 2000, false},
                      EffectCase{1, 151, 2, 2000, false, 151, 3, 2000, false},
                      EffectCase{1, 151, 3, 2000, false, 151, 3, 2000, false},
                      EffectCase{1, 151, -1, 2000, false, 151, 0, 2000, false},
                      EffectCase{2, 151, 0, 2000, false, 151, -1, 2000, false},
                      EffectCase{2, 151, -1, 2000, false, 151, -1, 2000, false},
                      EffectCase{2, 151, 3, 2000, false, 151, 2, 2000, false},
                      EffectCase{3, 151, 0, 100, false, 151, 0, 600, false},
                      EffectCase{3, 151, 0, 0, false, 151, 0, 500, false},
                      EffectCase{3, 151, 0, 1500, false, 151, 0, 2000, false},
                      EffectCase{3, 151, 0, 1600, false, 151, 0, 2000, false},
                      EffectCase{3, 151, 0, 1999, false, 151, 0, 2000, false},
                      EffectCase{3, 151, 0, 2000, false, 151, 0, 2000, false},
                      EffectCase{4, 151, 0, 2000, false, 151, 0, 2000, true},
                      EffectCase{4, 151, 0, 2000, true, 151, 0, 2000, true},
                      EffectCase{-1, 151, 1, 700, false, 151, 1, 700, false},
                      EffectCase{5, 151, 1, 700, false, 151, 1, 700, false},
                      EffectCase{100, 151, 1, 700, false, 151, 1, 700, false},
                      EffectCase{INT_MIN, 151, 1, 700, false, 151, 1, 700, false},
                      EffectCase{INT_MAX, 151, 1, 700, false, 151, 1, 700, false}));
