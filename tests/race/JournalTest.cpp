#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "RaceFixtures.h"
#include "race/RaceJournal.h"
#include "shell/ReplayPlayer.h"

namespace {

using racetest::RaceTest;

using FrameHashes = std::vector<std::pair<int32_t, uint64_t>>;

// A race flown with the real shell's input steps: a lift pattern, boost, items, and enough
// course for crashes and item boxes.
class Journals : public RaceTest {
protected:
    FrameHashes flyScripted(int32_t frames) {
        FrameHashes hashes;
        for (int32_t i = 0; i < frames && !race.localFlyer().outOfRace; ++i) {
            const int32_t f = race.frameNo;
            if (f % 45 == 30) applyRaceInput(race, RaceInput::LiftDown, 0);
            if (f % 45 == 4) applyRaceInput(race, RaceInput::LiftUp, 0);
            if (f == 150) applyRaceInput(race, RaceInput::KeyDown, VKEY_SPACE);
            if (f == 151) applyRaceInput(race, RaceInput::KeyDown, VKEY_SPACE);  // a repeat
            if (f == 240) applyRaceInput(race, RaceInput::KeyUp, VKEY_SPACE);
            if (f == 60 || f == 400 || f == 700) applyRaceInput(race, RaceInput::UseItem, 0);
            race.runFrame(window);
            hashes.emplace_back(f, pictureHash(window));
        }
        return hashes;
    }

    FrameHashes replay(const RaceJournal& journal) {
        FrameHashes hashes;
        replayJournal(race, journal, window, [&](int32_t frameNo, const Surface& shown) {
            hashes.emplace_back(frameNo, pictureHash(shown));
        });
        return hashes;
    }

