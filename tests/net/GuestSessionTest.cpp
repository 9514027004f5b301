// The guest side against a scripted host on loopback, events through the real message loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "NetTestPeer.h"

using namespace nettest;

namespace {

std::string settingsFor(uint16_t port) {
    return "[Server]\nIP=127.0.0.1\nPort=" + std::to_string(port) + "\n";
}

// Fixture in which a fresh listener plays the host and the guest runs its real start, connect and
// receive code. Results come in through window messages, so a test sends something from the peer
// and then pumps until the state changes.
class GuestSession : public ::testing::Test {
protected:
    void SetUp() override {
        resetNetState();
        // join() waits for this flag to rise, so it has to begin low.
        race.rivalFlyer().connected = false;
        // Differs from the map 3 that a host sends later, so that the change can be seen.
        menuScreen.mapNumber = 2;
        mainWindow.netRole = ROLE_GUEST;
        netGuest.settingsFile = writeSettingsFile(settingsFor(host.port));
    }
    // netGuest outlives the test, so the path goes back to the usual file. joinRequest is not
    // cleared here; tests that fill it clear it themselves.
    void TearDown() override {
        closeNetSides();
        netGuest.settingsFile = SETTINGS_FILE;
    }

    // Join, as the network menu does, and take the connection on the scripted host.
    Peer join() {
        // start() only begins the connect; the flag rises while messages are pumped. Accepting
        // afterwards works because the system completes the connection in the listener's queue
        // before anyone accepts it.
        netGuest.start(mainWindow.window);
        EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().connected; }))
            << "the guest did not connect: " << netGuest.joinStatus;
        return host.accept();
    }

    // A member, so it is listening and its port is known before SetUp writes that port to the
    // settings.
    PeerListener host;
};

TEST_F(GuestSession, StartPrintsTheSettingsAndConnects) {
    ::testing::internal::CaptureStdout();
    // The output is captured around the whole join because start() prints while it runs.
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
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().announcedCraft == 2; })) << "craft";
    menuScreen.chosenCraft = 1;
    netGuest.send(MSG_CRAFT);
    // Code 16, length 4 and the chosen craft 1, each with its low byte first.
    EXPECT_EQ(peer.readExactly(8), (Bytes{0x10, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00}));

    menuScreen.ownReady = true;
    netGuest.send(MSG_READY);
    // Code 17 with a one-byte payload; the 1 is ownReady.
    EXPECT_EQ(peer.readExactly(5), (Bytes{0x11, 0x00, 0x01, 0x00, 0x01}));
    peer.sendRaw(message(2, {1}));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().ready; })) << "host's start";

    // Raised first, so that the host's code 6 has something to clear.
    race.waitingForPeer = true;
    peer.sendRaw(message(6, {0}));
    EXPECT_TRUE(pumpUntil([] { return !race.waitingForPeer; })) << "start gate";

    // The guest takes only X from the host's position: the message carries 4000 and 90, yet Y must
    // stay at 321.
    race.rivalFlyer().positionY = 321;
    peer.sendRaw(message(13, intPayload({4000, 90})));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().positionX == 4000; })) << "position";
    EXPECT_EQ(race.rivalFlyer().positionY, 321);
}

// The two ways a host can go differ. A leave clears the connected flag and nothing more, while a
// closed connection also puts the rival out of the race and closes the guest's socket.
TEST_F(GuestSession, HostsLeaveThenCloseClearTheRival) {
    Peer peer = join();
    peer.sendRaw(message(10, {0}));
    EXPECT_TRUE(pumpUntil([] { return !race.rivalFlyer().connected; }));
    EXPECT_TRUE(netGuest.connection.isOpen()) << "a leave keeps the connection";
    EXPECT_FALSE(race.rivalFlyer().outOfRace);

    // Raised again by hand, because the leave has already cleared it and the close must be seen to
    // clear it too.
    race.rivalFlyer().connected = true;
    peer.close();
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().outOfRace; }));
    EXPECT_FALSE(race.rivalFlyer().connected);
    EXPECT_FALSE(netGuest.connection.isOpen());
}

