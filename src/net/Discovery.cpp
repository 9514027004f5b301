/*
 * Runs both halves of LAN host finding over UDP: one object can hold a searching socket and an
 * answering socket at once. Socket events pass from onNetEvent through receiveFrom to
 * takeDatagram, which acts by socket and kind: a query on the answering socket gets a reply, an
 * answer on the searching socket updates the found list. The tick counter is shared, as it paces
 * queries, ages found hosts and limits answers, so tick must keep being called in either role.
 */
#include "net/Discovery.h"

#include <algorithm>

namespace {

constexpr uint32_t LOOPBACK_ADDRESS = 0x7F000001;

// Resets the caller's handle too, so a second close does nothing and searching() or answering()
// turns false at once.
void closeSocket(SocketHandle& socket) {
    if (socket != NO_SOCKET) {
        socketClose(socket);
        socket = NO_SOCKET;
    }
}

}  // namespace

std::array<uint8_t, DISCOVERY_DATAGRAM_SIZE> encodeDiscovery(const DiscoveryDatagram& datagram) {
    // Zero filled, so bytes 9 to 11 stay 0; decodeDiscovery refuses a datagram where they are not.
    std::array<uint8_t, DISCOVERY_DATAGRAM_SIZE> bytes{};
    std::copy(DISCOVERY_MAGIC.begin(), DISCOVERY_MAGIC.end(), bytes.begin());
    bytes[4] = DISCOVERY_VERSION;
    bytes[5] = datagram.kind;
    // High byte first: port 7777 is 0x1E61 and goes out as 0x1E, 0x61.
    bytes[6] = static_cast<uint8_t>(datagram.port >> 8);
    bytes[7] = static_cast<uint8_t>(datagram.port);
    bytes[8] = static_cast<uint8_t>(datagram.craft);
    return bytes;
}

bool decodeDiscovery(const uint8_t* bytes, int length, DiscoveryDatagram& datagram) {
    // The length is tested before the contents, so all twelve bytes exist by the time they are
    // compared.
    if (bytes == nullptr || length != DISCOVERY_DATAGRAM_SIZE ||
        !std::equal(DISCOVERY_MAGIC.begin(), DISCOVERY_MAGIC.end(), bytes) ||
        bytes[4] != DISCOVERY_VERSION || bytes[9] != 0 || bytes[10] != 0 || bytes[11] != 0) {
        return false;
    }
    // Filled aside, so the caller's datagram keeps its old value when this returns false.
    DiscoveryDatagram read;
    read.kind = bytes[5];
    read.port = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    read.craft = bytes[8];
    const bool valid = read.kind == DISCOVERY_QUERY ? read.port == 0 && read.craft == 0
                       : read.kind == DISCOVERY_ANSWER
                           ? read.port != 0 && read.craft < DISCOVERY_CRAFTS
                           : false;
    if (!valid) {
        return false;
    }
    datagram = read;
    return true;
}

LanDiscovery::~LanDiscovery() {
    stopSearch();
    stopAnswering();
}

void LanDiscovery::startSearch(WindowHandle window) {
    stopSearch();
    found.clear();
    searchSocket = socketOpenUdp();
    if (searchSocket == NO_SOCKET) {
        return;  // no search; joining by address still works
    }
    // Port 0 lets the system pick a free port. Hosts reply to the port a query came from, so the
    // guest needs no fixed one.
    if (!socketBind(searchSocket, 0, 0)) {
        closeSocket(searchSocket);
        return;
    }
    socketWatch(searchSocket, window, WMSG_NETEVENT_DISCOVERY, NET_FD_READ);
    nextQueryTick = ticks;
    sendQueries();
}

void LanDiscovery::stopSearch() {
    closeSocket(searchSocket);
    found.clear();
}

void LanDiscovery::startAnswering(WindowHandle window, uint16_t tcpPort) {
    stopAnswering();
    answerPort = tcpPort;
    answerSocket = socketOpenUdp();
    if (answerSocket == NO_SOCKET) {
        return;
    }
    // Another program answering on this computer keeps the port: this host is then found only
    // by address.
    if (!socketBind(answerSocket, 0, discoveryPort)) {
        closeSocket(answerSocket);
        return;
    }
    socketWatch(answerSocket, window, WMSG_NETEVENT_DISCOVERY, NET_FD_READ);
}

void LanDiscovery::stopAnswering() { closeSocket(answerSocket); }

// A closed socket's member holds NO_SOCKET, so without the first test NO_SOCKET itself would count
// as owned.
bool LanDiscovery::owns(SocketHandle socket) const {
    return socket != NO_SOCKET && (socket == searchSocket || socket == answerSocket);
}

void LanDiscovery::tick() {
    // Counts even when no search runs, because takeAnswerTurn measures its second on the same
    // counter.
    ticks += 1u;
    if (!searching()) {
        return;
    }
    found.erase(std::remove_if(found.begin(), found.end(),
                               [this](const FoundHost& host) {
                                   return ticksSince(ticks, host.lastSeenTick) > FOUND_HOST_TICKS;
                               }),
                found.end());
    // Due once the next query's tick has come, counted on the wrapping counter.
    if (ticksSince(ticks, nextQueryTick) < 0x80000000u) {
        sendQueries();
    }
}

