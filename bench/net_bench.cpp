// Latency of one message: from the guest's send to the host's receive table acting on it, through
// the real message loop on loopback, beside a bare socket ping-pong of the same 5 bytes.
//
// Each iteration is timed on its own; the counters give the median and the 99th percentile in
// microseconds. The Woken cases send from another thread while the receiver waits in its loop, as
// a peer program does; the Inline cases send and receive on one thread and so show only the cost
// of the calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "protocol/MessageKinds.h"
#include "platform/Socket.h"
#include "platform/Window.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace {

constexpr uint32_t LOOPBACK = 0x7F000001;
constexpr int PAINTS_NOTHING = 5;
using Clock = std::chrono::steady_clock;

uint16_t freePort() {
    static uint16_t next = 41000;
    for (; next < 61000; next += 7) {
        SocketHandle probe = socketOpenTcp();
        const bool bound = socketBind(probe, 0, next);
        socketClose(probe);
        if (bound) return next++;
    }
    return 0;
}

double microsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) {
        return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))];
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

struct BarePair {
    BarePair() {
        const uint16_t port = freePort();
        listener = socketOpenTcp();
        socketBind(listener, LOOPBACK, port);
        socketListen(listener, 1);
        a = socketOpenTcp();
        socketSetNoDelay(a, true);
        connected = socketConnect(a, LOOPBACK, port, 2000);
        uint32_t address = 0;
        uint16_t peerPort = 0;
        if (connected) b = socketAccept(listener, address, peerPort);
        socketSetNoDelay(b, true);
    }
    ~BarePair() {
        socketClose(a);
        socketClose(b);
        socketClose(listener);
    }
    SocketHandle listener = NO_SOCKET;
    SocketHandle a = NO_SOCKET;
    SocketHandle b = NO_SOCKET;
    bool connected = false;
};

const uint8_t PING[5] = {0x12, 0x00, 0x01, 0x00, 0x01};

// Half the round trip of 5 bytes to an echoing thread.
void BM_BareSocketPingPongWoken(benchmark::State& state) {
    BarePair pair;
    if (!pair.connected) {
        state.SkipWithError("no loopback connection");
        return;
    }
    std::thread echo([&] {
        uint8_t buffer[5];
        while (readAll(pair.b, buffer, 5)) socketSend(pair.b, buffer, 5);
    });
    uint8_t buffer[5];
    std::vector<double> micros;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        socketSend(pair.a, PING, 5);
        readAll(pair.a, buffer, 5);
        micros.push_back(microsSince(t0) / 2);
    }
    reportPercentiles(state, micros);
    socketClose(pair.a);  // ends the echo
    pair.a = NO_SOCKET;
    echo.join();
}

// Both ends on this thread: send, then receive what is already there.
void BM_BareSocketPingPongInline(benchmark::State& state) {
    BarePair pair;
    if (!pair.connected) {
        state.SkipWithError("no loopback connection");
        return;
    }
    uint8_t buffer[5];
    std::vector<double> micros;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        socketSend(pair.a, PING, 5);
        readAll(pair.b, buffer, 5);
        socketSend(pair.b, buffer, 5);
        readAll(pair.a, buffer, 5);
        micros.push_back(microsSince(t0) / 2);
    }
    reportPercentiles(state, micros);
}

// The host listening through its window loop and the guest's connection made to it.
bool meet(benchmark::State& state) {
    mainWindow.intro.frameCount = INTRO_FRAMES;
    mainWindow.currentScreen = state.range(0) != 0 ? SCREEN_HOST_ROOM : PAINTS_NOTHING;
    mainWindow.netRole = ROLE_HOST;
    netHost.listenPort = freePort();
    netHost.start(mainWindow.window);
    netGuest.connection.create();
    if (!netGuest.connection.connectTo("127.0.0.1", netHost.listenPort)) {
        state.SkipWithError("the guest could not connect");
        return false;
    }
    for (int i = 0; i < 1000 && netHost.guestCount == 0; ++i) pumpMessages(5);
    uint8_t map[8];
    if (netHost.guestCount == 0 || !readAll(netGuest.connection.handle, map, 8)) {
        state.SkipWithError("the host never took the guest in");
        return false;
    }
    race.rivalFlyer().setConnected(true);
    return true;
}

void part() {
    netGuest.close();
    for (int i = 0; i < 200 && netHost.guestCount != 0; ++i) pumpMessages(5);
    netHost.closeListener();
    mainWindow.netRole = ROLE_NONE;
    mainWindow.currentScreen = PAINTS_NOTHING;
}

// The guest's MSG_LIFT sent from another thread while the host waits in its loop; timed until the
// host's race shows the new lift state. Arg 1 paints the host's room every frame meanwhile.
void BM_GuestLiftToHostTableWoken(benchmark::State& state) {
    if (!meet(state)) return;
    std::atomic<int> turn{0};  // odd: the sender's turn
    std::atomic<bool> stop{false};
    Clock::time_point sentAt;
    std::thread sender([&] {
        int seen = 0;
        while (!stop.load()) {
            const int now = turn.load();
            if (now == seen || (now & 1) == 0) {
                std::this_thread::yield();
                continue;
            }
            seen = now;
            race.liftHeld = !race.liftHeld;
            sentAt = Clock::now();
            netGuest.send(MSG_LIFT);
            turn.store(now + 1);
        }
    });
    std::vector<double> micros;
    bool expected = race.rivalLiftHeld;
    for (auto _ : state) {
        expected = !expected;
        turn.fetch_add(1);
        for (int i = 0; i < 100000 && race.rivalLiftHeld != expected; ++i) pumpMessages(20);
        while ((turn.load() & 1) != 0) std::this_thread::yield();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sentAt).count());
    }
    stop.store(true);
    sender.join();
    reportPercentiles(state, micros);
    part();
}

void BM_GuestLiftToHostTableInline(benchmark::State& state) {
    if (!meet(state)) return;
    std::vector<double> micros;
    for (auto _ : state) {
        race.liftHeld = !race.liftHeld;
        const auto t0 = Clock::now();
        netGuest.send(MSG_LIFT);
        for (int i = 0; i < 100000 && race.rivalLiftHeld != race.liftHeld; ++i) pumpMessages(1);
        micros.push_back(microsSince(t0));
    }
    reportPercentiles(state, micros);
    part();
}

}  // namespace

BENCHMARK(BM_BareSocketPingPongWoken)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuestLiftToHostTableWoken)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSocketPingPongInline)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuestLiftToHostTableInline)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