TEST_F(GuestSession, ResetByTheHostClearsTheRival) {
    Peer peer = join();
    netGuest.send(MSG_LEAVE);
    // Gives the leave time to reach the peer before it closes; a close with unread data is what
    // makes TCP send a reset.
    pumpFor(10);
    peer.close();  // with the leave unread: a reset
    EXPECT_TRUE(pumpUntil([] { return !race.rivalFlyer().connected; }));
    EXPECT_TRUE(race.rivalFlyer().outOfRace);
    EXPECT_FALSE(netGuest.connection.isOpen());
}

TEST_F(GuestSession, GarbageFromTheHostClosesTheConnection) {
    Peer peer = join();
    // The second header has length 8080 in hex, -32640 as a signed number. The position in front
    // of it is still applied, so X becomes 1 before the connection goes.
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
    for (int i = 0; i < 500 && race.rivalFlyer().announcedCraft != 2; ++i) {
        // The socket number in the event belongs to nothing here; the guest reads its own
        // connection whatever the event names. The bytes may not have arrived at the first call,
        // so it is repeated with short sleeps, 500 times at most.
        netGuest.onNetEvent(mainWindow.window, 987654, NET_FD_READ);
        sleepMilliseconds(1);
    }
    EXPECT_EQ(race.rivalFlyer().announcedCraft, 2);
}

TEST_F(GuestSession, RefusedConnectSaysSoAndTheRoomHasNoRival) {
    // Opening a listener finds a free port, and closing it leaves a port where nobody listens, so
    // the connect is refused rather than left unanswered.
    PeerListener unused;  // a port that was free, now closed again
    const uint16_t port = unused.port;
    socketClose(unused.handle);
    // The handle was closed just above, so the listener must no longer hold it.
    unused.handle = NO_SOCKET;
    netGuest.settingsFile = writeSettingsFile(settingsFor(port));
    netGuest.start(mainWindow.window);
    const std::string where = "127.0.0.1:" + std::to_string(port);
    EXPECT_TRUE(pumpUntil([] { return netGuest.joinState == JoinState::Failed; }));
    EXPECT_EQ(netGuest.joinStatus, "No host at " + where + " (refused)");
    EXPECT_FALSE(race.rivalFlyer().connected);
    netGuest.send(MSG_LEAVE);  // Back sends its leave into the unconnected socket
    netGuest.close();
    EXPECT_FALSE(netGuest.connection.isOpen());
    EXPECT_TRUE(netGuest.joinStatus.empty()) << "Back ends the message";
}

// A listener that takes nobody: its queue (backlog 0 holds one) fills, and the next connect
// is never answered.
TEST_F(GuestSession, UnansweredConnectGivesUpAfterFiveSecondsOfTicks) {
    PeerListener full(0);
    std::vector<SocketHandle> queued;
    for (int i = 0; i < 3; ++i) {
        SocketHandle s = socketOpenTcp();
        socketConnect(s, 0x7F000001, full.port, 200);
        // The sockets are kept open until the end, since the queue has to stay full for as long as
        // the guest is trying.
        queued.push_back(s);
    }
    netGuest.settingsFile = writeSettingsFile(settingsFor(full.port));
    netGuest.start(mainWindow.window);
    const std::string where = "127.0.0.1:" + std::to_string(full.port);
    pumpFor(20);
    // An ASSERT, because counting ticks makes sense only while the connect is still pending.
    ASSERT_EQ(netGuest.joinStatus, "Connecting to " + where);
    // The frame timer has ticked a few times meanwhile; the rest are given here.
    while (netGuest.connectTicks < CONNECT_TIMEOUT_TICKS - 1) netGuest.tick();
    EXPECT_EQ(netGuest.joinState, JoinState::Connecting) << "one tick short of 5 s";
    // The tick that brings the count to CONNECT_TIMEOUT_TICKS is the one that gives up; at one
    // less the guest is still connecting.
    netGuest.tick();
    EXPECT_EQ(netGuest.joinState, JoinState::Failed);
    EXPECT_EQ(netGuest.joinStatus, "No answer from " + where + " in 5 s");
    EXPECT_FALSE(netGuest.connection.isOpen());
    // Pumps on after the failure, so that a late event of the abandoned connect would show. It
    // must not bring the rival in.
    pumpFor(20);
    EXPECT_FALSE(race.rivalFlyer().connected);
    for (SocketHandle s : queued) socketClose(s);
}

