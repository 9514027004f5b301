// The keep-alive that each side's connection carries, read back from the system: a peer whose
// machine vanishes without a word is noticed within seconds on both sides.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "../net/NetTestPeer.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace keepalivecases {

using namespace nettest;

struct KeepAlive {
    int on = 0;
    int idle = 0;
    int interval = 0;
    int probes = 0;
};

KeepAlive keepAliveOf(SocketHandle socket) {
    const int fd = static_cast<int>(socket);
    KeepAlive k;
    socklen_t size = sizeof(int);
    getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &k.on, &size);
    getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &k.idle, &size);
    getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &k.interval, &size);
    getsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &k.probes, &size);
    return k;
}

TEST(KeepAlive, TheGuestsConnectionHasTheHostsKeepAlive) {
    resetNetState();
    // The host's side of a connection, as it accepts a guest.
    netHost.listenPort = 0;  // the system chooses; read back for the guest below
    mainWindow.netRole = ROLE_HOST;
    netHost.start(mainWindow.window);
    netHost.listenPort = socketLocalPort(netHost.listener.handle);
    Peer toHost = Peer::connectTo(netHost.listenPort);
    ASSERT_TRUE(pumpUntil([] { return netHost.guestCount == 1; }));
    const KeepAlive host = keepAliveOf(netHost.guests[0].handle);
    closeNetSides();
    netHost.listenPort = HOST_PORT;

    // The guest's side, as it joins.
    PeerListener listener;
    netGuest.settingsFile =
        writeSettingsFile("[Server]\nIP=127.0.0.1\nPort=" + std::to_string(listener.port) + "\n");
    mainWindow.netRole = ROLE_GUEST;
    netGuest.start(mainWindow.window);
    ASSERT_TRUE(race.rivalFlyer().connected);
    Peer fromGuest = listener.accept();
    const KeepAlive guest = keepAliveOf(netGuest.connection.handle);
    closeNetSides();
    netGuest.settingsFile = SETTINGS_FILE;

    EXPECT_EQ(host.on, 1);
    EXPECT_EQ(host.idle, 1);
    EXPECT_EQ(guest.on, 1) << "the guest's socket has no keep-alive";
    EXPECT_EQ(guest.idle, host.idle);
    EXPECT_EQ(guest.interval, host.interval);
    EXPECT_EQ(guest.probes, host.probes);
}

}  // namespace keepalivecases
}  // namespace
