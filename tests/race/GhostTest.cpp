#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "RaceFixtures.h"
#include "RunRecords.h"
#include "platform/FileSystem.h"
#include "protocol/Protocol.h"
#include "race/BestRun.h"
#include "race/Ghost.h"
#include "platform/Text.h"
#include "race/RaceJournal.h"
#include "shell/ScreenState.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace ghostcases {

using racetest::RaceTest;

constexpr int32_t MAP = 2;

// What a test player does at a frame: a lift pattern that keeps the flyer around the middle of
// the window, a stretch of boost, and two item uses.
void scriptedInput(int32_t frame) {
    const int32_t phase = frame % 40;
    if (phase == 0) applyRaceInput(race, RaceInput::LiftDown, 0);
    if (phase == 17) applyRaceInput(race, RaceInput::LiftUp, 0);
    if (frame == 200) applyRaceInput(race, RaceInput::KeyDown, VKEY_SPACE);
    if (frame == 260) applyRaceInput(race, RaceInput::KeyUp, VKEY_SPACE);
    if (frame == 50 || frame == 300) applyRaceInput(race, RaceInput::UseItem, 0);
}

// What the local flyer and the race did in one frame, everything a ghost must leave alone.
struct LocalState {
    int32_t courseX, y, cameraX, health, slot0, slot1;
    bool spinning, shielded, hitRecently, out;
    int32_t screen;
    bool operator==(const LocalState& o) const {
        return courseX == o.courseX && y == o.y && cameraX == o.cameraX && health == o.health &&
               slot0 == o.slot0 && slot1 == o.slot1 && spinning == o.spinning &&
               shielded == o.shielded && hitRecently == o.hitRecently && out == o.out &&
               screen == o.screen;
    }
};

std::ostream& operator<<(std::ostream& out, const LocalState& s) {
    return out << "x " << s.courseX << " y " << s.y << " camera " << s.cameraX << " health "
               << s.health << " slots " << s.slot0 << "," << s.slot1 << " spin " << s.spinning
               << " shield " << s.shielded << " hit " << s.hitRecently << " screen " << s.screen;
}

class Ghosts : public RaceTest {
protected:
    // A fresh solo race on the course, as a click on Start gives, past its start gate.
    void restart(int32_t craft = 0) {
        race.startRace(craft);
        race.buildBuffers(window);
        passStartGate();
        race.itemDraws.seed(SEED);
    }

    // The two races compared draw the same items.
    static constexpr uint32_t SEED = 4711;
    void SetUp() override {
        RaceTest::SetUp();
        race.itemDraws.seed(SEED);
    }

    // Flies `frames` frames (or until the flyer is out) with the script and returns what the
    // local flyer did; `each` also sees every frame.
    std::vector<LocalState> fly(int32_t frames, const std::function<void()>& each = {}) {
        std::vector<LocalState> states;
        for (int32_t i = 0; i < frames && !race.localFlyer().outOfRace; ++i) {
            scriptedInput(race.frameNo);
            race.runFrame(window);
            const Flyer& local = race.localFlyer();
            // checkEnd would release the race at its end; here it is only asked while racing.
            const int32_t screen = local.outOfRace ? SCREEN_SOLO_ROOM : race.checkEnd(window);
            states.push_back({race.localCourseX(), local.positionY, race.cameraX, local.health,
                              local.itemSlots[0], local.itemSlots[1], local.spinning,
                              local.shielded, race.hitRecently, local.outOfRace, screen});
            if (each) each();
        }
        return states;
    }

    // Stores the run as the course's best, as a finish would.
    void storeBest(BestRun run, int32_t frames) {
        run.frames = frames;
        run.map = MAP;
        run.courseChecksum = courseChecksum(MAP);
        ASSERT_TRUE(writeFileReplacing(race.ghost.bestFilePath(MAP, true), encodeBestRun(run)));
    }
};

TEST_F(Ghosts, ASoloRaceWithoutABestHasNoGhost) {
    passStartGate();
    EXPECT_FALSE(race.ghost.replaying());
    EXPECT_TRUE(race.ghost.recording());
    fly(60);
    EXPECT_EQ(race.rivalFlyer().positionX, 0) << "the replica did not move";
}