// A label of the DNS's longest (63) and a name of its longest (253 characters).
const std::string LABEL_63(63, 'a');
// Three labels of 63, three dots and a last label of 61 give 189 + 3 + 61 = 253.
const std::string NAME_253 =
    LABEL_63 + "." + LABEL_63 + "." + LABEL_63 + "." + std::string(61, 'b');

// One join attempt and its expected message. With both texts filled, the request gives the host
// and the settings supply the port it leaves out.
struct JoinRuleCase {
    std::string settings;  // the lines of [Server] in Config.ini; empty: the test host's
    std::string request;   // what the field joins; empty: the settings' address
    std::string status;    // what the guest's room says at once
};

// GoogleTest finds this by its name and namespace when the trace prints a case. The request is cut
// to 40 characters to keep the long names out of the output.
void PrintTo(const JoinRuleCase& c, std::ostream* out) {
    *out << "[" << c.settings << "] " << c.request.substr(0, 40);
}

// The port and host rules, from the field and from Config.ini alike. Names are answered here
// (none is found): a real lookup would ask the network, so "Name not found" means the name
// passed the rules.
TEST_F(GuestSession, AddressesThatCannotBeJoinedSayWhyAtOnce) {
    // The port is judged before the host, so 10.0.0.x:70000 complains about the port. Values above
    // 65535 must not wrap: 65543 cut to 16 bits would become port 7. Text that looks like a
    // numeric address, such as 1.2.3, is refused and not looked up as a name. The long names stand
    // on both sides of each limit, 253 and 254 characters for a name, 63 and 64 for a label.
    const JoinRuleCase cases[] = {
        {"", "192.168.1.x", "Not an address: 192.168.1.x"},
        {"", "10.0.0.300:7777", "Not an address: 10.0.0.300"},
        {"", "1.2.3", "Not an address: 1.2.3"},
        {"", "-bad-:7777", "Not an address: -bad-"},
        {"", ":7777", "Not an address: "},
        {"", "127.0.0.1:port", "Not a port: port"},
        {"", "10.0.0.1:99999", "Not a port: 99999"},
        {"", "10.0.0.1:65536", "Not a port: 65536"},
        {"", "10.0.0.1:0", "Not a port: 0"},
        {"", "10.0.0.1:", "Not a port: "},
        {"", "10.0.0.x:70000", "Not a port: 70000"},
        {"IP=10.0.0.1\nPort=70000", "", "Not a port: 70000"},
        {"IP=10.0.0.1\nPort=65543", "", "Not a port: 65543"},
        {"IP=10.0.0.1\nPort=-1", "", "Not a port: -1"},
        {"IP=10.0.0.1\nPort=0", "", "Not a port: 0"},
        {"IP=10.0.0.1\nPort=abc", "", "Not a port: abc"},
        {"IP=10.0.0.1\nPort=abc", "10.0.0.1", "Not a port: abc"},  // the field's default port
        {"IP=10.0.0.x\nPort=7777", "", "Not an address: 10.0.0.x"},
        {"", "kitchen-pc", "Name not found: kitchen-pc"},
        {"", NAME_253 + ":7777", "Name not found: " + NAME_253},
        {"IP=" + NAME_253 + "\nPort=7777", "", "Name not found: " + NAME_253},
        {"", NAME_253 + "b:7777", "Not an address: " + NAME_253 + "b"},
        {"IP=" + NAME_253 + "b\nPort=7777", "", "Not an address: " + NAME_253 + "b"},
        {"", LABEL_63 + ".lan", "Name not found: " + LABEL_63 + ".lan"},
        {"", LABEL_63 + "a.lan", "Not an address: " + LABEL_63 + "a.lan"},
    };
    netGuest.lookUpName = [](const std::string&) { return std::vector<uint32_t>{}; };
    for (const JoinRuleCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        // A case without settings runs on the file that names the test host, which is written
        // again after every case.
        if (!c.settings.empty()) {
            netGuest.settingsFile = writeSettingsFile("[Server]\n" + c.settings + "\n");
        }
        netGuest.joinRequest = c.request;
        netGuest.start(mainWindow.window);
        // Nothing is pumped between start() and these checks: the refusal has to be there when
        // start() returns.
        EXPECT_EQ(netGuest.joinState, JoinState::Failed);
        EXPECT_EQ(netGuest.joinStatus, c.status);
        EXPECT_FALSE(race.rivalFlyer().connected);
        netGuest.close();
        netGuest.settingsFile = writeSettingsFile(settingsFor(host.port));
    }
    netGuest.joinRequest.clear();
    // The hook lives in the global netGuest, so the real lookup is put back for the tests that
    // follow.
    netGuest.lookUpName = hostAddresses;
}

