#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "net/JoinAddress.h"
#include "net/NetSocket.h"
#include "protocol/Protocol.h"
#include "platform/Paths.h"
#include "platform/Window.h"

// The settings file of a run folder; an installed game reads the user's own (userSettingsFile).
constexpr const char* SETTINGS_FILE = "./Config.ini";
constexpr const char* SETTINGS_SECTION = "Server";
constexpr const char* DEFAULT_HOST_ADDRESS = "127.0.0.1";
constexpr const char* DEFAULT_HOST_PORT = "9999";
// Enough to hold any host that can be joined and to see that a longer one is too long.
constexpr int HOST_ADDRESS_CHARS = static_cast<int>(JOIN_TEXT_CHARS) + 1;
constexpr int HOST_PORT_CHARS = 32;
// FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE
constexpr uint32_t GUEST_EVENTS = NET_FD_READ | NET_FD_WRITE | NET_FD_CONNECT | NET_FD_CLOSE;

// The connect gives up after 5 s, counted in 10-ms frame-timer ticks: the window paints on.
constexpr int32_t CONNECT_TIMEOUT_TICKS = 500;

enum class JoinState { Idle, Connecting, Connected, Failed };

// Both as written: a port that is no port is refused when it is joined, not changed.
struct GuestSettings {
    std::string address;
    std::string port;
};

// The host's address and port from the settings file, with the profile functions' defaults.
GuestSettings readGuestSettings(const char* file);
// The settings' address as the network menu's field shows it: "IP:Port", or IP alone when it
// names its port itself.
std::string settingsJoinText(const char* file);

// The connecting side of a two-player game.
class NetGuest {
public:
    NetGuest() = default;
    ~NetGuest();
    NetGuest(const NetGuest&) = delete;
    NetGuest& operator=(const NetGuest&) = delete;

    void start(WindowHandle window);
    void connectFromSettings();
    void send(uint32_t kind);
    void onNetEvent(WindowHandle window, uintptr_t wParam, intptr_t lParam);
    void receive();
    void close();
    // Every frame-timer tick: a connect that has not been answered in time is given up.
    void tick();

    // Runs the bytes through the framing as if receives had brought them (at most RECV_CHUNK
    // each). For tests.
    void takeReceivedBytes(const uint8_t* bytes, int count);

    NetSocket connection;
    std::array<uint8_t, SEND_BUFFER_SIZE> sendBuffer{};
    ReceiveState fromHost;
    // The user's settings file; tests point this at a file of their own.
    std::string settingsFile = userSettingsFile();
    bool libraryStarted = false;

    // What Join joins: the network menu's field; empty for the settings file's address.
    std::string joinRequest;
    JoinState joinState = JoinState::Idle;
    // "host:port" of the join under way, and what the guest's room says about it.
    std::string joinTarget;
    std::string joinStatus;
    // Why the joined address could not be kept in the settings file; empty when it was.
    std::string saveNotice;
    int32_t connectTicks = 0;
    WindowHandle eventWindow = nullptr;
    // How a host name becomes addresses; tests answer names without asking the network.
    std::vector<uint32_t> (*lookUpName)(const std::string& name) = hostAddresses;

private:
    void beginJoin(const JoinTarget& target);
    void joined();
    void joinFailed(const std::string& why);
    void connectFinished(int error);
    // The host is gone or the stream is broken: the socket is closed, the rival cleared.
    void loseHost();
};