    // The state a replay must end in as well.
    struct Final {
        int32_t frameNo, cameraX, x, y, health, lift, energy, slot0, slot1, speedBonus;
        bool operator==(const Final& o) const {
            return frameNo == o.frameNo && cameraX == o.cameraX && x == o.x && y == o.y &&
                   health == o.health && lift == o.lift && energy == o.energy && slot0 == o.slot0 &&
                   slot1 == o.slot1 && speedBonus == o.speedBonus;
        }
    };
    static Final finalState() {
        const Flyer& f = race.localFlyer();
        return {race.frameNo, race.cameraX, f.positionX,    f.positionY,    f.health,
                f.lift,       f.energy,     f.itemSlots[0], f.itemSlots[1], f.speedBonus};
    }
};

TEST_F(Journals, AJournalReplaysToTheSameFramesAndTheSameEnd) {
    passStartGate();
    const FrameHashes flown = flyScripted(1200);
    const Final flownEnd = finalState();
    const RaceJournal journal = race.journal;
    ASSERT_GT(flown.size(), 300u);
    // Every kind of input is in it, the start gate's frame too.
    for (RaceInput input : {RaceInput::LiftDown, RaceInput::LiftUp, RaceInput::KeyDown,
                            RaceInput::KeyUp, RaceInput::UseItem, RaceInput::Frame}) {
        EXPECT_TRUE(std::any_of(journal.entries.begin(), journal.entries.end(),
                                [&](const JournalEntry& e) { return e.input == input; }));
    }

    const FrameHashes replayed = replay(journal);
    ASSERT_EQ(replayed.size(), flown.size() + 1) << "the start gate's frame is journaled too";
    EXPECT_EQ(FrameHashes(replayed.begin() + 1, replayed.end()), flown);
    EXPECT_TRUE(finalState() == flownEnd);
    EXPECT_EQ(race.journal.entries.size(), journal.entries.size());
}

TEST_F(Journals, ADifferentSeedDrawsOtherItems) {
    // Both starting items used, and a flight at the height of the item boxes: a fall, then a
    // hover.
    passStartGate();
    applyRaceInput(race, RaceInput::UseItem, 0);
    applyRaceInput(race, RaceInput::UseItem, 0);
    for (int32_t f = 0; f < 700 && race.localFlyer().itemSlots[0] == ITEM_NONE; ++f) {
        if (f >= 24 && f % 5 == 0) applyRaceInput(race, RaceInput::LiftDown, 0);
        if (f >= 24 && f % 5 == 3) applyRaceInput(race, RaceInput::LiftUp, 0);
        race.runFrame(window);
    }
    ASSERT_NE(race.localFlyer().itemSlots[0], ITEM_NONE) << "an item box was met";
    RaceJournal journal = race.journal;

    // Two seeds whose first draws are of different kinds.
    auto firstKind = [](uint32_t seed) {
        ItemDraws draws;
        draws.seed(seed);
        return itemKindForDraw(static_cast<int>(draws.next() % 100) + 1);
    };
    journal.seed = 1;
    uint32_t otherSeed = 2;
    while (firstKind(otherSeed) == firstKind(journal.seed)) ++otherSeed;
    auto slotAfter = [&](uint32_t seed) {
        journal.seed = seed;
        replayJournal(race, journal, window, [](int32_t, const Surface&) {});
        return race.localFlyer().itemSlots[0];
    };
    EXPECT_EQ(slotAfter(1), slotAfter(1));
    EXPECT_NE(slotAfter(1), slotAfter(otherSeed));
}

TEST_F(Journals, AChangedRuleDivergesAtTheFrameItFirstActs) {
    passStartGate();
    flyScripted(600);
    const RaceJournal journal = race.journal;
    const FrameHashes plain = replay(journal);

    // The climb per frame goes from 5 to 6: the first lift adds it after that frame is drawn,
    // so the next frame is the first to differ.
    int32_t firstLift = -1;
    for (const JournalEntry& e : journal.entries) {
        if (e.input == RaceInput::LiftDown) {
            firstLift = e.frame;
            break;
        }
    }
    ASSERT_GE(firstLift, 0);
    race.rules.liftStep = FLYER_LIFT_STEP + 1;
    const FrameHashes changed = replay(journal);
    race.rules = RaceRules{};
    size_t first = 0;
    while (first < plain.size() && first < changed.size() && plain[first] == changed[first]) {
        ++first;
    }
    ASSERT_LT(first, plain.size()) << "the changed rule shows";
    EXPECT_EQ(plain[first].first, firstLift + 1);
}

// The course under the flyer is in the state: every other column from 40 behind it to 160
// ahead, every other row. A mark on a pixel taken changes the hash, one beside them does not.
TEST_F(Journals, TheStateHoldsTheCourseUnderTheFlyer) {
    passStartGate();
    flyScripted(200);
    // On to where the window reads two chunks: the first column taken at or past a chunk's start.
    const auto boundaryOf = [](int32_t x) {
        const int32_t b = (x - 40 + CHUNK_WIDTH - 1) / CHUNK_WIDTH * CHUNK_WIDTH;
        return (b - (x - 40)) % 2 != 0 ? b + 1 : b;
    };
    const auto inside = [&](int32_t x) {
        return boundaryOf(x) > x - 40 && boundaryOf(x) < x + 158;
    };
    for (int i = 0; i < 200 && !inside(race.localCourseX()); ++i) flyScripted(1);
    const int32_t x = race.localCourseX();
    const int32_t boundary = boundaryOf(x);
    ASSERT_GE(x, 40 + CHUNK_WIDTH);
    ASSERT_TRUE(inside(x)) << x;
    struct Case {
        int32_t x, y;
        bool taken;
    };
    const Case cases[] = {
        {x - 40, 0, true},         {x + 158, 598, true}, {boundary, 300, true},
        {boundary - 2, 300, true}, {x - 42, 0, false},   {x + 160, 0, false},
        {x - 39, 0, false},        {x - 40, 1, false},   {x + 158, 599, false},
    };
    const uint64_t plain = raceStateHash(race);
    EXPECT_EQ(raceStateHash(race), plain);
    for (const Case& c : cases) {
        const Colour was = pixelAt(race.courseSurface, c.x, c.y);
        Surface mark;
        mark.create(1, 1);
        mark.pixels[0] = was ^ 0x00010101u;
        race.courseSurface.stamp(c.x, c.y, 1, 1, mark, 0, 0, false, 0);
        ASSERT_NE(pixelAt(race.courseSurface, c.x, c.y), was);
        EXPECT_EQ(raceStateHash(race) != plain, c.taken) << c.x - x << ", " << c.y;
        mark.pixels[0] = was;
        race.courseSurface.stamp(c.x, c.y, 1, 1, mark, 0, 0, false, 0);
        EXPECT_EQ(raceStateHash(race), plain) << c.x - x << ", " << c.y << " put back";
    }
}

// A picture whose pixels all differ, in a pattern no hash step undoes.
Surface patterned(int32_t width, int32_t height) {
    Surface picture;
    picture.create(width, height);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = static_cast<Colour>(i * 0x9E3779B1u + 0x00A0B0C0u);
    }
    return picture;
}

