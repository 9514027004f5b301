#pragma once
#include <set>

#include "platform/Socket.h"

// The sockets this process holds open. Both systems hand a closed socket's number out again,
// so a number that is not here is never closed or written a second time.
class OpenSockets {
public:
    void add(SocketHandle socket) { open.insert(socket); }
    // False for a number that is not held (never opened, or closed already).
    bool remove(SocketHandle socket) { return open.erase(socket) != 0; }
    bool holds(SocketHandle socket) const { return socket != NO_SOCKET && open.count(socket) != 0; }

private:
    std::set<SocketHandle> open;
};
