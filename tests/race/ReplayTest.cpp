#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "RaceFixtures.h"
#include "RunRecords.h"
#include "net/NetPeer.h"
#include "platform/System.h"
#include "race/Replay.h"
#include "shell/ReplayPlayer.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace replaycases {

using racetest::RaceTest;

constexpr int32_t MAP = 2;

void scriptedInput(int32_t frame) {
    if (frame % 45 == 30) applyRaceInput(race, RaceInput::LiftDown, 0);
    if (frame % 45 == 4) applyRaceInput(race, RaceInput::LiftUp, 0);
    if (frame == 150) applyRaceInput(race, RaceInput::KeyDown, VKEY_SPACE);
    if (frame == 240) applyRaceInput(race, RaceInput::KeyUp, VKEY_SPACE);
    if (frame == 60 || frame == 400) applyRaceInput(race, RaceInput::UseItem, 0);
}

// A message of the peer as the network side takes it in: through the race's door, which the
// program's binding notes in the journal.
void receive(NetSide sender, uint32_t kind, FieldValues values) {
    const RunRecord message = racetest::runMessage(0, kind, values, sender);
    hearRival(race, otherSide(sender), message.bytes.data(), message.size, gameReceiveTargets());
}

struct Played {
    int32_t differentFrame = -1;
    std::string difference;
    size_t hashes = 0;
};

class Replays : public RaceTest {
protected:
    void TearDown() override {
        race.rules = RaceRules{};
        RaceTest::TearDown();
    }

    void fly(int32_t frames) {
        for (int32_t i = 0; i < frames && !race.localFlyer().outOfRace; ++i) {
            scriptedInput(race.frameNo);
            race.runFrame(window);
        }
    }

    // The race so far as a file would keep it, read back from its bytes.
    Replay keep() {
        race.journal.open = false;
        const std::vector<uint8_t> bytes =
            encodeReplay(replayOfJournal(race.journal, systemName()));
        Replay read;
        std::string why;
        EXPECT_TRUE(decodeReplay(bytes.data(), bytes.size(), read, why)) << why;
        return read;
    }

    Played play(const Replay& replay) {
        ReplayPlayer player;
        player.comparePictures = true;
        Surface screen;
        screen.create(VIEW_WIDTH, VIEW_HEIGHT);
        std::string why;
        EXPECT_TRUE(player.start(replay, why)) << why;
        while (player.step(screen)) {
        }
        Played played{player.differentFrame, player.difference, race.journal.hashes.size()};
        player.finish();
        return played;
    }
};

TEST_F(Replays, ASoloRaceReadsBackAndPlaysToTheSameHashes) {
    passStartGate();
    fly(600);
    const RaceJournal flown = race.journal;
    const int32_t endX = race.localCourseX();
    const int32_t endHealth = race.localFlyer().health;
    const Replay replay = keep();
    ASSERT_EQ(replay.journal.hashes.size(), 60u);
    EXPECT_EQ(replay.journal.entries.size(), flown.entries.size());
    EXPECT_TRUE(
        std::equal(flown.hashes.begin(), flown.hashes.end(), replay.journal.hashes.begin()));
    EXPECT_EQ(replay.journal.seed, flown.seed);
    EXPECT_EQ(replay.system, systemName());
    EXPECT_FALSE(replay.journal.ghostFlew);

    const Played played = play(replay);
    EXPECT_EQ(played.differentFrame, -1) << played.difference;
    EXPECT_EQ(played.hashes, 60u);
    // finish() let the race go; what it reached stays in the flyer's fields.
    EXPECT_EQ(race.localFlyer().health, endHealth);
    EXPECT_EQ(race.localFlyer().positionX + race.cameraX, endX);
}

// A file of the first format hashed its pictures with one chain: it still reads, plays, and
// has its pictures checked with that hash; what it is written back as is what it was.
TEST_F(Replays, AFileOfTheFirstFormatPlaysWithItsPictures) {
    passStartGate();
    race.journal.pictureHashKind = PictureHashKind::Serial;
    fly(300);
    race.journal.open = false;
    const std::vector<uint8_t> bytes = encodeReplay(replayOfJournal(race.journal, systemName()));
    ASSERT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8),
              (std::vector<uint8_t>{1, 0, 0, 0}));
    Replay first;
    std::string why;
    ASSERT_TRUE(decodeReplay(bytes.data(), bytes.size(), first, why)) << why;
    EXPECT_EQ(first.journal.pictureHashKind, PictureHashKind::Serial);
    EXPECT_EQ(encodeReplay(first), bytes);
    ASSERT_EQ(first.journal.hashes.size(), 30u);

    Played played = play(first);
    EXPECT_EQ(played.differentFrame, -1) << played.difference;
    EXPECT_EQ(played.hashes, 30u);

    // Its pictures are compared: one recorded picture hash changed is found at its frame.
    Replay changed = first;
    changed.journal.hashes[12].picture ^= 1;
    played = play(changed);
    EXPECT_EQ(played.differentFrame, changed.journal.hashes[12].frame);
    EXPECT_EQ(played.difference, "picture");

    // Played with today's hash, the same race's states match and its pictures do not.
    Replay asToday = first;
    asToday.journal.pictureHashKind = PictureHashKind::Lanes;
    played = play(asToday);
    EXPECT_EQ(played.differentFrame, first.journal.hashes[0].frame);
    EXPECT_EQ(played.difference, "picture");
}

