#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "LoopbackPeer.h"
#include "ShellFixture.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace timedscreenscases {

constexpr int16_t HOST_CRAFT = 1, HOST_READY = 2, HOST_START = 6, HOST_OUT = 8, HOST_YOU_OUT = 9,
                  HOST_HEALTH = 11;
constexpr int16_t GUEST_START = 21;
constexpr int START_X = 816, START_Y = 423, JOIN_X = 840, JOIN_Y = 325;
constexpr int GATE_INSIDE_X = 340, GATE_INSIDE_Y = 260;

int64_t fakeNow = 0;
int64_t fakeClock() { return fakeNow; }

bool sendRaw(LoopbackPeer& peer, int16_t code, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8),
                                  static_cast<uint8_t>(payload.size()), 0};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return socketSend(peer.connection, bytes.data(), static_cast<int>(bytes.size())) ==
           static_cast<int>(bytes.size());
}

// Pumps the window's messages (timer, paints, socket events) for a few frames.
void runFrames(int frames) {
    for (int i = 0; i < frames; ++i) pumpMessages(12);
}

// The codes the game sent since the last call, in order.
std::vector<int16_t> codesSent(LoopbackPeer& peer) {
    std::vector<int16_t> codes;
    WireMessage message;
    while (peer.read(message, 30)) codes.push_back(message.code);
    return codes;
}

// A guest joined to a scripted host on a free loopback port, ready, and sent into the race by
// the host's Start; the scripted host sends nothing more unless a test says so. The shell's
// clock is the test's.
class GuestRace : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        mainWindow.clock = fakeClock;
        fakeNow = 1'000'000;
        ASSERT_TRUE(host.listen());
        // A settings file of the test's own; the pictures and courses are the run folder's.
        settingsPath = std::filesystem::temp_directory_path() /
                       ("talvrin-timed-" + std::to_string(std::random_device{}()) + ".ini");
        std::ofstream settings(settingsPath);
        settings << "[Server]\nIP=127.0.0.1\nPort=" << host.port << "\n";
        settings.close();
        savedSettingsFile = netGuest.settingsFile;
        netGuest.settingsFile = settingsPath.string();
        mainWindow.currentScreen = SCREEN_NET_MENU;
        menuScreen.menuPage = MENU_PAGE_NET;
        click(JOIN_X, JOIN_Y);
        ASSERT_TRUE(host.accept(window));
        for (int i = 0; i < 400 && !race.rivalFlyer().isConnected(); ++i) pumpMessages(5);
        ASSERT_TRUE(race.rivalFlyer().isConnected());
        click(START_X, START_Y);  // Ready
        ASSERT_TRUE(sendRaw(host, HOST_READY, {1}));
        for (int i = 0; i < 200 && mainWindow.currentScreen != SCREEN_RACE; ++i) pumpMessages(5);
        ASSERT_EQ(mainWindow.currentScreen, SCREEN_RACE);
        runFrames(5);
        codesSent(host);  // the room's messages and the first starts
    }
    void TearDown() override {
        mainWindow.clock = steadyMilliseconds;
        race.resultPauseMs = RESULT_PAUSE_MS;
        race.ghost.endPauseMs = 0;
        netGuest.close();
        netGuest.settingsFile = savedSettingsFile;
        std::error_code ignored;
        std::filesystem::remove(settingsPath, ignored);
        ShellTest::TearDown();
    }

    bool gateShown() {
        return pixelAt(windowPicture(), GATE_INSIDE_X, GATE_INSIDE_Y) == rgb(20, 24, 44);
    }

    std::filesystem::path settingsPath;
    std::string savedSettingsFile;
    LoopbackPeer host;
};

