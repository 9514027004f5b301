// The race reaches the outside only through its door: a door that records shows what a race
// sends, hears and loads, and a race behind it takes its course from the door, not the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RaceFixtures.h"
#include "net/NetPeer.h"
#include "protocol/MessageKinds.h"
#include "protocol/Protocol.h"
#include "race/RaceDoor.h"

namespace {

struct Heard {
    int32_t frame;
    std::vector<uint8_t> bytes;
};

// What crossed the door, in order.
struct DoorLog {
    std::vector<uint32_t> sent;
    std::vector<Heard> heard;
    std::vector<std::string> loaded;
    std::vector<int32_t> played;
    std::vector<int32_t> rivalXWhenHeard;
    // The peer's coming (true) and going, with the frame and whether the rival was there then.
    struct Change {
        int32_t frame;
        bool there;
        bool connectedBefore;
        bool operator==(const Change& o) const {
            return frame == o.frame && there == o.there && connectedBefore == o.connectedBefore;
        }
    };
    std::vector<Change> rivalChanges;
    const BestRun* ghost = nullptr;
    std::vector<int32_t> ghostAskedFor;
    bool side = false;
    int32_t map = 2;
};

RaceDoor recordingDoor(DoorLog& log) {
    RaceDoor door;
    door.context = &log;
    door.send = [](void* c, uint32_t kind) { static_cast<DoorLog*>(c)->sent.push_back(kind); };
    door.playsSide = [](void* c) { return static_cast<DoorLog*>(c)->side; };
    door.chosenMap = [](void* c) { return static_cast<DoorLog*>(c)->map; };
    door.heard = [](void* c, int32_t frame, const uint8_t* message, int32_t size) {
        static_cast<DoorLog*>(c)->heard.push_back({frame, {message, message + size}});
    };
    door.loaded = [](void* c, const char* path) {
        static_cast<DoorLog*>(c)->loaded.emplace_back(path);
    };
    door.play = [](void* c, int32_t sound) { static_cast<DoorLog*>(c)->played.push_back(sound); };
    door.rivalThere = [](void* c, int32_t frame, bool there) {
        static_cast<DoorLog*>(c)->rivalChanges.push_back(
            {frame, there, race.rivalFlyer().isConnected()});
    };
    door.ghostRun = [](void* c, int32_t map) {
        auto* log = static_cast<DoorLog*>(c);
        log->ghostAskedFor.push_back(map);
        return log->ghost;
    };
    return door;
}

class Door : public ::testing::Test {
protected:
    void SetUp() override {
        outside = race.door;
        race.door = recordingDoor(log);
        racetest::playAs(0);
        race.rivalFlyer().setConnected(false);
        race.rivalFlyer().setCraft(0);
    }
    void TearDown() override {
        race.rivalFlyer().setConnected(false);
        racetest::playAs(0);
        race.releaseResources();
        race.door = outside;
    }
    bool loaded(const std::string& path) const {
        return std::find(log.loaded.begin(), log.loaded.end(), path) != log.loaded.end();
    }
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) race.runFrame(window);
    }

    RaceDoor outside;
    DoorLog log;
    Surface window;
};

TEST_F(Door, TheCourseIsTheDoorsAndEveryFileReadIsTold) {
    menuScreen.setChosenMap(2);
    log.map = 3;
    race.startRace(1);
    EXPECT_TRUE(loaded("./TileMap/TileMap3.txt"));
    EXPECT_TRUE(loaded("./image/field3.bmp"));
    EXPECT_TRUE(loaded("./image/맵칩3.bmp"));
    EXPECT_FALSE(loaded("./TileMap/TileMap2.txt")) << "the menu's map is not the race's";
    // The flyers' pictures go through the same door: the local craft's and the items'.
    EXPECT_TRUE(loaded("./image/g_4121_img3_frame_010.bmp"));
    EXPECT_TRUE(loaded("./image/titem0.bmp"));
    EXPECT_EQ(race.journal.map, 3);
}

struct SendCase {
    const char* name;
    bool side;
    bool rivalConnected;
    std::vector<uint32_t> firstSends;  // over the start gate and the race's frames 0 to 10
};

class DoorSends : public Door, public ::testing::WithParamInterface<SendCase> {};