TEST_F(Replays, AnInputLeftOutOrARuleChangedShowsWhereItFirstActs) {
    passStartGate();
    fly(300);
    const Replay replay = keep();
    Replay missing = replay;
    auto& entries = missing.journal.entries;
    const auto lift = std::find_if(entries.begin(), entries.end(), [](const JournalEntry& e) {
        return e.input == RaceInput::LiftDown;
    });
    ASSERT_NE(lift, entries.end());
    const int32_t firstLift = lift->frame;
    entries.erase(lift);
    // The lift is held from the frame it was pressed before: the first hash from there differs.
    Played played = play(missing);
    EXPECT_EQ(played.differentFrame, (firstLift + HASH_EVERY - 1) / HASH_EVERY * HASH_EVERY);
    EXPECT_EQ(played.difference, "state");

    // A rule is part of the state from the first frame.
    race.rules.liftStep = FLYER_LIFT_STEP + 1;
    played = play(replay);
    EXPECT_EQ(played.differentFrame, 0);
}

TEST_F(Replays, TheGhostsRunTravelsInTheFileAndNotFromTheDisk) {
    passStartGate();
    fly(400);
    BestRun best = race.ghost.recorded();
    best.frames = 400;
    best.map = MAP;
    best.courseChecksum = courseChecksum(MAP);
    const std::string bestFile = race.ghost.bestFilePath(MAP, true);
    ASSERT_TRUE(writeFileReplacing(bestFile, encodeBestRun(best)));
    race.ghost.forgetBests();

    race.startRace(1);
    race.buildBuffers(window);
    ASSERT_TRUE(race.ghost.replaying());
    passStartGate();
    fly(400);
    const Replay replay = keep();
    ASSERT_TRUE(replay.journal.ghostFlew);
    EXPECT_EQ(replay.journal.ghostRun.records.size(), best.records.size());

    // Without the best on disk, and then with another best there, the replay flies its own.
    std::filesystem::remove(std::filesystem::u8path(bestFile));
    race.ghost.forgetBests();
    Played played = play(replay);
    EXPECT_EQ(played.differentFrame, -1) << played.difference;
    best.records.resize(best.records.size() / 2);
    ASSERT_TRUE(writeFileReplacing(bestFile, encodeBestRun(best)));
    race.ghost.forgetBests();
    played = play(replay);
    EXPECT_EQ(played.differentFrame, -1) << played.difference;

    // The same inputs against no ghost are another race: the ghost's rival is in the hash.
    Replay withoutGhost = replay;
    withoutGhost.journal.ghostFlew = false;
    played = play(withoutGhost);
    EXPECT_EQ(played.differentFrame, 0);
}

