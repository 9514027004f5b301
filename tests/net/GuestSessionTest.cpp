// The guest side against a scripted host on loopback, events through the real message loop.
#include <gtest/gtest.h>

#include "NetTestPeer.h"

using namespace nettest;

namespace {

std::string settingsFor(uint16_t port) {
    return "[Server]\nIP=127.0.0.1\nPort=" + std::to_string(port) + "\n";
}

class GuestSession : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetState();
        race.rivalFlyer().connected = false;
        menuScreen.mapNumber = 2;
        mainWindow.netRole = ROLE_GUEST;
        netGuest.settingsFile = writeSettingsFile(settingsFor(host.port));
    }
    void TearDown() override {
        closeNetSides();
        netGuest.settingsFile = SETTINGS_FILE;
    }

    // Join, as the network menu does, and take the connection on the scripted host.
    Peer join() {
        netGuest.start(mainWindow.window);
        EXPECT_TRUE(race.rivalFlyer().connected) << "the guest did not connect";
        return host.accept();
    }

    PeerListener host;
};

TEST_F(GuestSession, StartPrintsTheSettingsAndConnects) {
    ::testing::internal::CaptureStdout();
    Peer peer = join();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Socket Opt. Nagle Algorithm  : OFF\n"), std::string::npos) << out;
    EXPECT_NE(out.find("IP:127.0.0.1 Port:" + std::to_string(host.port) + "\n"), std::string::npos)
        << out;
    EXPECT_TRUE(netGuest.connection.isOpen());
    EXPECT_STREQ(netGuest.connection.addressText, "127.0.0.1");
    EXPECT_EQ(netGuest.connection.port, host.port);
}

TEST_F(GuestSession, HostsMapCraftReadyAndPositionsArrive) {
    Peer peer = join();
    peer.sendRaw(message(12, intPayload({3})));
    EXPECT_TRUE(pumpUntil([] { return menuScreen.mapNumber == 3; })) << "map";

    peer.sendRaw(message(1, intPayload({2})));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().craft == 2; })) << "craft";
    menuScreen.chosenCraft = 1;
    netGuest.send(MSG_CRAFT);
    EXPECT_EQ(peer.readExactly(8), (Bytes{0x10, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00}));

    menuScreen.ownReady = true;
    netGuest.send(MSG_READY);
    EXPECT_EQ(peer.readExactly(5), (Bytes{0x11, 0x00, 0x01, 0x00, 0x01}));
    peer.sendRaw(message(2, {1}));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().ready; })) << "host's start";

    race.waitingForPeer = true;
    peer.sendRaw(message(6, {0}));
    EXPECT_TRUE(pumpUntil([] { return !race.waitingForPeer; })) << "start gate";

    race.rivalFlyer().positionY = 321;
    peer.sendRaw(message(13, intPayload({4000, 90})));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().positionX == 4000; })) << "position";
    EXPECT_EQ(race.rivalFlyer().positionY, 321);
}

TEST_F(GuestSession, HostsLeaveThenCloseClearTheRival) {
    Peer peer = join();
    peer.sendRaw(message(10, {0}));
    EXPECT_TRUE(pumpUntil([] { return !race.rivalFlyer().connected; }));
    EXPECT_TRUE(netGuest.connection.isOpen()) << "a leave keeps the connection";
    EXPECT_FALSE(race.rivalFlyer().outOfRace);

    race.rivalFlyer().connected = true;
    peer.close();
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().outOfRace; }));
    EXPECT_FALSE(race.rivalFlyer().connected);
    EXPECT_FALSE(netGuest.connection.isOpen());
}

TEST_F(GuestSession, ResetByTheHostClearsTheRival) {
    Peer peer = join();
    netGuest.send(MSG_LEAVE);
    pumpFor(10);
    peer.close();  // with the leave unread: a reset
    EXPECT_TRUE(pumpUntil([] { return !race.rivalFlyer().connected; }));
    EXPECT_TRUE(race.rivalFlyer().outOfRace);
    EXPECT_FALSE(netGuest.connection.isOpen());
}

TEST_F(GuestSession, GarbageFromTheHostClosesTheConnection) {
    Peer peer = join();
    peer.sendRaw(concat({message(13, intPayload({1, 0})), Bytes{0x01, 0x00, 0x80, 0x80}}));
    EXPECT_TRUE(peer.waitForClose());
    EXPECT_EQ(race.rivalFlyer().positionX, 1);
    EXPECT_FALSE(race.rivalFlyer().connected);
    EXPECT_TRUE(race.rivalFlyer().outOfRace);
}

TEST_F(GuestSession, ReadNamingAnotherSocketStillReadsTheConnection) {
    Peer peer = join();
    peer.sendRaw(message(1, intPayload({2})));
    // Called directly, so the loop's own notification for the connection plays no part.
    for (int i = 0; i < 500 && race.rivalFlyer().craft != 2; ++i) {
        netGuest.onNetEvent(mainWindow.window, 987654, NET_FD_READ);
        sleepMilliseconds(1);
    }
    EXPECT_EQ(race.rivalFlyer().craft, 2);
}

TEST_F(GuestSession, RefusedConnectIsSilentAndTheRoomHasNoRival) {
    PeerListener unused;  // a port that was free, now closed again
    const uint16_t port = unused.port;
    socketClose(unused.handle);
    unused.handle = NO_SOCKET;
    netGuest.settingsFile = writeSettingsFile(settingsFor(port));
    netGuest.start(mainWindow.window);
    EXPECT_FALSE(race.rivalFlyer().connected);
    netGuest.send(MSG_LEAVE);  // Back sends its leave into the unconnected socket
    netGuest.close();
    EXPECT_FALSE(netGuest.connection.isOpen());
}

TEST_F(GuestSession, AddressThatIsNotDottedGoesToAllOnes) {
    netGuest.settingsFile = writeSettingsFile("[Server]\nIP=localhost\nPort=1\n");
    netGuest.start(mainWindow.window);
    EXPECT_STREQ(netGuest.connection.addressText, "255.255.255.255");
    EXPECT_FALSE(race.rivalFlyer().connected);
}

TEST_F(GuestSession, JoiningAgainReadsTheSettingsAgainAndStartsEmpty) {
    Peer first = join();
    // Half a message from the first host must not run into the second.
    first.sendRaw(Bytes{0x01, 0x00, 0x04, 0x00, 0x02});
    EXPECT_TRUE(pumpUntil([] { return netGuest.fromHost.fill == 5; }));
    netGuest.send(MSG_LEAVE);
    netGuest.close();
    EXPECT_TRUE(first.waitForClose());

    PeerListener secondHost;
    netGuest.settingsFile = writeSettingsFile(settingsFor(secondHost.port));
    netGuest.start(mainWindow.window);
    ASSERT_TRUE(race.rivalFlyer().connected);
    EXPECT_EQ(netGuest.connection.port, secondHost.port);
    EXPECT_EQ(netGuest.fromHost.fill, 0);
    Peer second = secondHost.accept();
    second.sendRaw(message(1, intPayload({1})));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().craft == 1; }));
}

}  // namespace