TEST_P(DoorSends, StartGateAndPositionsGoOutOnlyWithARival) {
    const SendCase c = GetParam();
    log.side = c.side;
    race.startRace(0);
    race.buildBuffers(window);
    race.rivalFlyer().setConnected(c.rivalConnected);
    runFrames(1);                 // the start gate
    race.waitingForPeer = false;  // as the peer's start message would
    runFrames(11);
    EXPECT_EQ(log.sent, c.firstSends);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, DoorSends,
    ::testing::Values(SendCase{"TwoPlayer", true, true, {MSG_START, MSG_POSITION, MSG_POSITION}},
                      SendCase{"Solo", false, false, {}},
                      // A side whose guest left races on alone: positions go only to a rival.
                      SendCase{"SideWithoutRival", true, false, {}}),
    [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

TEST_F(Door, AnItemUsedIsSentThroughTheDoor) {
    race.startRace(0);
    race.localFlyer().itemSlots = {ITEM_SLOW_DOWN, ITEM_NONE};
    applyRaceInput(race, RaceInput::UseItem, 0);
    applyRaceInput(race, RaceInput::UseItem, 0);  // nothing left: nothing goes
    EXPECT_EQ(log.sent, std::vector<uint32_t>{MSG_ITEM});
}

// A host's position message: what a guest hears of the host.
std::vector<uint8_t> hostPosition(int32_t courseX, int32_t height) {
    SendValues values;
    values.courseX = courseX;
    values.height = height;
    std::vector<uint8_t> bytes(32);
    const int32_t size = encodeMessage(bytes.data(), static_cast<int32_t>(bytes.size()),
                                       NetSide::Host, MSG_POSITION, values);
    bytes.resize(static_cast<size_t>(size));
    return bytes;
}

TEST_F(Door, AHeardMessageIsToldWithItsFrameBeforeItActs) {
    race.frameNo = 37;
    const int32_t seenX = -1;
    // The door sees the message before the table writes the target.
    race.door.heard = [](void* c, int32_t frame, const uint8_t* message, int32_t size) {
        auto* log = static_cast<DoorLog*>(c);
        log->heard.push_back({frame, {message, message + size}});
        log->rivalXWhenHeard.push_back(race.rivalFlyer().positionX);
    };
    race.rivalFlyer().positionX = seenX;
    const std::vector<uint8_t> message = hostPosition(1234, 56);
    hearRival(race, NetSide::Guest, message.data(), static_cast<int32_t>(message.size()),
              gameReceiveTargets());
    ASSERT_EQ(log.heard.size(), 1u);
    EXPECT_EQ(log.heard[0].frame, 37);
    EXPECT_EQ(log.heard[0].bytes, message);
    EXPECT_EQ(log.rivalXWhenHeard, std::vector<int32_t>{seenX}) << "heard before it acted";
    EXPECT_EQ(race.rivalFlyer().positionX, 1234);
}

TEST_F(Door, AMessageTheReceiverSkipsIsHeardAndChangesNothing) {
    race.rivalFlyer().positionX = 7;
    const std::vector<uint8_t> message = hostPosition(1234, 56);
    // The host does not act on its own direction's code.
    hearRival(race, NetSide::Host, message.data(), static_cast<int32_t>(message.size()),
              gameReceiveTargets());
    EXPECT_EQ(log.heard.size(), 1u);
    EXPECT_EQ(race.rivalFlyer().positionX, 7);
}

// The network's receive path hands every framed message, whole, to the door: two messages in
// one burst, split across two receives, are heard once each, in order.
TEST_F(Door, TheNetworksReceivePathGoesThroughTheDoor) {
    race.frameNo = 5;
    const std::vector<uint8_t> first = hostPosition(100, 1);
    const std::vector<uint8_t> second = hostPosition(200, 2);
    std::vector<uint8_t> burst = first;
    burst.insert(burst.end(), second.begin(), second.end());
    auto state = std::make_unique<ReceiveState>();
    const int32_t half = static_cast<int32_t>(first.size()) + 3;
    ASSERT_TRUE(takeIntoRace(*state, burst.data(), half, NetSide::Guest));
    ASSERT_EQ(log.heard.size(), 1u);
    race.frameNo = 6;
    ASSERT_TRUE(takeIntoRace(*state, burst.data() + half, static_cast<int32_t>(burst.size()) - half,
                             NetSide::Guest));
    ASSERT_EQ(log.heard.size(), 2u);
    EXPECT_EQ(log.heard[0].bytes, first);
    EXPECT_EQ(log.heard[1].bytes, second);
    EXPECT_EQ(log.heard[1].frame, 6);
    EXPECT_EQ(race.rivalFlyer().positionX, 200);
}

// The peer's coming and going reach the race through the door as its messages do: told with the
// frame, before the rival flyer changes.
TEST_F(Door, ThePeersComingAndGoingAreToldWithTheirFrame) {
    race.frameNo = 12;
    race.rivalFlyer().setReady(true);
    race.rivalFlyer().announcedCraft = 2;
    welcomeRival();
    EXPECT_TRUE(race.rivalFlyer().isConnected());
    EXPECT_FALSE(race.rivalFlyer().isReady()) << "nothing of an earlier peer";
    EXPECT_EQ(race.rivalFlyer().announcedCraft, 0);
    race.frameNo = 40;
    race.rivalFlyer().outOfRace = false;
    clearRival();
    EXPECT_FALSE(race.rivalFlyer().isConnected());
    EXPECT_TRUE(race.rivalFlyer().outOfRace);
    const std::vector<DoorLog::Change> told = {{12, true, false}, {40, false, true}};
    EXPECT_EQ(log.rivalChanges, told);
}

// A solo race flies the run its door gives, and only a solo race asks for one.
TEST_F(Door, TheGhostsRunComesThroughTheDoor) {
    BestRun run;
    run.map = 3;
    run.craft = 2;
    run.frames = 100;
    log.map = 3;
    log.ghost = &run;
    race.startRace(0);
    EXPECT_EQ(log.ghostAskedFor, std::vector<int32_t>{3});
    EXPECT_TRUE(race.ghost.replaying());
    EXPECT_EQ(race.ghost.flown().craft, 2);
    EXPECT_TRUE(loaded("./image/g_4121_img3_frame_020.bmp")) << "the ghost's craft's pictures";

    log.ghost = nullptr;
    race.startRace(0);
    EXPECT_FALSE(race.ghost.replaying());

    race.rivalFlyer().setConnected(true);
    race.startRace(0);
    EXPECT_EQ(log.ghostAskedFor.size(), 2u) << "a race against a peer has no ghost";
}

}  // namespace
