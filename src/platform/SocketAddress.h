#pragma once
// Socket addresses as every backend builds and reads them. The backends keep only their system
// calls: they hand their own address structures (sockaddr_in, addrinfo) to these templates,
// whose fields have the same names on every system.
#include <cstdint>
#include <cstring>
#include <vector>

// Network byte order laid out by hand, so no system header is needed for htonl and ntohl.
inline uint32_t networkOrder32(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    uint32_t ordered = 0;
    std::memcpy(&ordered, bytes, sizeof ordered);
    return ordered;
}

inline uint16_t networkOrder16(uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    uint16_t ordered = 0;
    std::memcpy(&ordered, bytes, sizeof ordered);
    return ordered;
}

inline uint32_t hostOrder32(uint32_t ordered) {
    uint8_t bytes[4];
    std::memcpy(bytes, &ordered, sizeof bytes);
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

inline uint16_t hostOrder16(uint16_t ordered) {
    uint8_t bytes[2];
    std::memcpy(bytes, &ordered, sizeof bytes);
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// An IPv4 socket address (family, port and address in network order, the rest zero) from an
// address and port in host order.
template <class Ipv4SocketAddress>
Ipv4SocketAddress ipv4SocketAddress(int family, uint32_t address, uint16_t port) {
    Ipv4SocketAddress socketAddress{};
    socketAddress.sin_family = static_cast<decltype(socketAddress.sin_family)>(family);
    socketAddress.sin_port = networkOrder16(port);
    socketAddress.sin_addr.s_addr = networkOrder32(address);
    return socketAddress;
}

template <class Ipv4SocketAddress>
void readIpv4SocketAddress(const Ipv4SocketAddress& socketAddress, uint32_t& address,
                           uint16_t& port) {
    address = hostOrder32(socketAddress.sin_addr.s_addr);
    port = hostOrder16(socketAddress.sin_port);
}

// The port a socket is bound to, asked of the system through `getName` (getsockname with the
// socket bound in by the backend); 0 when the system cannot say.
template <class Ipv4SocketAddress, class Length, class SocketAddress, class GetName>
uint16_t boundIpv4Port(GetName getName) {
    Ipv4SocketAddress local{};
    Length length = sizeof(local);
    if (getName(reinterpret_cast<SocketAddress*>(&local), &length) != 0) {
        return 0;
    }
    uint32_t address = 0;
    uint16_t port = 0;
    readIpv4SocketAddress(local, address, port);
    return port;
}

// The IPv4 addresses of a name lookup's result list, in its order, each once.
template <class Ipv4SocketAddress, class AddressInfo>
std::vector<uint32_t> ipv4AddressList(const AddressInfo* first, int family) {
    std::vector<uint32_t> addresses;
    for (const AddressInfo* entry = first; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != family || entry->ai_addr == nullptr) {
            continue;
        }
        Ipv4SocketAddress socketAddress{};
        std::memcpy(&socketAddress, entry->ai_addr, sizeof socketAddress);
        uint32_t address = 0;
        uint16_t port = 0;
        readIpv4SocketAddress(socketAddress, address, port);
        bool seen = false;
        for (uint32_t known : addresses) {
            seen = seen || known == address;
        }
        if (!seen) {
            addresses.push_back(address);
        }
    }
    return addresses;
}

// A name's IPv4 addresses through the system's lookup (getaddrinfo and freeaddrinfo, handed in
// by the backend). An empty name is this computer, as gethostbyname takes it. `error` is the
// lookup's own code, 0 when it succeeded.
template <class Ipv4SocketAddress, class AddressInfo, class LookUp, class Release>
std::vector<uint32_t> lookUpIpv4(const char* name, const char* thisComputer, LookUp lookUp,
                                 Release release, int family, int type, int protocol, int& error) {
    AddressInfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = type;
    hints.ai_protocol = protocol;
    AddressInfo* found = nullptr;
    error = lookUp(name[0] == '\0' ? thisComputer : name, nullptr, &hints, &found);
    if (error != 0) {
        return {};
    }
    std::vector<uint32_t> addresses = ipv4AddressList<Ipv4SocketAddress>(found, family);
    release(found);
    return addresses;
}