TEST_F(Ghosts, TheGhostFollowsTheRecordedPositionsFrameForFrame) {
    useStripedCourse();
    passStartGate();
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    fly(700, [&] {
        xs.push_back(race.localCourseX());
        ys.push_back(race.localFlyer().positionY);
    });
    ASSERT_EQ(xs.size(), 700u);
    storeBest(race.ghost.recorded(), 700);

    restart();
    useStripedCourse();
    ASSERT_TRUE(race.ghost.replaying());
    Flyer& ghost = race.rivalFlyer();
    for (size_t f = 0; f < xs.size(); ++f) {
        race.runFrame(window);
        EXPECT_EQ(ghost.positionY, ys[f]) << "frame " << f;
        // Only where the local flyer stops crossing the window and the camera takes over does
        // the course speed jump for a few frames; the next position message puts it right.
        if (f < 90 || f >= 100) {
            EXPECT_EQ(ghost.positionX, xs[f]) << "frame " << f;
        } else {
            EXPECT_NEAR(ghost.positionX, xs[f], 4 * WALK_STEP) << "frame " << f;
        }
    }
}

TEST_F(Ghosts, TheGhostNeverCrashesThePlayerTakesAnItemOrEndsTheRace) {
    // The race flown without a ghost...
    passStartGate();
    const std::vector<LocalState> alone = fly(900);
    const size_t stampsAlone = race.courseSurface.stampCount();

    // ...and again against a best that crashes, uses every item and sits on the player.
    BestRun best;
    auto add = [&](int32_t frame, uint32_t kind, FieldValues values) {
        best.records.push_back(racetest::runMessage(frame, kind, values));
    };
    // Each position is where the flyer was at that frame of the race alone.
    for (int32_t f = 0; f < 900; f += 10) {
        const size_t seen = std::min(static_cast<size_t>(f), alone.size());
        add(f, MSG_POSITION, {seen == 0 ? 0 : alone[seen - 1].courseX, 200});
    }
    for (int32_t f = 5; f < 900; f += 60) add(f, MSG_CRASH, {1, 0});
    for (int32_t kind = 0; kind < ITEM_KIND_COUNT; ++kind) add(30 + 40 * kind, MSG_ITEM, {kind, 1});
    add(899, MSG_OUT, {1, 0});
    std::sort(best.records.begin(), best.records.end(),
              [](const RunRecord& a, const RunRecord& b) { return a.frame < b.frame; });
    storeBest(best, 900);

    restart();
    ASSERT_TRUE(race.ghost.replaying());
    int spinFrames = 0;
    const std::vector<LocalState> against =
        fly(900, [&] { spinFrames += race.rivalFlyer().stalled ? 1 : 0; });
    EXPECT_GT(spinFrames, 100) << "the ghost did crash";
    ASSERT_EQ(against.size(), alone.size());
    for (size_t f = 0; f < alone.size(); ++f) {
        ASSERT_EQ(against[f], alone[f]) << "frame " << f;
        EXPECT_NE(against[f].screen, SCREEN_RESULT);
    }
    EXPECT_FALSE(race.rivalFlyer().isConnected());
    EXPECT_EQ(race.courseSurface.stampCount(), stampsAlone) << "the ghost left no crash mark";
    EXPECT_TRUE(std::any_of(alone.begin(), alone.end(), [](const LocalState& s) {
        return s.spinning;
    })) << "the player crashed on its own";
}

TEST_F(Ghosts, GHidesAndShowsTheGhost) {
    passStartGate();
    std::vector<uint64_t> alone;
    fly(300, [&] { alone.push_back(pictureHash(window)); });
    storeBest(race.ghost.recorded(), 300);

    restart();
    ASSERT_TRUE(race.ghost.replaying());
    applyRaceInput(race, RaceInput::KeyDown, VKEY_GHOST);
    applyRaceInput(race, RaceInput::KeyUp, VKEY_GHOST);
    EXPECT_FALSE(race.ghost.isShown());
    std::vector<uint64_t> hidden;
    fly(150, [&] { hidden.push_back(pictureHash(window)); });
    EXPECT_EQ(hidden, std::vector<uint64_t>(alone.begin(), alone.begin() + 150));

    applyRaceInput(race, RaceInput::KeyDown, VKEY_GHOST);
    EXPECT_TRUE(race.ghost.isShown());
    // Shown again at once, where the recorded flyer was: over the player's own flyer.
    std::vector<uint64_t> shown;
    fly(100, [&] { shown.push_back(pictureHash(window)); });
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_NE(shown[i], alone[150 + i]) << "frame " << 150 + i;
    }
}

