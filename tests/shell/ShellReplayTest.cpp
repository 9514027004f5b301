// Races flown through the window procedure, as a player and a peer fly them, are kept as replay
// files that play back to the same frames. With TALVRIN_REPLAY_OUT set, each kept file is also
// copied there, for the program to check in a process of its own (tests/e2e/replay_check.sh).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "LoopbackPeer.h"
#include "ShellFixture.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "race/Replay.h"
#include "shell/RaceWatch.h"
#include "shell/ReplayPlayer.h"
#include "sound/MusicTracks.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace replaycases {

constexpr int ROOM_START_X = 816, ROOM_START_Y = 423;
constexpr int LEAVE_X = PAUSE_X + 200,
              LEAVE_Y = PAUSE_Y + (PAUSE_LEAVE_TOP + PAUSE_LEAVE_BOTTOM) / 2;
constexpr int JOIN_X = 840, JOIN_Y = 325;
constexpr uintptr_t VKEY_ESC = 0x1B;
constexpr int WATCH_X = 816, WATCH_Y = 554;
constexpr int WATCH_STRIP_X = 748, WATCH_STRIP_Y = 532, WATCH_STRIP_W = 140, WATCH_STRIP_H = 48;

// Whether the window shows the Watch button in the look of that row of its picture.
bool watchLooks(const Surface& shown, int row) {
    const Surface picture = runPicture("watch.bmp");
    for (int y = 0; y < WATCH_STRIP_H; ++y) {
        for (int x = 0; x < WATCH_STRIP_W; ++x) {
            if (pixelAt(shown, WATCH_STRIP_X + x, WATCH_STRIP_Y + y) !=
                pixelAt(picture, x, row * WATCH_STRIP_H + y)) {
                return false;
            }
        }
    }
    return true;
}

// Wire codes of the peer's messages: the host's to a guest, the guest's to a host.
constexpr int16_t HOST_READY = 2, HOST_LIFT = 3, HOST_CRASH = 5, HOST_START = 6, HOST_OUT = 8,
                  HOST_YOU_OUT = 9, HOST_POSITION = 13;
constexpr int16_t GUEST_READY = 17, GUEST_LIFT = 18, GUEST_BOOST = 19, GUEST_CRASH = 20,
                  GUEST_START = 21, GUEST_ITEM = 22, GUEST_OUT = 23, GUEST_YOU_OUT = 24,
                  GUEST_POSITION = 28;

