#pragma once
// TCP sockets with window-message notification, as WSAAsyncSelect gives them: a watched socket
// posts `message` with the socket in wParam and (event | error << 16) in lParam. Event and error
// numbers are Winsock's on every backend.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Window.h"

using SocketHandle = intptr_t;
constexpr SocketHandle NO_SOCKET = -1;

constexpr uint16_t NET_FD_READ = 1;
constexpr uint16_t NET_FD_WRITE = 2;
constexpr uint16_t NET_FD_ACCEPT = 8;
constexpr uint16_t NET_FD_CONNECT = 16;
constexpr uint16_t NET_FD_CLOSE = 32;

constexpr int NET_ERROR_WOULD_BLOCK = 10035;  // WSAEWOULDBLOCK
constexpr int NET_ERROR_ADDRESS_IN_USE = 10048;
constexpr int NET_ERROR_NOT_CONNECTED = 10057;
constexpr int NET_ERROR_CONNECTION_RESET = 10054;
constexpr int NET_ERROR_CONNECTION_REFUSED = 10061;
constexpr int NET_ERROR_TIMED_OUT = 10060;

// WSAStartup with version 2.2 and WSACleanup: 0 on success.
int socketLibraryStart();
int socketLibraryStop();

// AF_INET, SOCK_STREAM, IPPROTO_TCP; NO_SOCKET on failure.
SocketHandle socketOpenTcp();
void socketSetNoDelay(SocketHandle socket, bool on);
bool socketNoDelay(SocketHandle socket);
void socketSetSendBufferSize(SocketHandle socket, int bytes);
int socketSendBufferSize(SocketHandle socket);
void socketSetReceiveBufferSize(SocketHandle socket, int bytes);
int socketReceiveBufferSize(SocketHandle socket);
// Keep-alive with the idle time and probe interval in milliseconds (SIO_KEEPALIVE_VALS);
// systems that count in seconds round up to at least one second.
void socketSetKeepAlive(SocketHandle socket, bool on, uint32_t idleMs, uint32_t intervalMs);

// Addresses and ports in host byte order.
bool socketBind(SocketHandle socket, uint32_t address, uint16_t port);
bool socketListen(SocketHandle socket, int backlog);
SocketHandle socketAccept(SocketHandle listener, uint32_t& peerAddress, uint16_t& peerPort);
// Blocking connect that gives up after timeoutMs.
bool socketConnect(SocketHandle socket, uint32_t address, uint16_t port, int timeoutMs);
// Starts a connect on a watched socket and returns at once, as Winsock's non-blocking connect:
// true when connected already; false with NET_ERROR_WOULD_BLOCK while it goes on, its outcome
// then arriving as FD_CONNECT with the error; false with another error when it failed at once.
bool socketConnectStart(SocketHandle socket, uint32_t address, uint16_t port);
// Count sent or -1; never raises a signal.
int socketSend(SocketHandle socket, const void* bytes, int length);
// Count received, 0 when the peer has closed, or -1.
int socketReceive(SocketHandle socket, void* buffer, int size);
// Closes a socket this process holds open; false for one it does not (never opened, or closed
// already), so a number the system may hand out again is never closed twice.
bool socketClose(SocketHandle socket);
// The calling thread's last socket error, in Winsock's numbering.
int socketLastError();
// Makes the socket non-blocking and posts `message` to the window for the events in the mask.
void socketWatch(SocketHandle socket, WindowHandle window, uint32_t message, uint32_t events);

// AF_INET, SOCK_DGRAM, IPPROTO_UDP, allowed to send to broadcast addresses; NO_SOCKET on
// failure. Watched for FD_READ, it posts one notice per waiting datagram, armed again by the
// next receive.
SocketHandle socketOpenUdp();
// One datagram; count sent or -1.
int socketSendTo(SocketHandle socket, const void* bytes, int length, uint32_t address,
                 uint16_t port);
// One datagram into the buffer (cut to its size) with its sender; count or -1.
int socketReceiveFrom(SocketHandle socket, void* buffer, int size, uint32_t& address,
                      uint16_t& port);
// The port the socket is bound to, 0 if none.
uint16_t socketLocalPort(SocketHandle socket);

// This computer's IPv4 interfaces that are up, loopback left out.
struct LocalInterface {
    uint32_t address;
    uint32_t netmask;
};
std::vector<LocalInterface> localInterfaces();
// The interface's broadcast address: its address with the host bits set.
inline uint32_t broadcastAddress(const LocalInterface& i) { return i.address | ~i.netmask; }

std::string localHostName();
// IPv4 addresses of a host name, in host byte order; empty when the lookup fails.
std::vector<uint32_t> hostAddresses(const std::string& name);
// inet_addr's rules: a text that is not a dotted IPv4 address gives 0xFFFFFFFF.
uint32_t parseDottedAddress(const char* text);
std::string dottedAddress(uint32_t address);
// The system's sentence for a socket error code.
std::string socketErrorText(int code);