TEST(PictureHashes, OnePixelChangedAnywhereChangesTheHash) {
    // Sizes with no last words, with a few, and with an odd pixel at the end; places at the
    // ends, at both halves of a word and on both sides of where the chains start over.
    struct Case {
        int32_t width, height;
        std::vector<size_t> places;
    };
    const Case cases[] = {
        {VIEW_WIDTH, VIEW_HEIGHT, {0, 1, 14, 15, 16, 17, 300000, 599999}},
        {16, 1, {0, 7, 8, 15}},
        {7, 3, {0, 15, 16, 19, 20}},
        {1, 1, {0}},
    };
    for (PictureHashKind kind : {PictureHashKind::Serial, PictureHashKind::Lanes}) {
        for (const Case& c : cases) {
            const Surface plain = patterned(c.width, c.height);
            const uint64_t hash = pictureHash(plain, kind);
            EXPECT_EQ(pictureHash(Surface(plain), kind), hash) << "an equal picture";
            for (size_t at : c.places) {
                for (Colour change : {Colour{1}, Colour{0x80000000u}, ~plain.pixels[at]}) {
                    Surface changed = plain;
                    changed.pixels[at] ^= change;
                    EXPECT_NE(pictureHash(changed, kind), hash)
                        << c.width << " x " << c.height << ", pixel " << at << " ^ " << change;
                }
            }
        }
    }
}

TEST(PictureHashes, TheSameBytesInAnotherShapeHashOtherwise) {
    Surface wide = patterned(7, 3);
    Surface tall = patterned(3, 7);
    ASSERT_EQ(wide.pixels, tall.pixels);
    EXPECT_NE(pictureHash(wide), pictureHash(tall));
    EXPECT_NE(pictureHash(wide, PictureHashKind::Serial),
              pictureHash(tall, PictureHashKind::Serial));
}

// Kept replays hold these hashes: a hash that comes out otherwise on some system or some build
// makes every file kept before unplayable. The values come from a separate implementation of
// each rule.
TEST(PictureHashes, KeepTheValuesOfTheKeptFiles) {
    struct Case {
        int32_t width, height;
        uint64_t serial, lanes;
    };
    const Case cases[] = {
        {5, 7, 0x122492458cc84838ull, 0x6e53fd631c1bf819ull},
        {16, 1, 0xe626d1b2b1ff72eaull, 0x2c676685dafbf182ull},
        {VIEW_WIDTH, VIEW_HEIGHT, 0x5729c3fa903b46bdull, 0xb5f6e16a5153d665ull},
    };
    for (const Case& c : cases) {
        const Surface picture = patterned(c.width, c.height);
        EXPECT_EQ(pictureHash(picture, PictureHashKind::Serial), c.serial) << c.width;
        EXPECT_EQ(pictureHash(picture, PictureHashKind::Lanes), c.lanes) << c.width;
        EXPECT_EQ(pictureHash(picture), c.lanes) << "today's rule by default";
    }
}

}  // namespace