void sendMessage(SocketHandle to, int16_t code, std::vector<uint8_t> payload) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8),
                                  static_cast<uint8_t>(payload.size()), 0};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    ASSERT_EQ(socketSend(to, bytes.data(), static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
}

std::vector<uint8_t> ints(int32_t a, int32_t b) {
    std::vector<uint8_t> out;
    for (int32_t v : {a, b}) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    return out;
}

class ShellReplays : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        race.resultPauseMs = 0;
        race.localFlyer().itemSlots = {ITEM_NONE, ITEM_NONE};
    }
    void TearDown() override {
        race.resultPauseMs = RESULT_PAUSE_MS;
        ShellTest::TearDown();
    }

    // The player's hand in frame f of a race: climbs and falls, a stretch of boost, an item.
    void playerInput(int32_t f) {
        if (f % 40 == 10) send(WMSG_LBUTTONDOWN, 0, packMousePosition(300, 300));
        if (f % 40 == 27) send(WMSG_LBUTTONUP, 0, packMousePosition(300, 300));
        if (f == 60) send(WMSG_KEYDOWN, VKEY_SPACE);
        if (f == 61) send(WMSG_KEYDOWN, VKEY_SPACE, 0x40000000);  // its auto-repeat
        if (f == 130) send(WMSG_KEYUP, VKEY_SPACE);
        if (f == 90) send(WMSG_RBUTTONDOWN);
    }

    // `pictures`: how the race's journal hashes its pictures, and so which format it is kept in.
    void flySoloAndLeave(int32_t frames, PictureHashKind pictures = PictureHashKind::Lanes) {
        mainWindow.currentScreen = SCREEN_SOLO_ROOM;
        menuScreen.menuPage = MENU_PAGE_ROOM;
        click(ROOM_START_X, ROOM_START_Y);
        ASSERT_EQ(mainWindow.currentScreen, SCREEN_RACE);
        race.journal.pictureHashKind = pictures;
        for (int32_t i = 0; i < frames; ++i) {
            playerInput(race.frameNo);
            paint();
        }
        send(WMSG_KEYDOWN, VKEY_ESC);
        paint();
        click(LEAVE_X, LEAVE_Y);
        ASSERT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
    }

    // The newest kept race, read back and played: it must come out as it was flown.
    Replay checkNewest(const char* name) {
        const ReplayShelf shelf{race.ghost.replayFolder()};
        const std::string path = shelf.newest();
        Replay replay;
        std::string why;
        EXPECT_FALSE(path.empty()) << "no race was kept";
        if (path.empty()) return replay;
        EXPECT_TRUE(loadReplay(path, replay, why)) << why;
        EXPECT_FALSE(replay.journal.hashes.empty());
        const std::string out = environmentText("TALVRIN_REPLAY_OUT");
        if (!out.empty()) {
            std::error_code error;
            std::filesystem::create_directories(std::filesystem::u8path(out), error);
            std::filesystem::copy_file(
                std::filesystem::u8path(path),
                std::filesystem::u8path(out) / (std::string(name) + ".replay"),
                std::filesystem::copy_options::overwrite_existing, error);
            EXPECT_FALSE(error) << error.message();
        }
        const int32_t role = mainWindow.netRole;
        const int32_t screen = mainWindow.currentScreen;
        ReplayPlayer player;
        player.comparePictures = true;
        Surface screenSurface;
        screenSurface.create(VIEW_WIDTH, VIEW_HEIGHT);
        EXPECT_TRUE(player.start(replay, why)) << why;
        while (player.step(screenSurface)) {
        }
        EXPECT_EQ(player.differentFrame, -1) << player.difference;
        player.finish();
        EXPECT_EQ(mainWindow.netRole, role);
        EXPECT_EQ(mainWindow.currentScreen, screen);
        return replay;
    }

    // Lets what the peer sent be taken in; a paint the timer asks for meanwhile is a frame like
    // any other.
    void takeIn() { pumpMessages(3); }

    // Both flyers are out: the race ends with its result, and the room comes back.
    void endRace(int32_t room) {
        for (int i = 0; i < 400 && !(race.localFlyer().outOfRace && race.rivalFlyer().outOfRace);
             ++i) {
            pumpMessages(5);
        }
        for (int i = 0; i < 3 && mainWindow.currentScreen != room; ++i) paint();
        ASSERT_EQ(mainWindow.currentScreen, room);
    }
};

TEST_F(ShellReplays, ASoloRaceIsKeptAndPlaysBack) {
    flySoloAndLeave(220);
    const Replay replay = checkNewest("solo");
    EXPECT_EQ(replay.journal.role, ROLE_NONE);
    EXPECT_FALSE(replay.journal.ghostFlew);
    EXPECT_EQ(replay.journal.hashes.size(), 22u);
}

// As a game before this one kept it: pictures hashed with one chain, format version 1.
TEST_F(ShellReplays, AFirstFormatRacePlaysBack) {
    flySoloAndLeave(120, PictureHashKind::Serial);
    const Replay replay = checkNewest("first-format");
    EXPECT_EQ(replay.journal.pictureHashKind, PictureHashKind::Serial);
    EXPECT_EQ(replay.journal.hashes.size(), 12u);
}

TEST_F(ShellReplays, ARaceAgainstTheGhostKeepsItsRun) {
    // A first race's run made the course's best by hand, as a finish would keep it.
    flySoloAndLeave(150);
    BestRun best = race.ghost.recorded();
    best.frames = 150;
    best.courseChecksum = courseChecksum(best.map);
    ASSERT_TRUE(writeFileReplacing(race.ghost.bestFilePath(best.map, true), encodeBestRun(best)));
    race.ghost.forgetBests();

    click(640, 346);  // the second craft
    flySoloAndLeave(200);
    const Replay replay = checkNewest("ghost");
    ASSERT_TRUE(replay.journal.ghostFlew);
    EXPECT_EQ(replay.journal.ghostRun.craft, 0);
    EXPECT_EQ(replay.journal.craft, 1);
}

