#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../screens/PixelCompare.h"
#include "LoopbackPeer.h"
#include "TestWindow.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

// Drives the real window procedure of the program's one window, message by message, from a
// known state: intro over, title shown, no role, no rival.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = mainWindow.window;
        ASSERT_NE(window, nullptr);
        mainWindow.intro.frameCount = INTRO_FRAMES;
        mainWindow.currentScreen = SCREEN_TITLE;
        mainWindow.netRole = ROLE_NONE;
        mainWindow.lobbyMusicOn = true;
        mainWindow.rebuildRaceBuffers = false;
        menuScreen.menuPage = MENU_PAGE_TITLE;
        menuScreen.buttonHighlight = {};
        menuScreen.sideHighlight = {};
        menuScreen.mapHighlight = {};
        menuScreen.roomKind = ROOM_SOLO;
        menuScreen.hostStartSent = false;
        menuScreen.ownReady = false;
        menuScreen.readyClicks = 0;
        menuScreen.chosenCraft = 0;
        menuScreen.mapNumber = 2;
        // An empty field joins the settings file's address.
        menuScreen.joinField.reset("");
        race.hostMode = 0;
        race.guestMode = 0;
        race.liftHeld = false;
        race.localFlyer().boosting = false;
        race.rivalFlyer().setConnected(false);
        race.rivalFlyer().setReady(false);
        // The network menu's search asks only this computer, on a port the system chose and
        // this fixture holds, never the game's port or the LAN.
        if (searchSink == NO_SOCKET) {
            searchSink = socketOpenUdp();
            socketBind(searchSink, 0x7F000001, 0);
        }
        lanDiscovery.searchInterfaces = false;
        lanDiscovery.discoveryPort = socketLocalPort(searchSink);
    }

    void TearDown() override {
        lanDiscovery.stopSearch();
        lanDiscovery.stopAnswering();
        race.rivalFlyer().setConnected(false);
        race.rivalFlyer().setReady(false);
        mainWindow.netRole = ROLE_NONE;
        // Nothing a later pump may paint should end the program or start a race.
        mainWindow.currentScreen = SCREEN_TITLE;
        menuScreen.menuPage = MENU_PAGE_TITLE;
    }

    intptr_t send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return mainWindowProc(window, message, wParam, lParam);
    }
    intptr_t click(int x, int y) { return send(WMSG_LBUTTONDOWN, 0, packMousePosition(x, y)); }
    intptr_t move(int x, int y) { return send(WMSG_MOUSEMOVE, 0, packMousePosition(x, y)); }
    intptr_t paint() { return send(WMSG_PAINT); }

    Surface windowPicture() {
        Surface copy = acquireWindowSurface(window);
        releaseWindowSurface(window);
        return copy;
    }

    void fillWindow(Colour colour) {
        Surface& surface = acquireWindowSurface(window);
        std::fill(surface.pixels.begin(), surface.pixels.end(), colour);
        releaseWindowSurface(window);
    }

    // The guest went to its room and joined the host, the field showing the host's address;
    // the connection is closed again.
    void expectJoined(LoopbackPeer& host) {
        EXPECT_EQ(mainWindow.currentScreen, SCREEN_GUEST_ROOM);
        EXPECT_EQ(mainWindow.netRole, ROLE_GUEST);
        EXPECT_EQ(menuScreen.joinField.value(), "127.0.0.1:" + std::to_string(host.port));
        ASSERT_TRUE(host.accept(window));
        EXPECT_TRUE(platformtest::pumpUntil([] { return race.rivalFlyer().isConnected(); }));
        netGuest.close();
    }

    WindowHandle window = nullptr;
    static inline SocketHandle searchSink = NO_SOCKET;
};

inline Surface runPicture(const char* name) {
    return loadPicture((std::string("./image/") + name).c_str());
}

// The local flyer carries no craft number of its own; its pictures tell which craft it flies.
inline bool localFlyerFlies(int craft) {
    const std::string name = "g_4121_img3_frame_0" + std::to_string(craft) + "0.bmp";
    const Surface expected = runPicture(name.c_str());
    const Surface& flown = race.localFlyer().normalPictures[0];
    return !expected.empty() && flown.width == expected.width && flown.pixels == expected.pixels;
}