// A port is a number, and leading zeros or spaces around it are no harm.
TEST_F(GuestSession, APortWrittenWithLeadingZerosJoins) {
    netGuest.settingsFile =
        writeSettingsFile("[Server]\nIP=127.0.0.1\nPort= 00" + std::to_string(host.port) + " \n");
    ::testing::internal::CaptureStdout();
    Peer peer = join();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("IP:127.0.0.1 Port:" + std::to_string(host.port) + "\n"), std::string::npos)
        << out;
    // The target is built from the number and not from the text: a setting of " 0050000 " would
    // show as port 50000.
    EXPECT_EQ(netGuest.joinTarget, "127.0.0.1:" + std::to_string(host.port));
}

// A name as long as the DNS allows is joined, and Config.ini keeps it as it was typed: the next
// network menu shows it again.
TEST_F(GuestSession, ALongNameIsJoinedAndKeptAsTyped) {
    // The eight characters of "Kitchen-" replace the first eight of the long name, so the length
    // stays 253 and the first label stays 63. The capital shows whether the spelling is kept.
    const std::string name = "Kitchen-" + NAME_253.substr(8);
    ASSERT_EQ(name.size(), JOIN_HOST_CHARS);
    // Answers only to a name of full length, so one cut short on the way would not be found and
    // the join would fail.
    netGuest.lookUpName = [](const std::string& asked) {
        return asked.size() == JOIN_HOST_CHARS ? std::vector<uint32_t>{LOOPBACK}
                                               : std::vector<uint32_t>{};
    };
    netGuest.joinRequest = name + ":" + std::to_string(host.port);
    Peer peer = join();
    netGuest.joinRequest.clear();
    netGuest.lookUpName = hostAddresses;
    // Reads the file back through the game's own readers, first the host alone and then the host
    // and port as the menu shows them.
    EXPECT_EQ(readGuestSettings(netGuest.settingsFile.c_str()).address, name);
    EXPECT_EQ(settingsJoinText(netGuest.settingsFile.c_str()),
              name + ":" + std::to_string(host.port));
}

TEST_F(GuestSession, ANameIsLookedUpBeforeConnecting) {
    netGuest.joinRequest = "localhost:" + std::to_string(host.port);
    Peer peer = join();
    netGuest.joinRequest.clear();
    // The connection holds the numeric address the lookup gave, while the target shown to the
    // player keeps the name as typed.
    EXPECT_STREQ(netGuest.connection.addressText, "127.0.0.1");
    EXPECT_EQ(netGuest.joinTarget, "localhost:" + std::to_string(host.port));
}

TEST_F(GuestSession, AJoinedAddressIsKeptInTheSettings) {
    // The comment line, the other section and the Name entry surround the two values that may
    // change; everything else must come back byte for byte.
    const std::string file = writeSettingsFile(
        "; the host upstairs\n[Window]\nScale=2\n[Server]\nIP=10.1.1.1\nPort=7777\nName=me\n");
    netGuest.settingsFile = file;
    netGuest.joinRequest = "127.0.0.1:" + std::to_string(host.port);
    Peer peer = join();
    netGuest.joinRequest.clear();
    // Binary mode keeps line endings as they are in the file, so the comparison sees what was
    // really written.
    std::ifstream in(file, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "; the host upstairs\n[Window]\nScale=2\n[Server]\nIP=127.0.0.1\nPort=" +
                        std::to_string(host.port) + "\nName=me\n");
    EXPECT_TRUE(netGuest.saveNotice.empty());
}