TEST_F(ShellReplays, TheHostsRaceKeepsTheGuestsMessages) {
    LoopbackPeer guest;
    ASSERT_TRUE(guest.connectPair(window));
    netHost.guests[0].handle = guest.client;
    netHost.guests[0].occupied = true;
    netHost.fromGuest.clear();
    socketWatch(guest.client, window, WMSG_NETEVENT, HOST_GUEST_EVENTS);
    netHost.guestCount = 1;
    guest.client = NO_SOCKET;
    mainWindow.netRole = ROLE_HOST;
    mainWindow.currentScreen = SCREEN_HOST_ROOM;
    menuScreen.menuPage = MENU_PAGE_ROOM;
    race.setNetMode(NET_MODE_HOST);
    race.rivalFlyer().setConnected(true);
    race.rivalFlyer().announcedCraft = 2;
    race.rivalFlyer().setReady(true);
    click(ROOM_START_X, ROOM_START_Y);
    paint();
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_RACE);
    paint();  // the start gate: the host's start goes out, the race waits for the guest's
    sendMessage(guest.connection, GUEST_START, {0});
    takeIn();
    bool boosted = false;
    for (int32_t i = 0; i < 200; ++i) {
        const int32_t f = race.frameNo;
        if (f % 10 == 3) sendMessage(guest.connection, GUEST_POSITION, ints(f * 5 + 480, 0));
        if (f % 50 == 7) sendMessage(guest.connection, GUEST_LIFT, {1});
        if (f % 50 == 30) sendMessage(guest.connection, GUEST_LIFT, {0});
        if (f >= 40 && !boosted) {
            sendMessage(guest.connection, GUEST_BOOST, {1});
            boosted = true;
        }
        if (f == 66) sendMessage(guest.connection, GUEST_CRASH, {1});
        if (f == 120) sendMessage(guest.connection, GUEST_ITEM, {1, 0, 0, 0, 1});
        takeIn();
        playerInput(f);
        paint();
    }
    sendMessage(guest.connection, GUEST_OUT, {1});
    sendMessage(guest.connection, GUEST_YOU_OUT, {1});
    endRace(SCREEN_HOST_ROOM);
    const Replay replay = checkNewest("host");
    EXPECT_EQ(replay.journal.role, ROLE_HOST);
    EXPECT_EQ(replay.journal.rivalCraft, 2);
    // The timer's paints may take some frames between the test's own, so only the messages
    // sent whatever the frames did are counted on.
    std::vector<int16_t> codes;
    for (const JournalEntry& e : replay.journal.entries) {
        const uint8_t* bytes = nullptr;
        if (replay.journal.messageAt(e, bytes) > 0) codes.push_back(static_cast<int16_t>(bytes[0]));
    }
    for (int16_t code : {GUEST_START, GUEST_BOOST, GUEST_OUT, GUEST_YOU_OUT}) {
        EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 1) << "code " << code;
    }
    netHost.guests[0].close();
    netHost.guests[0].occupied = false;
    netHost.guestCount = 0;
}

TEST_F(ShellReplays, TheGuestsRaceKeepsTheHostsMessages) {
    // The settings apart from the run folder, whose course files the race must load.
    LoopbackPeer host;
    ASSERT_TRUE(host.listen());
    const std::filesystem::path settings =
        std::filesystem::temp_directory_path() /
        ("talvrin-replay-settings-" + std::to_string(host.port) + ".ini");
    {
        std::ofstream out(settings);
        out << "[Server]\nIP=127.0.0.1\nPort=" << host.port << "\n";
    }
    const std::string savedSettings = netGuest.settingsFile;
    netGuest.settingsFile = settings.u8string();
    mainWindow.currentScreen = SCREEN_NET_MENU;
    menuScreen.menuPage = MENU_PAGE_NET;
    click(JOIN_X, JOIN_Y);
    ASSERT_TRUE(host.accept(window));
    for (int i = 0; i < 400 && !race.rivalFlyer().isConnected(); ++i) pumpMessages(5);
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_GUEST_ROOM);
    race.localFlyer().itemSlots = {ITEM_NONE, ITEM_NONE};
    sendMessage(host.connection, HOST_READY, {1});
    for (int i = 0; i < 200 && !race.rivalFlyer().isReady(); ++i) pumpMessages(5);
    paint();
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_RACE);
    sendMessage(host.connection, HOST_START, {0});
    takeIn();
    for (int32_t i = 0; i < 180; ++i) {
        const int32_t f = race.frameNo;
        if (f % 10 == 0) sendMessage(host.connection, HOST_POSITION, ints(f * 6 + 480, 250));
        if (f % 45 == 12) sendMessage(host.connection, HOST_LIFT, {1});
        if (f % 45 == 33) sendMessage(host.connection, HOST_LIFT, {0});
        if (f == 99) sendMessage(host.connection, HOST_CRASH, {1});
        takeIn();
        playerInput(f);
        paint();
    }
    sendMessage(host.connection, HOST_OUT, {1});
    sendMessage(host.connection, HOST_YOU_OUT, {1});
    endRace(SCREEN_GUEST_ROOM);
    const Replay replay = checkNewest("guest");
    EXPECT_EQ(replay.journal.role, ROLE_GUEST);
    netGuest.close();
    netGuest.settingsFile = savedSettings;
    std::error_code ignored;
    std::filesystem::remove(settings, ignored);
}

