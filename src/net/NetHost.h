#pragma once
#include <array>
#include <cstdint>

#include "net/NetSocket.h"
#include "net/Packet.h"
#include "platform/Window.h"

// The listening side of a two-player game: one guest at a time.
class NetHost {
public:
    NetHost();
    ~NetHost();
    NetHost(const NetHost&) = delete;
    NetHost& operator=(const NetHost&) = delete;

    void start(WindowHandle window);
    void send(uint32_t kind);
    void onNetEvent(WindowHandle window, uintptr_t wParam, intptr_t lParam);
    void receive(SocketHandle socket);
    void acceptGuest(WindowHandle window);
    void dropGuest(SocketHandle socket);
    void closeListener();

    std::array<uint8_t, SEND_BUFFER_SIZE> sendBuffer{};
    int32_t closeLine = 1;
    int32_t currentGuest = 0;
    int32_t guestCount = 0;
    MessageHeader header;
    NetSocket listener;
    std::array<NetSocket, 1> guests;
};
