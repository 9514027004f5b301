#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "protocol/MessageKinds.h"
#include "net/NetSocket.h"
#include "protocol/Protocol.h"
#include "platform/Window.h"

constexpr uint32_t HOST_LISTEN_EVENTS = NET_FD_ACCEPT | NET_FD_CLOSE;  // 40
constexpr uint32_t HOST_GUEST_EVENTS = NET_FD_READ | NET_FD_CLOSE;     // 33
constexpr int32_t LISTEN_BACKLOG = 0;
constexpr uint32_t KEEP_ALIVE_MS = 1000;
constexpr int NOTICE_X = 10;
constexpr Colour NOTICE_TEXT = rgb(0, 0, 0);
constexpr Colour NOTICE_BACKGROUND = rgb(255, 255, 255);

// The listening side of a two-player game: one guest at a time.
class NetHost {
public:
    NetHost() = default;
    NetHost(const NetHost&) = delete;
    NetHost& operator=(const NetHost&) = delete;
    ~NetHost();

    void start(WindowHandle window);
    void acceptGuest(WindowHandle window);
    void send(uint32_t kind);
    void onNetEvent(WindowHandle window, uintptr_t wParam, intptr_t lParam);
    void receive(SocketHandle socket);
    void closeListener();
    bool isListening() const { return listener.isOpen(); }

    // Runs the bytes through the guest's framing as if receives had brought them (at most
    // RECV_CHUNK each). For tests.
    void takeReceivedBytes(const uint8_t* bytes, int count);
    // The index of the occupied guest record holding the socket, or -1.
    int32_t guestIndexOf(SocketHandle socket) const;

    std::array<uint8_t, SEND_BUFFER_SIZE> sendBuffer{};
    // Line of the next connection-ended notice; never reset, so notices go down the window.
    int32_t closeLine = 1;
    int32_t guestCount = 0;
    NetSocket listener;
    std::array<NetSocket, 1> guests;
    ReceiveState fromGuest;
    // The port start listens on; tests choose a free one.
    uint16_t listenPort = HOST_PORT;
    // Where the connection-ended notice is drawn.
    WindowHandle noticeWindow = nullptr;
    bool libraryStarted = false;
    // The last connection-ended notice and where it stands, drawn again by the host's room
    // until the next meeting event clears it.
    std::string closedNotice;
    int closedNoticeY = 0;

private:
    void showClosedNotice(int32_t index);
    // The guest is gone: notice, then the record is freed.
    void loseGuest(int32_t index);
    void refuseGuest();
};