TEST_F(GuestSession, AReadOnlySettingsFileLeavesTheGameJoinedWithAMessage) {
    const std::string content = "[Server]\nIP=10.1.1.1\nPort=7777\n";
    const std::string file = writeSettingsFile(content);
    // Replaces all permissions with read-only ones, which makes the save after joining fail.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    netGuest.settingsFile = file;
    netGuest.joinRequest = "127.0.0.1:" + std::to_string(host.port);
    Peer peer = join();
    netGuest.joinRequest.clear();
    // A failed save costs only the stored address: the join stands and the reason goes to
    // saveNotice.
    EXPECT_TRUE(race.rivalFlyer().connected);
    EXPECT_EQ(netGuest.saveNotice, "Settings are not kept: " + file + " is read-only");
    std::ifstream in(file, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, content);
    // Gives the write permission back, so that the file can be rewritten or removed later.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

TEST_F(GuestSession, JoiningAgainReadsTheSettingsAgainAndStartsEmpty) {
    Peer first = join();
    // Half a message from the first host must not run into the second.
    first.sendRaw(Bytes{0x01, 0x00, 0x04, 0x00, 0x02});
    // The half message must really be in the buffer before the guest leaves, or there would be
    // nothing to clear.
    EXPECT_TRUE(pumpUntil([] { return netGuest.fromHost.fill == 5; }));
    netGuest.send(MSG_LEAVE);
    netGuest.close();
    EXPECT_TRUE(first.waitForClose());

    PeerListener secondHost;
    netGuest.settingsFile = writeSettingsFile(settingsFor(secondHost.port));
    netGuest.start(mainWindow.window);
    ASSERT_TRUE(pumpUntil([] { return race.rivalFlyer().connected; }));
    EXPECT_EQ(netGuest.connection.port, secondHost.port);
    // If the five old bytes stayed, the first three bytes of the second host's message would
    // complete the old craft, giving 67109122 in place of 1.
    EXPECT_EQ(netGuest.fromHost.fill, 0);
    Peer second = secondHost.accept();
    second.sendRaw(message(1, intPayload({1})));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().announcedCraft == 1; }));
}

}  // namespace

namespace {

// The guest's side of the same: a host that goes takes its ready (its Start) and its craft
// along, and the next host is drawn waiting until its craft comes.
TEST_F(GuestSession, HostThatGoesTakesItsReadyAndCraftAlong) {
    {
        // No close() is called on this peer. It goes out of scope at the end of the block, and
        // that ends the connection.
        Peer first = join();
        EXPECT_FALSE(race.rivalFlyer().craftKnown);
        first.sendRaw(concat({message(1, intPayload({2})), message(2, {1})}));
        ASSERT_TRUE(pumpUntil([] { return race.rivalFlyer().ready; }));
        EXPECT_TRUE(race.rivalFlyer().craftKnown);
    }
    ASSERT_TRUE(pumpUntil([] { return !race.rivalFlyer().connected; }));
    EXPECT_FALSE(race.rivalFlyer().ready);
    EXPECT_FALSE(race.rivalFlyer().craftKnown);
    EXPECT_EQ(race.rivalFlyer().announcedCraft, 0);

    // Stale values planted by hand after the drop has cleared them, so that closing and joining
    // again must clear them on their own account.
    race.rivalFlyer().craftKnown = true;
    race.rivalFlyer().ready = true;
    netGuest.close();
    Peer second = join();
    EXPECT_FALSE(race.rivalFlyer().ready);
    EXPECT_FALSE(race.rivalFlyer().craftKnown);
    // The craft message alone makes the craft known again; being connected is not enough.
    second.sendRaw(message(1, intPayload({1})));
    EXPECT_TRUE(pumpUntil([] { return race.rivalFlyer().craftKnown; }));
    EXPECT_EQ(race.rivalFlyer().announcedCraft, 1);
}

}  // namespace