// Watch plays the kept race on the window, frame for frame as it was flown, with pause, double
// speed and Escape back to the room; a click meanwhile reaches nothing.
TEST_F(ShellReplays, WatchPlaysTheLastRaceAsItWasFlown) {
    mainWindow.currentScreen = SCREEN_SOLO_ROOM;
    menuScreen.menuPage = MENU_PAGE_ROOM;
    refreshRaceToWatch();
    paint();
    EXPECT_TRUE(watchLooks(windowPicture(), 2)) << "nothing to watch yet: the idle look";
    click(WATCH_X, WATCH_Y);
    EXPECT_FALSE(watchingRace());

    flySoloAndLeave(120);
    const Replay kept = checkNewest("watched");
    paint();
    EXPECT_TRUE(watchLooks(windowPicture(), 0));
    move(WATCH_X, WATCH_Y);
    paint();
    EXPECT_TRUE(watchLooks(windowPicture(), 1)) << "lit under the pointer";

    const int starts = trackStartCount();
    click(WATCH_X, WATCH_Y);
    ASSERT_TRUE(watchingRace());
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
    EXPECT_EQ(lastTrackPlayed(), raceTrack(kept.journal.map)) << "the race's music, as it played";
    paint();  // the start gate's frame
    for (int i = 0; i < 30; ++i) paint();
    EXPECT_EQ(race.frameNo, 30);
    send(WMSG_KEYDOWN, 'P');
    paint();
    paint();
    EXPECT_EQ(race.frameNo, 30) << "paused";
    send(WMSG_KEYDOWN, VKEY_SPACE);
    send(WMSG_KEYDOWN, 'F');
    paint();
    EXPECT_EQ(race.frameNo, 32) << "two frames a paint";
    click(640, 346);  // a craft button of the room below
    EXPECT_EQ(menuScreen.chosenCraftValue(), 0);
    EXPECT_FALSE(race.liftHeld) << "nor a lift for the race";
    while (watchingRace()) paint();
    EXPECT_EQ(race.journal.hashes, kept.journal.hashes) << "every frame as it was flown";
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
    EXPECT_EQ(trackStartCount(), starts + 1) << "one start for the whole race";
    paint();
    EXPECT_EQ(lastTrackPlayed(), TRACK_ROOM) << "the room's music with the room";

    click(WATCH_X, WATCH_Y);
    paint();
    send(WMSG_KEYDOWN, VKEY_ESC);
    EXPECT_FALSE(watchingRace());
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
}

TEST_F(ShellReplays, ADamagedReplayIsSetAsideWithAWord) {
    flySoloAndLeave(40);
    const std::string path = ReplayShelf{race.ghost.replayFolder()}.newest();
    ASSERT_FALSE(path.empty());
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(40);
        file.put('\x7f');
    }
    click(WATCH_X, WATCH_Y);
    EXPECT_FALSE(watchingRace());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
    EXPECT_EQ(menuScreen.replayNote, "REPLAY DAMAGED, SET ASIDE");
    paint();
    EXPECT_TRUE(watchLooks(windowPicture(), 2)) << "nothing left to watch";
    menuScreen.replayNote.clear();
}