void LanDiscovery::sendQueries() {
    nextQueryTick = ticks + SEARCH_PERIOD_TICKS;
    const auto query = encodeDiscovery(DiscoveryDatagram{});
    std::vector<uint32_t> targets{LOOPBACK_ADDRESS};
    if (searchInterfaces) {
        for (const LocalInterface& local : localInterfaces()) {
            const uint32_t broadcast = broadcastAddress(local);
            // Interfaces on the same network share a broadcast address; asking it twice would use
            // up two of a host's answer turns.
            if (std::find(targets.begin(), targets.end(), broadcast) == targets.end()) {
                targets.push_back(broadcast);
            }
        }
    }
    for (uint32_t target : targets) {
        // A network that takes nothing (no route, no interface) costs only this query.
        socketSendTo(searchSocket, query.data(), static_cast<int>(query.size()), target,
                     discoveryPort);
    }
}

void LanDiscovery::onNetEvent(uintptr_t wParam, intptr_t lParam) {
    const SocketHandle socket = static_cast<SocketHandle>(wParam);
    const uint16_t event = static_cast<uint16_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
    if (event == NET_FD_READ && owns(socket)) {
        receiveFrom(socket);
    }
}

void LanDiscovery::receiveFrom(SocketHandle socket) {
    // One more byte than ours, so a longer datagram is not taken for one of ours.
    std::array<uint8_t, DISCOVERY_DATAGRAM_SIZE + 1> buffer{};
    uint32_t address = 0;
    uint16_t port = 0;
    const int n =
        socketReceiveFrom(socket, buffer.data(), static_cast<int>(buffer.size()), address, port);
    if (n >= 0) {
        takeDatagram(socket, buffer.data(), n, address, port);
    }
}

void LanDiscovery::takeDatagram(SocketHandle socket, const uint8_t* bytes, int length,
                                uint32_t address, uint16_t port) {
    DiscoveryDatagram datagram;
    if (!decodeDiscovery(bytes, length, datagram)) {
        return;
    }
    if (socket == answerSocket && datagram.kind == DISCOVERY_QUERY) {
        // mayAnswer is asked first, so a query turned down by it uses no turn. With no mayAnswer
        // set, the rate is the sole limit.
        if ((mayAnswer != nullptr && !mayAnswer()) || !takeAnswerTurn()) {
            return;
        }
        DiscoveryDatagram answer;
        answer.kind = DISCOVERY_ANSWER;
        answer.port = answerPort;
        // A craft out of range goes out as 0, since the guest's decodeDiscovery would drop the
        // whole answer otherwise.
        answer.craft = craftToAnswer >= 0 && craftToAnswer < DISCOVERY_CRAFTS ? craftToAnswer : 0;
        const auto bytesOut = encodeDiscovery(answer);
        socketSendTo(answerSocket, bytesOut.data(), static_cast<int>(bytesOut.size()), address,
                     port);
    } else if (socket == searchSocket && datagram.kind == DISCOVERY_ANSWER) {
        noteAnswer(address, datagram);
    }
}

// Keeps the ticks of the last 20 answers in a ring. Once it is full, answerNext points at the
// oldest, which the new answer overwrites. After 20 answers at tick 50, the next is refused up to
// tick 149 and allowed at 150.
bool LanDiscovery::takeAnswerTurn() {
    if (answersKept == answerTicks.size()) {
        // The oldest of the last answers allowed: a second must have passed since it.
        if (ticksSince(ticks, answerTicks[answerNext]) < TICKS_PER_SECOND) return false;
    } else {
        ++answersKept;
    }
    answerTicks[answerNext] = ticks;
    answerNext = (answerNext + 1) % answerTicks.size();
    return true;
}

void LanDiscovery::noteAnswer(uint32_t address, const DiscoveryDatagram& answer) {
    for (FoundHost& host : found) {
        // Address and port together identify a host, so two games on one computer stay two
        // entries.
        if (host.address == address && host.port == answer.port) {
            host.craft = answer.craft;
            host.lastSeenTick = ticks;
            return;
        }
    }
    if (found.size() >= MAX_FOUND_HOSTS) {
        // The comparison is reversed, so the minimum is the entry with the greatest age. Ages are
        // compared rather than raw ticks because of the wrap: at tick 5, a host last seen at
        // 0xFFFFFFF0 is 21 ticks old.
        const auto stalest = std::min_element(
            found.begin(), found.end(), [this](const FoundHost& a, const FoundHost& b) {
                return ticksSince(ticks, a.lastSeenTick) > ticksSince(ticks, b.lastSeenTick);
            });
        found.erase(stalest);
    }
    found.insert(found.begin(), FoundHost{address, answer.port, answer.craft, ticks});
    arrivals += 1u;
}