TEST_F(Replays, ThePeersMessagesAndItsGoingArePlayedAtTheirPlace) {
    racetest::playAs(NET_MODE_HOST);
    // No network side is open in this test: the program's door sends nowhere, and hears as ever.
    const RaceDoor outside = race.door;
    race.door.send = [](void*, uint32_t) {};
    race.rivalFlyer().setConnected(true);
    race.rivalFlyer().announcedCraft = 2;
    race.startRace(0);
    race.journal.role = ROLE_HOST;
    race.journal.netMode = NET_MODE_HOST;
    race.buildBuffers(window);
    race.runFrame(window);  // the start gate waits for the guest's start
    receive(NetSide::Guest, MSG_START, {0, 0});
    for (int32_t i = 0; i < 400; ++i) {
        const int32_t f = race.frameNo;
        if (f % 30 == 5) receive(NetSide::Guest, MSG_LIFT, {1, 0});
        if (f % 30 == 20) receive(NetSide::Guest, MSG_LIFT, {0, 0});
        if (f % 10 == 0) receive(NetSide::Guest, MSG_POSITION, {f * 4, 200});
        if (f == 77) receive(NetSide::Guest, MSG_CRASH, {1, 0});
        if (f == 120) receive(NetSide::Guest, MSG_ITEM, {ITEM_SPEED_UP, 1});
        if (f == 350) clearRival();
        scriptedInput(f);
        race.runFrame(window);
    }
    const Replay replay = keep();
    ASSERT_EQ(replay.journal.role, ROLE_HOST);
    ASSERT_TRUE(replay.journal.rivalConnected);
    EXPECT_EQ(replay.journal.rivalCraft, 2);
    race.door = outside;
    race.rivalFlyer().setConnected(false);
    racetest::playAs(0);

    Played played = play(replay);
    EXPECT_EQ(played.differentFrame, -1) << played.difference;
    EXPECT_EQ(mainWindow.netRole, ROLE_NONE) << "the role is put back";
    EXPECT_FALSE(race.rivalFlyer().isConnected()) << "and so is the rival";

    // Without the crash message the rival's frames differ from its frame on.
    Replay missing = replay;
    auto& entries = missing.journal.entries;
    const auto crash = std::find_if(entries.begin(), entries.end(), [&](const JournalEntry& e) {
        const uint8_t* bytes = nullptr;
        return e.input == RaceInput::Message && replay.journal.messageAt(e, bytes) > 0 &&
               bytes[0] == wireCode(NetSide::Guest, MSG_CRASH);
    });
    ASSERT_NE(crash, entries.end());
    entries.erase(crash);
    played = play(missing);
    EXPECT_EQ(played.differentFrame, 80);

    // Nor does the rival's going pass unseen.
    Replay stayed = replay;
    auto& kept = stayed.journal.entries;
    kept.erase(
        std::remove_if(kept.begin(), kept.end(),
                       [](const JournalEntry& e) { return e.input == RaceInput::RivalGone; }),
        kept.end());
    played = play(stayed);
    EXPECT_EQ(played.differentFrame, 350);
}

// A replay of a few entries, its checksum made again after a change, so that the change itself
// is what the reader meets.
class DamagedReplays : public ::testing::Test {
protected:
    static Replay sample() {
        Replay replay;
        replay.system = "linux-sdl";
        RaceJournal& j = replay.journal;
        j.map = MAP;
        j.craft = 1;
        j.seed = 99;
        j.note(0, RaceInput::Frame);
        j.note(0, RaceInput::KeyDown, VKEY_SPACE);
        j.note(0, RaceInput::Frame);
        const RunRecord lift = racetest::runMessage(0, MSG_LIFT, {1, 0}, NetSide::Guest);
        j.open = true;
        j.noteMessage(1, lift.bytes.data(), lift.size);
        j.note(1, RaceInput::Frame);
        j.hashes.push_back({0, 1, 2});
        replay.files = {{"./TileMap/TileMap2.txt", 5}};
        return replay;
    }
    static void reseal(std::vector<uint8_t>& bytes) {
        const uint32_t sum = checksumBytes(bytes.data(), bytes.size() - 4);
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(sum >> (8 * i));
    }
    // Where the first entry's kind byte is: after the lead, the header fields, the file and the
    // empty ghost run.
    static size_t firstEntry(const Replay& replay) {
        return 12 + 1 + replay.system.size() + 5 * 4 + 1 + 4 + 2 + 1 + replay.files[0].path.size() +
               4 + 4 + 4;
    }
};

TEST_F(DamagedReplays, EachIsRefusedWithItsReason) {
    const Replay replay = sample();
    const std::vector<uint8_t> good = encodeReplay(replay);
    Replay read;
    std::string why;
    ASSERT_TRUE(decodeReplay(good.data(), good.size(), read, why)) << why;
    EXPECT_EQ(encodeReplay(read), good);

    const size_t entry = firstEntry(replay);
    ASSERT_EQ(good[entry], static_cast<uint8_t>(RaceInput::Frame));
    ASSERT_EQ(good[entry + 5], static_cast<uint8_t>(RaceInput::KeyDown));
    struct Case {
        const char* name;
        std::vector<uint8_t> (*damage)(std::vector<uint8_t>, size_t entry);
        const char* reason;
    };
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>, size_t) { return std::vector<uint8_t>{}; },
         "too short to be a replay"},
        {"truncated",
         [](std::vector<uint8_t> b, size_t) {
             b.resize(b.size() - 9);
             return b;
         },
         "cut short: "},
        {"a byte more",
         [](std::vector<uint8_t> b, size_t) {
             b.push_back(0);
             return b;
         },
         "bytes after its end"},
        {"flipped",
         [](std::vector<uint8_t> b, size_t at) {
             b[at + 2] ^= 0x10;
             return b;
         },
         "damaged (checksum)"},
        {"a later version",
         [](std::vector<uint8_t> b, size_t) {
             b[4] = 3;
             return b;
         },
         "format version 3, this game reads 1 to 2"},
        {"version 0",
         [](std::vector<uint8_t> b, size_t) {
             b[4] = 0;
             return b;
         },
         "format version 0, this game reads 1 to 2"},
        {"a best run",
         [](std::vector<uint8_t>, size_t) {
             BestRun run;
             run.frames = 1;
             return encodeBestRun(run);
         },
         "not a replay file"},
        {"a kind that is none",
         [](std::vector<uint8_t> b, size_t at) {
             b[at] = RACE_INPUT_COUNT;
             reseal(b);
             return b;
         },
         "entry 0 of no kind"},
        {"frames going back",
         [](std::vector<uint8_t> b, size_t at) {
             b[at + 1] = 7;
             reseal(b);
             return b;
         },
         "entry 1 out of order"},
        {"a craft that is none",
         [](std::vector<uint8_t> b, size_t) {
             b[12 + 1 + 9 + 4] = 3;
             reseal(b);
             return b;
         },
         "craft out of range"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = c.damage(good, entry);
        why.clear();
        EXPECT_FALSE(decodeReplay(bytes.data(), bytes.size(), read, why)) << c.name;
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << c.name << ": " << why;
    }
}