TEST_F(Ghosts, TheGhostIsDrawnTranslucentAndLabelledBest) {
    useStripedCourse();
    passStartGate();
    fly(120);
    storeBest(race.ghost.recorded(), 120);
    restart();
    useStripedCourse();
    // The player flies far below the ghost, so the two do not overlap.
    race.localFlyer().lift = -250;
    Flyer& ghost = race.rivalFlyer();
    EXPECT_STREQ(ghost.replicaLabel, "Best");
    for (int i = 0; i < 60; ++i) race.runFrame(window);
    const int rx = ghost.positionX - race.cameraX + ghost.drawOffsetX;
    // Where the ghost's sprite lies, the frame is neither the course nor the sprite itself.
    const Surface& sprite = ghost.normalPictures[0];
    int mixed = 0;
    int opaque = 0;
    for (int y = 0; y < sprite.height; ++y) {
        for (int x = 0; x < sprite.width; ++x) {
            const Colour shown = pixelAt(window, rx + x, ghost.positionY + y);
            const Colour course =
                race.courseSurface.pixel(race.cameraX + rx + x, ghost.positionY + y);
            if (shown == course) continue;
            bool any = false;
            for (const Surface& picture : ghost.normalPictures) {
                any = any || pixelAt(picture, x, y) == shown;
            }
            for (const Surface& picture : ghost.boostPictures) {
                any = any || pixelAt(picture, x, y) == shown;
            }
            (any ? opaque : mixed) += 1;
        }
    }
    EXPECT_GT(mixed, 500) << "the sprite is blended with the course";
    EXPECT_LT(opaque, mixed / 10);
}

