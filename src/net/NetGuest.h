#pragma once
#include <array>
#include <cstdint>

#include "net/NetSocket.h"
#include "net/Packet.h"
#include "platform/Window.h"

constexpr const char* SETTINGS_FILE = "./Config.ini";

// The connecting side of a two-player game.
class NetGuest {
public:
    NetGuest();
    ~NetGuest();
    NetGuest(const NetGuest&) = delete;
    NetGuest& operator=(const NetGuest&) = delete;

    void start(WindowHandle window);
    void connectFromSettings();
    void send(uint32_t kind);
    void onNetEvent(WindowHandle window, uintptr_t wParam, intptr_t lParam);
    void receive();
    void close();

    NetSocket connection;
    std::array<uint8_t, SEND_BUFFER_SIZE> sendBuffer{};
    std::array<uint8_t, RECV_BUFFER_SIZE> recvBuffer{};
    int32_t fill = 0;
    int32_t parseOffset = 0;
    MessageHeader header;
};
