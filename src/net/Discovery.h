#pragma once
// Finding hosts on the LAN. A guest on the network menu broadcasts a query on the game's port; a
// host in its room answers the sender with its port and its craft. This talk has its own UDP
// socket and its own fixed-length datagram: the TCP protocol between host and guest is not
// touched, and a host that never answers can still be joined by address.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/Socket.h"
#include "platform/Window.h"

constexpr std::array<uint8_t, 4> DISCOVERY_MAGIC{{'T', 'L', 'V', 'R'}};
constexpr uint8_t DISCOVERY_VERSION = 1;
constexpr int DISCOVERY_DATAGRAM_SIZE = 12;
constexpr uint8_t DISCOVERY_QUERY = 1;
constexpr uint8_t DISCOVERY_ANSWER = 2;
constexpr int32_t DISCOVERY_CRAFTS = 3;

// Discovery sockets notify with a message of their own, whatever the network role.
constexpr uint32_t WMSG_NETEVENT_DISCOVERY = 0x0400 + 2;

// Every host heard lately is kept, up to a number no LAN reaches: a flood of forged answers
// costs only the stalest entry each.
constexpr size_t MAX_FOUND_HOSTS = 64;
// Counted in frame-timer ticks of 10 ms: a query every second, a host forgotten after three
// seconds without an answer. The counters wrap; ages are taken as unsigned differences.
constexpr uint32_t TICKS_PER_SECOND = 100;
constexpr uint32_t SEARCH_PERIOD_TICKS = TICKS_PER_SECOND;
constexpr uint32_t FOUND_HOST_TICKS = 3 * TICKS_PER_SECOND;
// A host answers at most this many queries in any second, so it cannot be used to reflect a
// flood of forged queries at a third computer; the others are dropped.
constexpr size_t MAX_ANSWERS_PER_SECOND = 20;

// One datagram: magic, version, kind, port (big-endian), craft, three zero bytes. A query
// carries port and craft 0; an answer a port other than 0 and a craft of 0 to 2.
struct DiscoveryDatagram {
    uint8_t kind = DISCOVERY_QUERY;
    uint16_t port = 0;
    int32_t craft = 0;
};

std::array<uint8_t, DISCOVERY_DATAGRAM_SIZE> encodeDiscovery(const DiscoveryDatagram& datagram);
// False for anything that is not exactly one of ours: another length, magic or version, an
// unknown kind, a field out of its range or a reserved byte that is not zero.
bool decodeDiscovery(const uint8_t* bytes, int length, DiscoveryDatagram& datagram);

struct FoundHost {
    uint32_t address = 0;
    uint16_t port = 0;
    int32_t craft = 0;
    uint32_t lastSeenTick = 0;
};

// Ticks from `then` to `now` on counters that wrap.
constexpr uint32_t ticksSince(uint32_t now, uint32_t then) { return now - then; }

// The guest's search while the network menu shows, and the host's answers while it waits in
// its room. Its socket events come as the other socket events do (WMSG_NETEVENT).
class LanDiscovery {
public:
    LanDiscovery() = default;
    ~LanDiscovery();
    LanDiscovery(const LanDiscovery&) = delete;
    LanDiscovery& operator=(const LanDiscovery&) = delete;

    // Guest: opens the search socket and asks at once; the list starts empty.
    void startSearch(WindowHandle window);
    void stopSearch();
    bool searching() const { return searchSocket != NO_SOCKET; }
    // Host: answers queries on discoveryPort for a host listening on tcpPort.
    void startAnswering(WindowHandle window, uint16_t tcpPort);
    void stopAnswering();
    bool answering() const { return answerSocket != NO_SOCKET; }

    // Every frame-timer tick: the next query when its time has come, stale hosts dropped.
    void tick();
    bool owns(SocketHandle socket) const;
    void onNetEvent(uintptr_t wParam, intptr_t lParam);
    // One datagram from a sender, as a receive brings it. For tests and the fuzz target.
    void takeDatagram(SocketHandle socket, const uint8_t* bytes, int length, uint32_t address,
                      uint16_t port);

    // Newest first: a host heard for the first time goes to the front, and keeps its place
    // while it answers.
    std::vector<FoundHost> found;
    // How many hosts have gone to the front since the program started (wraps), so a list
    // scrolled down can stay where it was.
    uint32_t arrivals = 0;
    // The port queries go to and answers come from; tests choose their own.
    uint16_t discoveryPort = 7777;
    // Where queries go besides this computer: every interface's broadcast address. Tests that
    // run outside a network of their own ask only this computer.
    bool searchInterfaces = true;
    // Whether the host may answer now (in its room with room for a guest); the shell decides.
    bool (*mayAnswer)() = nullptr;
    int32_t craftToAnswer = 0;
    uint32_t ticks = 0;
    uint32_t nextQueryTick = 0;
    // The ticks of the last answers sent, oldest at answerNext once the ring is full.
    std::array<uint32_t, MAX_ANSWERS_PER_SECOND> answerTicks{};
    size_t answersKept = 0;
    size_t answerNext = 0;
    SocketHandle searchSocket = NO_SOCKET;
    SocketHandle answerSocket = NO_SOCKET;
    uint16_t answerPort = 0;

private:
    void sendQueries();
    void receiveFrom(SocketHandle socket);
    void noteAnswer(uint32_t address, const DiscoveryDatagram& answer);
    // Whether one more answer stays within the rate, noting it if so.
    bool takeAnswerTurn();
};
