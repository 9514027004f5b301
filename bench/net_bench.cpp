// Latency of one message: from send on the guest to the host's receive table acting on it,
// through the real message loop on loopback, beside a bare socket ping-pong of the same size.
// Reported per iteration as median and 99th percentile in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "net/MessageKinds.h"
#include "platform/Socket.h"
#include "platform/Window.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace {

constexpr uint32_t LOOPBACK = 0x7F000001;
constexpr uint32_t QUIET_MESSAGE = WMSG_USER + 0x51;
using Clock = std::chrono::steady_clock;

uint16_t freePort() {
    for (uint16_t port = 41000; port < 61000; port += 7) {
        SocketHandle probe = socketOpenTcp();
        const bool bound = socketBind(probe, 0, port);
        socketClose(probe);
        if (bound) return port;
    }
    return 0;
}

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) {
        const size_t i = std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()));
        return micros[i];
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}

bool readAll(SocketHandle socket, uint8_t* into, int count) {
    int got = 0;
    while (got < count) {
        const int n = socketReceive(socket, into + got, count - got);
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

// Two blocking sockets: a 5-byte message one way and back, half the round trip counted.
void BM_BareSocketPingPong(benchmark::State& state) {
    const uint16_t port = freePort();
    SocketHandle listener = socketOpenTcp();
    socketBind(listener, LOOPBACK, port);
    socketListen(listener, 1);
    SocketHandle a = socketOpenTcp();
    socketSetNoDelay(a, true);
    if (!socketConnect(a, LOOPBACK, port, 2000)) {
        state.SkipWithError("no loopback connection");
        return;
    }
    uint32_t address = 0;
    uint16_t peerPort = 0;
    SocketHandle b = socketAccept(listener, address, peerPort);
    socketSetNoDelay(b, true);

    uint8_t ping[5] = {0x12, 0x00, 0x01, 0x00, 0x01};
    uint8_t buffer[5];
    std::vector<double> micros;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        socketSend(a, ping, 5);
        readAll(b, buffer, 5);
        socketSend(b, buffer, 5);
        readAll(a, buffer, 5);
        const auto t1 = Clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / 2);
    }
    reportPercentiles(state, micros);
    socketClose(a);
    socketClose(b);
    socketClose(listener);
}

// The guest's send of MSG_LIFT, then the host's window loop until its race shows the lift.
void BM_GuestLiftToHostRace(benchmark::State& state) {
    mainWindow.intro.frameCount = INTRO_FRAMES;
    mainWindow.currentScreen = state.range(0) != 0 ? SCREEN_HOST_ROOM : 5;
    mainWindow.netRole = ROLE_HOST;
    netHost.listenPort = freePort();
    netHost.start(mainWindow.window);

    netGuest.connection.create();
    if (!netGuest.connection.connectTo("127.0.0.1", netHost.listenPort)) {
        state.SkipWithError("the guest could not connect");
        return;
    }
    for (int i = 0; i < 1000 && netHost.guestCount == 0; ++i) pumpMessages(5);
    uint8_t map[8];
    readAll(netGuest.connection.handle, map, 8);
    if (netHost.guestCount == 0) {
        state.SkipWithError("the host never took the guest in");
        return;
    }
    race.rivalFlyer().setConnected(true);

    std::vector<double> micros;
    for (auto _ : state) {
        race.liftHeld = !race.liftHeld;
        const auto t0 = Clock::now();
        netGuest.send(MSG_LIFT);
        for (int i = 0; i < 100000 && race.rivalLiftHeld != race.liftHeld; ++i) {
            pumpMessages(1);
        }
        const auto t1 = Clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    reportPercentiles(state, micros);

    netGuest.close();
    for (int i = 0; i < 200 && netHost.guestCount != 0; ++i) pumpMessages(5);
    netHost.closeListener();
    mainWindow.netRole = ROLE_NONE;
}

}  // namespace

BENCHMARK(BM_BareSocketPingPong)->Iterations(5000)->Unit(benchmark::kMicrosecond);
// Arg 0: no screen painted in between; arg 1: the host's room painted every frame.
BENCHMARK(BM_GuestLiftToHostRace)->Arg(0)->Arg(1)->Iterations(5000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