TEST_F(GuestRace, AHostThatNeverStartsIsLeftAfterTenSeconds) {
    ASSERT_TRUE(race.atStartGate());
    EXPECT_TRUE(gateShown()) << "the gate says what it waits for";
    for (int16_t code : codesSent(host)) EXPECT_EQ(code, GUEST_START);

    fakeNow += START_GATE_LIMIT_MS - 1;
    runFrames(3);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RACE) << "still waiting just before the limit";
    fakeNow += 1;
    runFrames(3);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_GUEST_ROOM);
    EXPECT_EQ(menuScreen.meetingNote, START_GATE_TIMED_OUT);
    EXPECT_TRUE(race.rivalFlyer().isConnected()) << "the connection stays";
    EXPECT_FALSE(menuScreen.ownReady);
    EXPECT_TRUE(race.backBuffer.empty()) << "the race's resources went";

    // Starts until the gate was left, then nothing at all.
    for (int16_t code : codesSent(host)) EXPECT_EQ(code, GUEST_START);
    runFrames(10);
    EXPECT_TRUE(host.nothingWaiting());
}

TEST_F(GuestRace, EscapeLeavesTheGateAtOnce) {
    send(WMSG_KEYDOWN, VKEY_ESCAPE);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_GUEST_ROOM);
    EXPECT_TRUE(menuScreen.meetingNote.empty()) << "the player chose it: no news";
    send(WMSG_KEYUP, VKEY_ESCAPE);
    for (int16_t code : codesSent(host)) EXPECT_EQ(code, GUEST_START) << "no key is sent";
    runFrames(10);
    EXPECT_TRUE(host.nothingWaiting());
    EXPECT_TRUE(race.rivalFlyer().isConnected());
}

TEST_F(GuestRace, TheHostsStartOpensTheGate) {
    ASSERT_TRUE(sendRaw(host, HOST_START, {0}));
    runFrames(10);
    EXPECT_FALSE(race.atStartGate());
    EXPECT_GT(race.frameNo, 0);
    fakeNow += 2 * START_GATE_LIMIT_MS;
    runFrames(3);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RACE) << "no time-out once the race runs";
    send(WMSG_KEYDOWN, VKEY_ESCAPE);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RACE) << "nor a way out by Escape";
}

// The host's goal ends the guest's race; the lose picture stays for its 3 s while the window
// goes on reading the host's messages, then the room comes back with the marks cleared.
TEST_F(GuestRace, TheResultIsHeldWhileTheLoopRuns) {
    ASSERT_TRUE(sendRaw(host, HOST_START, {0}));
    runFrames(5);
    ASSERT_TRUE(sendRaw(host, HOST_OUT, {1}));
    ASSERT_TRUE(sendRaw(host, HOST_HEALTH, {0, 0, 0, 0}));
    ASSERT_TRUE(sendRaw(host, HOST_YOU_OUT, {1}));
    for (int i = 0; i < 100 && !mainWindow.hold.active; ++i) pumpMessages(5);
    ASSERT_TRUE(mainWindow.hold.active);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RESULT);
    const Surface lose = runPicture("WinLose.bmp");
    const Surface shown = windowPicture();
    EXPECT_EQ(pixelAt(shown, 10, 10), pixelAt(lose, 1010, 10)) << "the lose half";
    EXPECT_EQ(pixelAt(shown, 990, 590), pixelAt(lose, 1990, 590));

    ASSERT_TRUE(sendRaw(host, HOST_CRAFT, {2, 0, 0, 0}));
    fakeNow += RESULT_PAUSE_MS - 1;
    runFrames(5);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RESULT);
    EXPECT_EQ(race.rivalFlyer().announcedCraft, 2) << "the sockets are read during the picture";
    EXPECT_TRUE(windowPicture().pixels == shown.pixels) << "the picture is held as it was";
    fakeNow += 1;
    runFrames(3);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_GUEST_ROOM);
    EXPECT_FALSE(menuScreen.ownReady);
    EXPECT_FALSE(race.rivalFlyer().isReady());
    EXPECT_TRUE(race.resultPicture.empty());
}

