// One side of a two-player race stepped frame by frame from outside, for the close-finish
// check (tests/shell/close_finishes.py): the script runs this case twice, as host and as guest,
// relays the two programs' real sockets holding each message a set number of frames, and
// decides every frame of both. Not run on its own (nothing to race against).
//
// Environment: TALVRIN_CLOSE_ROLE host|guest, TALVRIN_CLOSE_PORT (the host listens there, the
// guest joins 127.0.0.1 there). Lines on standard input, answers on standard output:
//   "step HEARD [down] [up] [camera X] [health H]" - the frame waits until the race has heard
//   HEARD messages in all, takes the inputs, runs one frame, and the clock moves 10 ms;
//   answered "side SCREEN FRAME COURSE_X HEALTH OWN_OUT_X RIVAL_OUT_X RIVAL_X".
//   "end" - the case ends.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "ShellFixture.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace closefinishcases {

constexpr int HOST_X = 810, HOST_Y = 150, JOIN_X = 840, JOIN_Y = 325;
constexpr int START_X = 816, START_Y = 423, LIFT_X = 500, LIFT_Y = 300;
constexpr int FRAME_MS = 10;

int64_t sideNow = 0;
int64_t sideClock() { return sideNow; }

// Every message the race hears passes here first, counted, then on to what the shell bound.
int32_t heardCount = 0;
void (*boundHeard)(void*, int32_t, const uint8_t*, int32_t) = nullptr;
void countHeard(void* context, int32_t frame, const uint8_t* message, int32_t size) {
    ++heardCount;
    boundHeard(context, frame, message, size);
}
void watchHeard() {
    if (race.door.heard == countHeard) return;
    boundHeard = race.door.heard;
    race.door.heard = countHeard;
}

bool pumpUntil(bool (*done)(), int limitMs) {
    for (int waited = 0; waited < limitMs && !done(); waited += 5) pumpMessages(5);
    return done();
}

void answer(const std::string& line) { std::cout << "side " << line << std::endl; }

SocketHandle peerSocket(bool host) {
    return host ? netHost.guests[0].handle : netGuest.connection.handle;
}

class CloseFinishSide : public ShellTest {};

TEST_F(CloseFinishSide, DISABLED_FlyOneSide) {
    const char* role = std::getenv("TALVRIN_CLOSE_ROLE");
    const char* port = std::getenv("TALVRIN_CLOSE_PORT");
    ASSERT_TRUE(role != nullptr && port != nullptr) << "run by tests/shell/close_finishes.py";
    const bool host = std::string(role) == "host";
    // Every message from the first on is counted: the script counts what it passed on as well.
    watchHeard();
    mainWindow.clock = sideClock;
    sideNow = 1'000'000;
    mainWindow.currentScreen = SCREEN_NET_MENU;
    menuScreen.menuPage = MENU_PAGE_NET;

    const std::filesystem::path settingsPath =
        std::filesystem::temp_directory_path() /
        ("talvrin-close-" + std::to_string(std::random_device{}()) + ".ini");
    if (host) {
        netHost.listenPort = static_cast<uint16_t>(std::atoi(port));
        click(HOST_X, HOST_Y);
        ASSERT_TRUE(netHost.isListening());
        answer("listening");
    } else {
        std::ofstream(settingsPath) << "[Server]\nIP=127.0.0.1\nPort=" << port << "\n";
        netGuest.settingsFile = settingsPath.string();
        click(JOIN_X, JOIN_Y);
    }
    ASSERT_TRUE(pumpUntil([] { return race.rivalFlyer().isConnected(); }, 10000));
    if (host) {
        ASSERT_TRUE(pumpUntil([] { return race.rivalFlyer().isReady(); }, 10000));
        click(START_X, START_Y);  // Start
    } else {
        click(START_X, START_Y);  // Ready
    }
    ASSERT_TRUE(pumpUntil([] { return mainWindow.currentScreen == SCREEN_RACE; }, 10000));
    answer("racing");

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "end") break;
        ASSERT_EQ(word, "step") << line;
        int32_t heard = 0;
        words >> heard;
        watchHeard();
        for (int waited = 0; heardCount < heard; ++waited) {
            ASSERT_LT(waited, 5000)
                << "the relayed messages did not come: " << heardCount << " of " << heard;
            const SocketHandle socket = peerSocket(host);
            if (socket != NO_SOCKET) send(WMSG_NETEVENT, socket, NET_FD_READ);
            if (heardCount < heard) sleepMilliseconds(1);
        }
        while (words >> word) {
            int32_t value = 0;
            if (word == "down") {
                send(WMSG_LBUTTONDOWN, 0, packMousePosition(LIFT_X, LIFT_Y));
            } else if (word == "up") {
                send(WMSG_LBUTTONUP, 0, packMousePosition(LIFT_X, LIFT_Y));
            } else if (word == "camera" && words >> value) {
                race.cameraX = value;
            } else if (word == "health" && words >> value) {
                race.localFlyer().health = value;
            } else {
                FAIL() << "not an input: " << line;
            }
        }
        paint();
        sideNow += FRAME_MS;
        std::ostringstream state;
        state << mainWindow.currentScreen << ' ' << race.frameNo << ' ' << race.localCourseX()
              << ' ' << race.localFlyer().health << ' ' << race.ownOutX << ' ' << race.rivalOutX
              << ' ' << race.rivalFlyer().positionX;
        answer(state.str());
    }
    mainWindow.clock = steadyMilliseconds;
    netGuest.close();
    std::error_code ignored;
    std::filesystem::remove(settingsPath, ignored);
}

}  // namespace closefinishcases
}  // namespace