// In a network room Watch sends nothing, and what the peer sends meanwhile is taken in after.
TEST_F(ShellReplays, WatchingInTheHostsRoomSendsNothing) {
    // Long enough to be still playing after the paints below and the timer's own.
    flySoloAndLeave(250);
    LoopbackPeer guest;
    ASSERT_TRUE(guest.connectPair(window));
    netHost.guests[0].handle = guest.client;
    netHost.guests[0].occupied = true;
    netHost.fromGuest.clear();
    socketWatch(guest.client, window, WMSG_NETEVENT, HOST_GUEST_EVENTS);
    netHost.guestCount = 1;
    guest.client = NO_SOCKET;
    mainWindow.netRole = ROLE_HOST;
    mainWindow.currentScreen = SCREEN_HOST_ROOM;
    menuScreen.menuPage = MENU_PAGE_ROOM;
    menuScreen.roomKind = ROOM_HOST;
    race.setNetMode(NET_MODE_HOST);
    race.rivalFlyer().setConnected(true);
    race.rivalFlyer().announcedCraft = 1;
    refreshRaceToWatch();

    click(WATCH_X, WATCH_Y);
    ASSERT_TRUE(watchingRace());
    sendMessage(guest.connection, GUEST_READY, {1});
    for (int i = 0; i < 60; ++i) {
        pumpMessages(2);
        paint();
    }
    ASSERT_TRUE(watchingRace());
    EXPECT_TRUE(guest.nothingWaiting()) << "the watched race sent nothing";
    EXPECT_FALSE(race.rivalFlyer().isReady()) << "the guest's ready waits for the room";
    send(WMSG_KEYDOWN, VKEY_ESC);
    ASSERT_FALSE(watchingRace());
    EXPECT_EQ(mainWindow.netRole, ROLE_HOST);
    EXPECT_TRUE(race.rivalFlyer().isConnected());
    EXPECT_EQ(race.rivalFlyer().announcedCraft, 1);
    for (int i = 0; i < 200 && !race.rivalFlyer().isReady(); ++i) pumpMessages(5);
    EXPECT_TRUE(race.rivalFlyer().isReady()) << "taken in once the room is back";
    netHost.guests[0].close();
    netHost.guests[0].occupied = false;
    netHost.guestCount = 0;
}

// A new best keeps its race beside it, and the solo room's Watch plays it on its course once the
// last race was flown on another.
TEST_F(ShellReplays, ABestRunsRaceIsKeptWithItsBest) {
    mainWindow.currentScreen = SCREEN_SOLO_ROOM;
    menuScreen.menuPage = MENU_PAGE_ROOM;
    click(ROOM_START_X, ROOM_START_Y);
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_RACE);
    // Near the goal from the start: the race is short, and its replay is not meant to play.
    race.localFlyer().positionX = LOCAL_STOP_X;
    race.cameraX = GOAL_CAMERA_X - 100;
    for (int i = 0; i < 200 && mainWindow.currentScreen == SCREEN_RACE; ++i) {
        send(WMSG_KEYDOWN, VKEY_SPACE);
        paint();
    }
    send(WMSG_KEYUP, VKEY_SPACE);
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
    ASSERT_TRUE(race.ghost.lastResult().newBest);
    const ReplayShelf shelf{race.ghost.replayFolder()};
    const int32_t map = race.ghost.lastResult().map;
    std::vector<uint8_t> best;
    std::vector<uint8_t> last;
    ASSERT_TRUE(readFileBytes(shelf.bestPath(map), best, REPLAY_MOST_BYTES));
    ASSERT_TRUE(readFileBytes(shelf.newest(), last, REPLAY_MOST_BYTES));
    EXPECT_EQ(best, last);
    EXPECT_EQ(raceToWatchPath(true, map), shelf.newest());

    click(184, 411);  // the other course, map 3
    ASSERT_EQ(menuScreen.chosenMap(), 3);
    flySoloAndLeave(20);
    EXPECT_EQ(raceToWatchPath(true, 3), shelf.newest());
    EXPECT_EQ(raceToWatchPath(true, map), shelf.bestPath(map)) << "the course's best run";
    EXPECT_EQ(raceToWatchPath(false, map), shelf.newest()) << "a network room: the last race";
    const std::string lastRace = shelf.newest();
    // A race left on the way leaves the best's race as it was.
    click(296, 411);
    flySoloAndLeave(20);
    std::vector<uint8_t> bestAgain;
    ASSERT_TRUE(readFileBytes(shelf.bestPath(map), bestAgain, REPLAY_MOST_BYTES));
    EXPECT_EQ(bestAgain, best);
    EXPECT_NE(shelf.newest(), lastRace);
}

}  // namespace replaycases
}  // namespace