// A guest at the goal gives the host 0.5 s to say it was there too: two goals that crossed on
// the wire go to the host.
TEST_F(GuestRace, AGuestAtTheGoalWaitsForTheHostsGoal) {
    struct Case {
        const char* name;
        bool hostGoalComes;
        bool win;
    };
    const Case cases[] = {{"the host's goal comes", true, false}, {"none comes", false, true}};
    const Surface results = runPicture("WinLose.bmp");
    for (const Case& c : cases) {
        if (mainWindow.currentScreen != SCREEN_RACE) {
            ASSERT_TRUE(sendRaw(host, HOST_READY, {1}));  // the host's Start again
            for (int i = 0; i < 200 && mainWindow.currentScreen != SCREEN_RACE; ++i) {
                pumpMessages(5);
            }
        }
        ASSERT_TRUE(sendRaw(host, HOST_START, {0}));
        runFrames(5);
        race.localFlyer().positionX = 500;
        race.cameraX = GOAL_CAMERA_X;
        for (int i = 0; i < 50 && mainWindow.currentScreen == SCREEN_RACE; ++i) pumpMessages(5);
        ASSERT_EQ(mainWindow.currentScreen, SCREEN_RESULT) << c.name;
        fakeNow += GUEST_GOAL_WAIT_MS - 1;
        runFrames(3);
        EXPECT_FALSE(mainWindow.hold.active) << c.name << ": still waiting";
        EXPECT_NE(pixelAt(windowPicture(), 10, 10), pixelAt(results, 10, 10)) << c.name;
        EXPECT_NE(pixelAt(windowPicture(), 10, 10), pixelAt(results, 1010, 10)) << c.name;
        if (c.hostGoalComes) {
            ASSERT_TRUE(sendRaw(host, HOST_OUT, {1}));
            ASSERT_TRUE(sendRaw(host, HOST_HEALTH, {0, 0, 0, 0}));
            ASSERT_TRUE(sendRaw(host, HOST_YOU_OUT, {1}));
        } else {
            fakeNow += 1;
        }
        for (int i = 0; i < 100 && !mainWindow.hold.active; ++i) pumpMessages(5);
        ASSERT_TRUE(mainWindow.hold.active) << c.name;
        EXPECT_EQ(pixelAt(windowPicture(), 10, 10), pixelAt(results, c.win ? 10 : 1010, 10))
            << c.name;
        fakeNow += RESULT_PAUSE_MS;
        for (int i = 0; i < 100 && mainWindow.currentScreen == SCREEN_RESULT; ++i) {
            pumpMessages(5);
        }
        EXPECT_EQ(mainWindow.currentScreen, SCREEN_GUEST_ROOM) << c.name;
    }
}

class SoloEnd : public ShellTest {
protected:
    void TearDown() override {
        mainWindow.clock = steadyMilliseconds;
        race.ghost.endPauseMs = 0;
        ShellTest::TearDown();
    }
};

// The solo end line stays over the last frame for 1.5 s, while paints change nothing on it.
TEST_F(SoloEnd, TheEndLineIsHeldThenTheRoomComes) {
    mainWindow.clock = fakeClock;
    fakeNow = 5'000'000;
    race.ghost.endPauseMs = END_PAUSE_MS;
    mainWindow.currentScreen = SCREEN_SOLO_ROOM;
    menuScreen.menuPage = MENU_PAGE_ROOM;
    menuScreen.roomKind = ROOM_SOLO;
    click(START_X, START_Y);
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_RACE);
    paint();
    paint();
    race.localFlyer().outOfRace = true;
    paint();
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_RESULT);
    const Surface held = windowPicture();
    fakeNow += END_PAUSE_MS - 1;
    for (int i = 0; i < 5; ++i) paint();
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RESULT);
    EXPECT_TRUE(windowPicture().pixels == held.pixels);
    send(WMSG_LBUTTONDOWN, 0, packMousePosition(START_X, START_Y));
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RESULT) << "a click does not cut it short";
    fakeNow += 1;
    paint();
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
}

}  // namespace timedscreenscases
}  // namespace
