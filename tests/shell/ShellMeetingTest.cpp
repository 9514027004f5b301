// A host's meeting through the real window procedure, against scripted guests on loopback: the
// guest goes, however it goes, in the middle of a race, and the next guest must still meet the
// host in the host's room and race it.
#include "../net/NetTestPeer.h"
#include "ShellFixture.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace meetingcases {

using namespace nettest;

constexpr int NETWORK_X = 500, NETWORK_Y = 476, HOST_X = 810, HOST_Y = 150;
constexpr int START_X = 816, START_Y = 423;
constexpr int RIVAL_X = 270, RIVAL_Y = 147, RIVAL_W = 120, RIVAL_H = 100;
const Bytes GUEST_START = message(21, {0});

enum class Ending { Closes, ResetsMidMessage, StopsReading, WrongPhaseThenCloses };

struct EndingCase {
    const char* name;
    Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class HostRoom : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        resetNetState();
        mainWindow.currentScreen = SCREEN_TITLE;
        race.localFlyer().itemSlots = {ITEM_NONE, ITEM_NONE};
        // The host binds a port the system chooses; the test's guests join it there.
        netHost.listenPort = 0;
        click(NETWORK_X, NETWORK_Y);
        click(HOST_X, HOST_Y);
        ASSERT_EQ(mainWindow.currentScreen, SCREEN_HOST_ROOM);
        ASSERT_TRUE(netHost.isListening());
        netHost.listenPort = socketLocalPort(netHost.listener.handle);
    }
    void TearDown() override {
        closeNetSides();
        netHost.listenPort = HOST_PORT;
        race.releaseResources();
        ShellTest::TearDown();
    }

    // A guest joins and takes the map the host sends it at once.
    Peer join(int receiveBuffer = 0) {
        Peer guest = Peer::connectTo(netHost.listenPort, receiveBuffer);
        EXPECT_TRUE(pumpUntil([] { return netHost.guestCount == 1; })) << "not taken in";
        EXPECT_EQ(guest.readExactly(8).size(), 8u) << "no map";
        return guest;
    }

    // The guest chooses a craft and is ready; the host presses Start; both pass the start gate.
    void raceWith(Peer& guest, int32_t craft = 1) {
        guest.sendRaw(concat({message(16, intPayload({craft})), message(17, {1})}));
        ASSERT_TRUE(pumpUntil([] { return race.rivalFlyer().isReady(); }));
        EXPECT_TRUE(race.rivalFlyer().craftKnown);
        EXPECT_EQ(race.rivalFlyer().announcedCraft, craft);
        click(START_X, START_Y);
        ASSERT_TRUE(menuScreen.hostStartSent);
        ASSERT_TRUE(paintUntil([] { return mainWindow.currentScreen == SCREEN_RACE; }));
        guest.sendRaw(GUEST_START);
        ASSERT_TRUE(paintUntil([] { return race.frameNo > 5; })) << "stuck at the start gate";
    }

    bool paintUntil(const std::function<bool()>& condition, int paints = 300) {
        for (int i = 0; i < paints && !condition(); ++i) {
            paint();
            pumpMessages(1);
        }
        return condition();
    }

    bool roomShowsARival() {
        const Surface shown = windowPicture();
        const Surface room = runPicture("SELECT.bmp");
        for (int y = RIVAL_Y; y < RIVAL_Y + RIVAL_H; ++y) {
            for (int x = RIVAL_X; x < RIVAL_X + RIVAL_W; ++x) {
                if (pixelAt(shown, x, y) != pixelAt(room, x, y)) return true;
            }
        }
        return false;
    }

    // The rival's place in the room shows the craft's picture, whatever frame it is at.
    bool roomShowsCraft(int32_t craft) {
        const Surface shown = windowPicture();
        for (int frame = 0; frame < ROOM_CRAFT_FRAMES; ++frame) {
            const Surface picture = runPicture(
                ("g_4121_img3_frame_0" + std::to_string(craft) + std::to_string(frame) + ".bmp")
                    .c_str());
            if (keyedMismatch(shown, RIVAL_X, RIVAL_Y, picture, 0, 0, picture.width, picture.height,
                              FLYER_KEY, runPicture("SELECT.bmp"))
                    .empty()) {
                return true;
            }
        }
        return false;
    }
};