TEST_F(DamagedReplays, AMessageOfAnotherLengthThanItsHeaderSays) {
    std::vector<uint8_t> bytes = encodeReplay(sample());
    // The message's header sits after its entry's kind, frame and size; its length field says
    // one byte of payload.
    const RunRecord lift = racetest::runMessage(0, MSG_LIFT, {1, 0}, NetSide::Guest);
    const auto at =
        std::search(bytes.begin(), bytes.end(), lift.bytes.begin(), lift.bytes.begin() + lift.size);
    ASSERT_NE(at, bytes.end());
    at[2] = 3;
    reseal(bytes);
    Replay read;
    std::string why;
    EXPECT_FALSE(decodeReplay(bytes.data(), bytes.size(), read, why));
    EXPECT_EQ(why, "message 3 has a bad length");
}

// The files a playback loads are told by the race's door and held against the replay's.
TEST_F(Replays, AReplayFlownWithOtherFilesSaysWhich) {
    passStartGate();
    fly(30);
    const Replay replay = keep();
    const RaceDoor outside = race.door;
    std::string why;
    {
        ReplayPlayer player;
        ASSERT_TRUE(player.start(replay, why)) << why;
        EXPECT_NE(race.door.context, outside.context) << "the player's door while it plays";
        player.finish();
        EXPECT_EQ(race.door.chosenMap, outside.chosenMap);
    }

    Replay renamed = replay;
    renamed.files[0].path = "/etc/passwd";
    // The race loads the pictures of the rival's craft even when no rival flies; a file that
    // does not name them still plays.
    Replay otherRival = replay;
    otherRival.journal.rivalCraft = 1;
    struct Case {
        const char* name;
        const Replay* replay;
        bool otherCourse;
        const char* reason;
    };
    const Case cases[] = {
        {"a course map changed after the race", &replay, true,
         "flown with another ./TileMap/TileMap2.txt"},
        {"a name the race does not load", &renamed, false,
         "names /etc/passwd, which its race does not load"},
        {"pictures of a rival that does not fly", &otherRival, false, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<racetest::TempFolder> folder;
        if (c.otherCourse) {
            folder = std::make_unique<racetest::TempFolder>();
            folder->writeCourse(MAP, "0 0 0\n");
        }
        ReplayPlayer player;
        why.clear();
        const bool played = player.start(*c.replay, why);
        EXPECT_EQ(played, c.reason[0] == '\0') << c.name;
        EXPECT_EQ(why, c.reason) << c.name;
        player.finish();
        EXPECT_EQ(race.door.context, outside.context) << c.name << ": the program's door is back";
        EXPECT_EQ(race.door.chosenMap, outside.chosenMap) << c.name;
    }
}

TEST(ReplayShelf, KeepsTheLastTwentyAndNumbersOn) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("talvrin-shelf-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + std::to_string(reinterpret_cast<uintptr_t>(&folder)));
    const ReplayShelf shelf{folder.u8string()};
    EXPECT_EQ(shelf.newest(), "");
    std::vector<std::string> written;
    for (int i = 0; i < REPLAYS_KEPT + 3; ++i) {
        written.push_back(shelf.keep({static_cast<uint8_t>(i)}));
        ASSERT_FALSE(written.back().empty());
    }
    EXPECT_EQ(shelf.newest(), written.back());
    int kept = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        (void)file;
        ++kept;
    }
    EXPECT_EQ(kept, REPLAYS_KEPT);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(written[i])));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(written[3])));
    // A damaged one set aside is no longer among the kept, and stays aside.
    setReplayAside(written.back());
    EXPECT_EQ(shelf.newest(), written[written.size() - 2]);
    const std::string next = shelf.keep({1});
    EXPECT_EQ(shelf.newest(), next);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(written.back() + ".damaged")));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace replaycases
}  // namespace