// Flying level with its ghost, the player's own flyer (its sprite, "Me" and gauge, drawn after
// the ghost) would cover the ghost's label: "Best" is written over them, whole and white.
TEST_F(Ghosts, TheBestLabelShowsOverThePlayersOwnFlyer) {
    useStripedCourse();
    passStartGate();
    fly(120);
    storeBest(race.ghost.recorded(), 120);
    restart();
    useStripedCourse();
    Flyer& ghost = race.rivalFlyer();
    Flyer& local = race.localFlyer();
    ASSERT_STREQ(ghost.replicaLabel, "Best");
    Surface mask;
    mask.create(60, 30, 0);
    drawText(mask, 0, 0, "Best", rgb(255, 255, 255), false, 0);
    int checked = 0;
    for (int frame = 0; frame < 60; ++frame) {
        scriptedInput(race.frameNo);
        // The player's flyer on top of the ghost: the same height and the same place.
        local.lift = ghost.lift;
        local.positionX = std::clamp(ghost.drawn.x - race.cameraX, 0, LOCAL_STOP_X);
        const int32_t camera = race.cameraX;
        race.runFrame(window);
        if (frame < 20) continue;
        const int lx = ghost.drawn.x - camera + ghost.drawOffsetX - 5;
        const int ly = ghost.positionY + 10;
        for (int y = 0; y < mask.height; ++y) {
            for (int x = 0; x < mask.width; ++x) {
                if (pixelAt(mask, x, y) != rgb(255, 255, 255)) continue;
                ASSERT_EQ(pixelAt(window, lx + x, ly + y), rgb(255, 255, 255))
                    << "frame " << frame << " at " << lx + x << "," << ly + y;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

TEST_F(Ghosts, AFinishIsTimedAndTheFirstAndEveryBetterOneBecomesTheBest) {
    useStripedCourse();
    passStartGate();
    auto finishAt = [&](int32_t startCamera) {
        race.localFlyer().positionX = LOCAL_STOP_X;
        race.cameraX = startCamera;
        int32_t screen = SCREEN_RACE;
        while (screen == SCREEN_RACE) {
            race.runFrame(window);
            screen = race.checkEnd(window);
        }
        return screen;
    };
    // From 28000 the camera passes 29000 in its 201st frame at 5.
    EXPECT_EQ(finishAt(28000), SCREEN_SOLO_ROOM);
    SoloResult first = race.ghost.lastResult();
    EXPECT_TRUE(first.goal);
    EXPECT_EQ(first.frames, 201);
    EXPECT_TRUE(first.newBest);
    EXPECT_FALSE(first.hadBest);
    EXPECT_EQ(lastRaceLine(first), "LAST 2.01 s, NEW BEST");
    EXPECT_EQ(endLine(first), "GOAL 2.01 s");
    // The end line over the last frame: its dark box across the window on the side away from
    // the flyer, which it must not cover, its text in gold.
    const int32_t flyerTop = race.localFlyer().positionY;
    const int32_t lineY = flyerTop + 42 < VIEW_HEIGHT / 2 ? 420 : 100;
    EXPECT_TRUE(lineY + 60 <= flyerTop - 40 || lineY >= flyerTop + 90) << "flyer at " << flyerTop;
    EXPECT_EQ(pixelAt(window, 500, lineY + 4), rgb(16, 18, 30));
    int32_t gold = 0;
    for (int y = lineY - 10; y < lineY + 60; ++y) {
        for (int x = 300; x < 700; ++x) gold += pixelAt(window, x, y) == rgb(255, 214, 90);
    }
    EXPECT_GT(gold, 100) << "no end line text";
    const std::string path = race.ghost.bestFilePath(MAP, false);
    ASSERT_TRUE(std::filesystem::exists(path));
    race.ghost.forgetBests();
    ASSERT_NE(race.ghost.bestOf(MAP), nullptr) << "read back from the file";
    EXPECT_EQ(race.ghost.bestOf(MAP)->frames, 201);

    restart();
    useStripedCourse();
    EXPECT_TRUE(race.ghost.replaying());
    EXPECT_EQ(finishAt(27990), SCREEN_SOLO_ROOM);
    EXPECT_EQ(lastRaceLine(race.ghost.lastResult()), "LAST 2.03 s, +0.02 s");
    EXPECT_EQ(race.ghost.bestOf(MAP)->frames, 201) << "a slower run is not kept";

    restart();
    useStripedCourse();
    EXPECT_EQ(finishAt(28500), SCREEN_SOLO_ROOM);
    EXPECT_EQ(lastRaceLine(race.ghost.lastResult()), "LAST 1.01 s, -1.00 s, NEW BEST");
    race.ghost.forgetBests();
    EXPECT_EQ(race.ghost.bestOf(MAP)->frames, 101);

    // Out of the race by death: how far it got, and the best stays.
    restart();
    useStripedCourse();
    race.cameraX = 14100;
    race.localFlyer().health = 0;
    race.runFrame(window);
    EXPECT_EQ(race.checkEnd(window), SCREEN_SOLO_ROOM);
    EXPECT_FALSE(race.ghost.lastResult().goal);
    EXPECT_EQ(lastRaceLine(race.ghost.lastResult()), "LAST OUT AT 1410 M");
    EXPECT_EQ(endLine(race.ghost.lastResult()), "OUT AT 1410 M");
    EXPECT_EQ(race.ghost.bestOf(MAP)->frames, 101);
}

// What may be found where a course's best run belongs, what the room then says and what is
// left on disk: nothing the player flew is ever deleted.
struct BestFault {
    const char* name;
    // Makes the fault at the best run's path, from a good run's bytes.
    std::function<void(const std::string& path, std::vector<uint8_t> good)> make;
    const char* notice;       // the room's words before the next race; "" for none
    const char* asideSuffix;  // where the bytes were set aside; "" when nothing is
    bool finishSaved;         // whether a finish after it is kept on disk
    const char* finishNotice;
};

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(writeFileReplacing(path, bytes));
}

const BestFault BEST_FAULTS[] = {
    {"damaged",
     [](const std::string& path, std::vector<uint8_t> good) {
         good[good.size() / 2] ^= 1;
         writeBytes(path, good);
     },
     "Best run of this course was damaged and has been set aside", ".damaged", true, ""},
    {"cut short",
     [](const std::string& path, std::vector<uint8_t> good) {
         good.resize(good.size() - 3);
         writeBytes(path, good);
     },
     "Best run of this course was damaged and has been set aside", ".damaged", true, ""},
    {"another version of the course",
     [](const std::string& path, std::vector<uint8_t>) {
         BestRun other;
         other.map = MAP;
         other.courseChecksum = courseChecksum(MAP) + 1;
         other.frames = 500;
         writeBytes(path, encodeBestRun(other));
     },
     "Best run of another version of this course has been set aside", ".damaged", true, ""},
    {"a second damaged one",
     [](const std::string& path, std::vector<uint8_t> good) {
         writeBytes(path + ".damaged", {1, 2, 3});
         good[good.size() - 2] ^= 1;
         writeBytes(path, good);
     },
     "Best run of this course was damaged and has been set aside", ".damaged-2", true, ""},
    {"a folder",
     [](const std::string& path, std::vector<uint8_t>) {
         std::filesystem::create_directories(std::filesystem::u8path(path) / "inside");
     },
     "", "", false, "Best run not saved: a folder is in its place"},
    {"a huge file",
     [](const std::string& path, std::vector<uint8_t>) {
         std::ofstream(std::filesystem::u8path(path)) << "TVBR";
         std::filesystem::resize_file(std::filesystem::u8path(path), BEST_RUN_MAX_FILE_BYTES + 1);
     },
     "", "", true, ""},
};

class BestFaults : public Ghosts, public ::testing::WithParamInterface<BestFault> {};

TEST_P(BestFaults, TheRoomSaysWhatHappenedAndNothingIsLost) {
    const BestFault& fault = GetParam();
    const std::string path = race.ghost.bestFilePath(MAP, true);
    BestRun run;
    storeBest(run, 500);
    std::vector<uint8_t> good;
    ASSERT_TRUE(readFileBytes(path, good, BEST_RUN_MAX_FILE_BYTES));
    std::filesystem::remove(std::filesystem::u8path(path));
    fault.make(path, good);
    std::string madeBytes, why;
    readWholeFile(path, BEST_RUN_MAX_FILE_BYTES, madeBytes, why);  // without a word
    const std::vector<uint8_t> made(madeBytes.begin(), madeBytes.end());
    race.ghost.forgetBests();

    // The room before a race: no best to fly against, and the words of the fault.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(race.ghost.bestOf(MAP), nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(race.ghost.roomNotice(MAP), fault.notice);
    EXPECT_EQ(race.ghost.roomNotice(MAP == 2 ? 3 : 2), "") << "only the course's own room";
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(path), std::string::npos) << said;
    if (*fault.asideSuffix != '\0') {
        std::vector<uint8_t> aside;
        ASSERT_TRUE(readFileBytes(path + fault.asideSuffix, aside, BEST_RUN_MAX_FILE_BYTES));
        EXPECT_EQ(aside, made) << "the bytes are kept as they were";
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(path)));
    }

    // The next race clears the words; its finish is kept, or the room says why not.
    ::testing::internal::CaptureStderr();
    restart();
    EXPECT_EQ(race.ghost.roomNotice(MAP), "");
    useStripedCourse();
    race.localFlyer().positionX = LOCAL_STOP_X;
    race.cameraX = 28990;
    while (race.checkEnd(window) == SCREEN_RACE) race.runFrame(window);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(race.ghost.lastResult().newBest, fault.finishSaved);
    EXPECT_EQ(lastRaceLine(race.ghost.lastResult()),
              fault.finishSaved ? "LAST 0.03 s, NEW BEST" : "LAST 0.03 s");
    EXPECT_EQ(race.ghost.roomNotice(MAP), fault.finishNotice);
    race.ghost.forgetBests();
    ::testing::internal::CaptureStderr();
    const BestRun* kept = race.ghost.bestOf(MAP);
    ::testing::internal::GetCapturedStderr();
    if (fault.finishSaved) {
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->frames, 3);
    } else {
        EXPECT_EQ(kept, nullptr);
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(path) / "inside"));
    }
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(path), ignored);
}

INSTANTIATE_TEST_SUITE_P(Table, BestFaults, ::testing::ValuesIn(BEST_FAULTS), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(GhostText, SecondsWithTwoDecimalsAndSignedDifferences) {
    EXPECT_EQ(formatSeconds(5831), "58.31");
    EXPECT_EQ(formatSeconds(5), "0.05");
    EXPECT_EQ(formatSeconds(100), "1.00");
    EXPECT_EQ(formatDifference(-42), "-0.42");
    EXPECT_EQ(formatDifference(105), "+1.05");
    EXPECT_EQ(formatDifference(0), "+0.00");
}

}  // namespace ghostcases
}  // namespace