// After every race the host's room shows the craft the guest announced before it, although
// the race's start resets the rival's own craft.
TEST_F(HostRoom, RaceAfterRaceTheRoomShowsTheGuestsCraft) {
    race.resultPauseMs = 0;
    Peer guest = join();
    for (int32_t craft : {2, 1, 0}) {
        SCOPED_TRACE(craft);
        raceWith(guest, craft);
        guest.sendRaw(message(23, {1}));  // the guest is out
        race.localFlyer().health = 0;
        ASSERT_TRUE(paintUntil([] { return mainWindow.currentScreen == SCREEN_HOST_ROOM; }));
        paint();
        EXPECT_EQ(race.rivalFlyer().announcedCraft, craft);
        EXPECT_TRUE(roomShowsCraft(craft));
        guest.readAvailable(5);
    }
    race.resultPauseMs = RESULT_PAUSE_MS;
}

class HostMeeting : public HostRoom, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(HostMeeting, GuestGoneMidRaceLeavesTheHostReadyForTheNext) {
    {
        Peer first = join(GetParam().ending == Ending::StopsReading ? 1024 : 0);
        raceWith(first);
        switch (GetParam().ending) {
            case Ending::Closes:
                first.readAvailable(5);
                first.close();
                break;
            case Ending::ResetsMidMessage:
                // Half a craft message, and the host's messages left unread: a reset.
                first.sendRaw(Bytes{0x10, 0x00, 0x04, 0x00, 0x02});
                pumpMessages(5);
                first.close();
                break;
            case Ending::StopsReading:
                for (int sends = 0; netHost.guestCount == 1 && sends < 200000; ++sends) {
                    netHost.send(MSG_POSITION);
                }
                break;
            case Ending::WrongPhaseThenCloses:
                // Room messages in the race, a start that would stall it, the host put out.
                first.sendRaw(
                    concat({message(17, {1}), message(16, intPayload({2})), message(21, {1}),
                            message(25, {0}), message(17, {1}), message(24, {1})}));
                pumpMessages(20);
                first.readAvailable(5);
                first.close();
                break;
        }
        ASSERT_TRUE(pumpUntil([] { return netHost.guestCount == 0; })) << "the guest never went";
    }
    EXPECT_FALSE(race.rivalFlyer().isConnected());
    EXPECT_FALSE(race.rivalFlyer().isReady()) << "the gone guest's ready stays behind";

    // The host's flyer goes out too; with no rival left it returns to its room, still hosting.
    race.localFlyer().health = 0;
    ASSERT_TRUE(paintUntil([] { return mainWindow.currentScreen != SCREEN_RACE; }));
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_HOST_ROOM);
    EXPECT_TRUE(netHost.isListening());

    Peer next = join();
    EXPECT_TRUE(race.rivalFlyer().isConnected());
    EXPECT_FALSE(race.rivalFlyer().isReady());
    EXPECT_FALSE(race.rivalFlyer().craftKnown);
    paint();
    EXPECT_TRUE(roomShowsARival()) << "the host's room does not show the next guest";

    // Start with the guest not ready yet waits for nobody.
    click(START_X, START_Y);
    paint();
    EXPECT_FALSE(menuScreen.hostStartSent);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_HOST_ROOM);

    raceWith(next);
}

INSTANTIATE_TEST_SUITE_P(Endings, HostMeeting,
                         ::testing::Values(EndingCase{"Closes", Ending::Closes},
                                           EndingCase{"ResetsMidMessage", Ending::ResetsMidMessage},
                                           EndingCase{"StopsReading", Ending::StopsReading},
                                           EndingCase{"WrongPhaseThenCloses",
                                                      Ending::WrongPhaseThenCloses}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace meetingcases
}  // namespace
