#pragma once
// Loopback sockets that speak raw bytes to the game's network sides, and the bits of game state
// the network tests reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "net/NetGuest.h"
#include "net/NetHost.h"
#include "Loopback.h"
#include "platform/Socket.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace nettest {

// The peers' own notifications go to a message nobody handles, only to make them non-blocking.
constexpr uint32_t PEER_MESSAGE = WMSG_USER + 0x50;
constexpr int UNUSED_SCREEN = 5;

using Bytes = std::vector<uint8_t>;

inline void appendShort(Bytes& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

inline void appendInt(Bytes& out, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

// A message as it goes on the wire: code, payload length, payload.
inline Bytes message(int code, const Bytes& payload) {
    Bytes out;
    appendShort(out, code);
    appendShort(out, static_cast<int>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline Bytes intPayload(std::initializer_list<int32_t> values) {
    Bytes out;
    for (int32_t v : values) appendInt(out, v);
    return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Dispatches window messages until the condition holds; false if it never did.
inline bool pumpUntil(const std::function<bool()>& condition, int rounds = 400) {
    for (int i = 0; i < rounds; ++i) {
        if (condition()) return true;
        pumpMessages(5);
    }
    return condition();
}

inline void pumpFor(int rounds) {
    for (int i = 0; i < rounds; ++i) pumpMessages(2);
}

// One end of a connection, driven by the test.
class Peer {
public:
    Peer() = default;
    explicit Peer(SocketHandle h) : handle(h) { makeNonBlocking(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    Peer(Peer&& other) noexcept : handle(other.handle) { other.handle = NO_SOCKET; }
    Peer& operator=(Peer&& other) noexcept {
        if (this != &other) {
            close();
            handle = other.handle;
            closedByOther = other.closedByOther;
            other.handle = NO_SOCKET;
        }
        return *this;
    }
    ~Peer() { close(); }

    // Connects to a listener on loopback; the peer is non-blocking from then on.
    static Peer connectTo(uint16_t port, int receiveBuffer = 0) {
        SocketHandle h = socketOpenTcp();
        if (receiveBuffer > 0) socketSetReceiveBufferSize(h, receiveBuffer);
        if (!socketConnect(h, LOOPBACK, port, 2000)) {
            ADD_FAILURE() << "test peer could not connect to port " << port;
            socketClose(h);
            return Peer();
        }
        return Peer(h);
    }

    void makeNonBlocking() {
        socketWatch(handle, mainWindow.window, PEER_MESSAGE, NET_FD_READ | NET_FD_CLOSE);
    }

    bool open() const { return handle != NO_SOCKET; }

    void sendRaw(const Bytes& bytes) {
        size_t sent = 0;
        for (int tries = 0; sent < bytes.size() && tries < 10000; ++tries) {
            const int n =
                socketSend(handle, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            if (n > 0) {
                sent += static_cast<size_t>(n);
            } else {
                pumpMessages(1);
            }
        }
        ASSERT_EQ(sent, bytes.size()) << "test peer could not send";
    }

    // Reads exactly count bytes, pumping the game's messages meanwhile.
    Bytes readExactly(size_t count, int rounds = 400) {
        Bytes out;
        uint8_t buffer[4096];
        for (int i = 0; i < rounds && out.size() < count; ++i) {
            const int want = static_cast<int>(std::min(sizeof buffer, count - out.size()));
            const int n = socketReceive(handle, buffer, want);
            if (n > 0) {
                out.insert(out.end(), buffer, buffer + n);
                continue;
            }
            if (n == 0) {
                closedByOther = true;
                break;
            }
            pumpMessages(5);
        }
        return out;
    }

    // Whatever arrives while the game's messages are pumped for a while.
    Bytes readAvailable(int rounds = 40) {
        Bytes out;
        uint8_t buffer[4096];
        for (int i = 0; i < rounds; ++i) {
            const int n = socketReceive(handle, buffer, sizeof buffer);
            if (n > 0) {
                out.insert(out.end(), buffer, buffer + n);
            } else if (n == 0) {
                closedByOther = true;
                break;
            } else {
                pumpMessages(5);
            }
        }
        return out;
    }

    // Everything until the other side closes.
    Bytes readUntilClose(int rounds = 4000) {
        Bytes out;
        uint8_t buffer[4096];
        for (int i = 0; i < rounds && !closedByOther; ++i) {
            const int n = socketReceive(handle, buffer, sizeof buffer);
            if (n > 0) {
                out.insert(out.end(), buffer, buffer + n);
            } else if (n == 0 || socketLastError() != NET_ERROR_WOULD_BLOCK) {
                closedByOther = true;
            } else {
                pumpMessages(5);
            }
        }
        return out;
    }

    // True once the other side has closed: everything it sent has been read and then EOF.
    bool waitForClose(int rounds = 400) {
        uint8_t buffer[4096];
        for (int i = 0; i < rounds && !closedByOther; ++i) {
            const int n = socketReceive(handle, buffer, sizeof buffer);
            if (n == 0) {
                closedByOther = true;
            } else if (n < 0) {
                if (socketLastError() != NET_ERROR_WOULD_BLOCK) {
                    closedByOther = true;
                } else {
                    pumpMessages(5);
                }
            }
        }
        return closedByOther;
    }

    void close() {
        if (handle != NO_SOCKET) socketClose(handle);
        handle = NO_SOCKET;
    }

    SocketHandle handle = NO_SOCKET;
    bool closedByOther = false;
};

// A listener the guest can connect to, and the test's end of what it accepted.
class PeerListener {
public:
    explicit PeerListener(int backlog = 4) {
        // A port the system chooses, read back: no other test can be handed it meanwhile.
        handle = socketOpenTcp();
        if (!socketBind(handle, LOOPBACK, 0) || !socketListen(handle, backlog)) {
            ADD_FAILURE() << "test listener could not listen on loopback";
        }
        port = socketLocalPort(handle);
    }
    ~PeerListener() { socketClose(handle); }
    PeerListener(const PeerListener&) = delete;
    PeerListener& operator=(const PeerListener&) = delete;

    // The listener is blocking: only called once a connect has been made.
    Peer accept() {
        uint32_t address = 0;
        uint16_t peerPort = 0;
        return Peer(socketAccept(handle, address, peerPort));
    }

    SocketHandle handle = NO_SOCKET;
    uint16_t port = 0;
};

// Two connected sockets on loopback: `near` for the game's side, `far` for the test.
struct LoopbackPair {
    LoopbackPair() {
        PeerListener listener;
        nearEnd = socketOpenTcp();
        if (!socketConnect(nearEnd, LOOPBACK, listener.port, 2000)) {
            ADD_FAILURE() << "loopback pair did not connect";
        }
        farEnd = listener.accept();
    }
    SocketHandle nearEnd = NO_SOCKET;
    Peer farEnd;
};

// A settings file of the test's own, in a folder of its own.
inline std::string writeSettingsFile(const std::string& content) {
    static std::random_device seed;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("talvrin-net-" + std::to_string(seed()) + "-" + std::to_string(clockSeconds()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "Config.ini";
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
}

// Whether the window shows the connection-ended notice's black text on white at that line.
inline bool noticeShownAt(int y) {
    Surface& surface = acquireWindowSurface(mainWindow.window);
    int white = 0;
    int black = 0;
    for (int py = y; py < y + 14; ++py) {
        for (int px = 10; px < 200; ++px) {
            const Colour c = pixelAt(surface, px, py);
            if (c == rgb(255, 255, 255)) ++white;
            if (c == rgb(0, 0, 0)) ++black;
        }
    }
    releaseWindowSurface(mainWindow.window);
    return white > 20 && black > 20;
}

// Whether the window's rows [top, bottom) are what the notice text drawn on `colour` gives.
inline bool windowRowsShowText(int top, int bottom, const char* text, int y, Colour colour) {
    Surface expected;
    expected.create(1000, 600, colour);
    drawText(expected, 10, y, text, rgb(0, 0, 0), true, rgb(255, 255, 255));
    Surface& surface = acquireWindowSurface(mainWindow.window);
    bool same = true;
    for (int py = top; py < bottom && same; ++py) {
        for (int px = 0; px < 1000 && same; ++px) {
            same = pixelAt(surface, px, py) == pixelAt(expected, px, py);
        }
    }
    releaseWindowSurface(mainWindow.window);
    return same;
}

inline void paintWindow(Colour colour) {
    Surface& surface = acquireWindowSurface(mainWindow.window);
    std::fill(surface.pixels.begin(), surface.pixels.end(), colour);
    releaseWindowSurface(mainWindow.window);
}

// The flags and fields the receive table writes, back to a known state; no screen is painted
// while the tests pump messages, so what a side draws on the window stays there.
inline void resetNetState() {
    Flyer& rival = race.rivalFlyer();
    Flyer& local = race.localFlyer();
    rival.connected = false;
    rival.ready = false;
    rival.announcedCraft = 0;
    rival.outOfRace = false;
    rival.health = 3;
    rival.positionX = 0;
    rival.positionY = 0;
    rival.pendingItemKind = -1;
    rival.itemPending = false;
    local.outOfRace = false;
    race.rivalLiftHeld = false;
    race.rivalBoosting = false;
    race.rivalCrashed = false;
    race.waitingForPeer = true;
    mainWindow.intro.frameCount = INTRO_FRAMES;
    mainWindow.currentScreen = UNUSED_SCREEN;
}

// Frees the host's guest record and listener and the guest's connection between tests.
inline void closeNetSides() {
    for (NetSocket& guest : netHost.guests) {
        if (guest.occupied) {
            guest.occupied = false;
            netHost.guestCount -= 1;
        }
        guest.close();
    }
    netHost.guestCount = 0;
    netHost.fromGuest.clear();
    netHost.closeListener();
    netGuest.close();
    netGuest.fromHost.clear();
    mainWindow.netRole = ROLE_NONE;
    // Notifications already queued for the closed sockets are dropped here, not in the next test.
    pumpFor(5);
}

// The host with a guest record in use on the near end of a loopback pair, or the guest with
// its connection there.
inline void attachHostGuest(SocketHandle nearEnd) {
    NetSocket& guest = netHost.guests[0];
    guest.handle = nearEnd;
    guest.occupied = true;
    netHost.fromGuest.clear();
    netHost.guestCount = 1;
    race.rivalFlyer().setConnected(true);
}

inline void attachGuestConnection(SocketHandle nearEnd) {
    netGuest.connection.handle = nearEnd;
    netGuest.fromHost.clear();
    race.rivalFlyer().setConnected(true);
}

}  // namespace nettest
