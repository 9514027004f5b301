#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "PixelCompare.h"
#include "TempWorkDir.h"
#include "net/NetPeer.h"
#include "protocol/Protocol.h"
#include "screens/MenuLayout.h"
#include "screens/MenuScreen.h"
#include "platform/Text.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace {

Surface picture(const std::string& name) { return loadPicture(("./image/" + name).c_str()); }

Surface craftPicture(int craft, int frame) {
    return picture("g_4121_img3_frame_0" + std::to_string(craft) + std::to_string(frame) + ".bmp");
}

class MenuDraw : public ::testing::Test {
protected:
    void SetUp() override {
        menu.load();
        shown.create(1000, 600, rgb(9, 9, 9));
        room = picture("SELECT.bmp");
        ASSERT_EQ(room.width, 1000);
    }

    // Where the room shows its own craft: keyed over the room background.
    std::string ownCraftMismatch(int craft, int frame) const {
        const Surface craftShown = craftPicture(craft, frame);
        return keyedMismatch(shown, 145, 147, craftShown, 0, 0, craftShown.width, craftShown.height,
                             FLYER_KEY, room);
    }

    MenuScreen menu;
    Surface shown;
    Surface room;
};

TEST_F(MenuDraw, TitleShowsBackgroundAnimationAndHighlight) {
    const Surface background = picture("menu.bmp");
    const Surface highlights = picture("menu2.bmp");
    menu.onMouse(800, 480, false, nullptr);  // over Exit
    menu.drawTitle(shown);
    EXPECT_EQ(regionMismatch(shown, 181, 90, picture("w1.bmp"), 0, 0, 638, 300), "");
    EXPECT_EQ(regionMismatch(shown, 750, 425, highlights, 750, 0, 160, 116), "");
    EXPECT_EQ(regionMismatch(shown, 0, 390, background, 0, 390, 750, 210), "");
    EXPECT_EQ(regionMismatch(shown, 0, 0, background, 0, 0, 181, 390), "");
}

TEST_F(MenuDraw, NetMenuHighlightComesFromTheHighlightsOwnY) {
    const Surface highlights = picture("멀티대기실2.bmp");
    menu.menuPage = MENU_PAGE_NET;
    menu.onMouse(840, 325, false, nullptr);  // over Join
    menu.drawNetMenu(shown);
    EXPECT_EQ(regionMismatch(shown, 622, 280, highlights, 0, 280, 310, 100), "");
    // The picture shows all around the address panel (452-616, 238-526).
    const Surface background = picture("멀티대기실1.bmp");
    EXPECT_EQ(regionMismatch(shown, 0, 0, background, 0, 0, 452, 600), "");
    EXPECT_EQ(regionMismatch(shown, 452, 0, background, 452, 0, 170, 238), "");
    EXPECT_EQ(regionMismatch(shown, 452, 526, background, 452, 526, 170, 74), "");
    EXPECT_EQ(regionMismatch(shown, 616, 238, background, 616, 238, 6, 288), "");
    EXPECT_EQ(menu.paintCount, 0) << "the network menu advances nothing";
}

// More hosts than the list shows: four at a time, moved by the wheel and the arrows beside the
// list's title, and a click joins the host its row shows.
TEST_F(MenuDraw, HostsFoundShowFourAtATimeAndScroll) {
    const std::vector<FoundHost> savedFound = lanDiscovery.found;
    std::vector<FoundHost> seven;
    for (uint32_t i = 0; i < 7; ++i) {
        seven.push_back(FoundHost{0x0A000001u + i, static_cast<uint16_t>(7000 + i),
                                  static_cast<int32_t>(i % 3), lanDiscovery.ticks});
    }
    lanDiscovery.found = seven;
    menu.menuPage = MENU_PAGE_NET;
    menu.openNetMenu("");
    EXPECT_EQ(menu.firstFoundShown(), 0u);
    menu.onNetMenuWheel(-2 * WHEEL_NOTCH);  // towards the player: down the list
    EXPECT_EQ(menu.firstFoundShown(), 2u);
    menu.drawNetMenu(shown);
    // An arrow that can scroll draws its triangle in the light ink over its button, one that
    // cannot in the dim one.
    const auto inkIn = [](const Surface& at, int left, Colour ink) {
        int count = 0;
        for (int y = 305; y < 323; ++y) {
            for (int x = left + 1; x < left + 19; ++x)
                count += at.pixels[static_cast<size_t>(y * at.width + x)] == ink;
        }
        return count;
    };
    EXPECT_GT(inkIn(shown, 567, menu::TEXT_LIGHT), 10) << "up arrow";
    EXPECT_GT(inkIn(shown, 589, menu::TEXT_LIGHT), 10) << "down arrow";

    // The same four hosts alone in the list draw the same rows, without the arrows.
    MenuScreen alone;
    alone.load();
    alone.menuPage = MENU_PAGE_NET;
    lanDiscovery.found.assign(seven.begin() + 2, seven.begin() + 6);
    alone.openNetMenu("");
    Surface four;
    four.create(1000, 600, rgb(9, 9, 9));
    alone.drawNetMenu(four);
    EXPECT_EQ(regionMismatch(shown, 459, 330, four, 459, 330, 150, 196), "");
    EXPECT_NE(regionMismatch(shown, 567, 304, four, 567, 304, 42, 20), "") << "no arrows";
    lanDiscovery.found = seven;

    menu.onNetMenuWheel(-10 * WHEEL_NOTCH);
    EXPECT_EQ(menu.firstFoundShown(), 3u) << "the last four at most";
    menu.onNetMenuWheel(10 * WHEEL_NOTCH);
    EXPECT_EQ(menu.firstFoundShown(), 0u);
    menu.drawNetMenu(shown);
    EXPECT_EQ(inkIn(shown, 567, menu::TEXT_LIGHT), 0) << "nothing above the first";
    EXPECT_GT(inkIn(shown, 567, menu::PANEL_EDGE), 10) << "the up arrow dim";
    EXPECT_GT(inkIn(shown, 589, menu::TEXT_LIGHT), 10);
    EXPECT_EQ(menu.onMouse(599, 314, true, nullptr), SCREEN_NET_MENU);  // down arrow
    EXPECT_EQ(menu.onMouse(599, 314, true, nullptr), SCREEN_NET_MENU);
    EXPECT_EQ(menu.firstFoundShown(), 2u);
    EXPECT_EQ(menu.onMouse(577, 314, true, nullptr), SCREEN_NET_MENU);  // up arrow
    EXPECT_EQ(menu.firstFoundShown(), 1u);

    // A host heard for the first time goes to the front; the rows shown stay the same.
    lanDiscovery.found.insert(lanDiscovery.found.begin(), FoundHost{0x0A0000FFu, 7100, 0, 0});
    lanDiscovery.arrivals += 1;
    EXPECT_EQ(menu.firstFoundShown(), 2u);
    // The second row shows the third of the first seven.
    EXPECT_EQ(menu.onMouse(534, 403, true, nullptr), SCREEN_GUEST_ROOM);
    EXPECT_EQ(menu.joinField.value(), "10.0.0.3:7002");
    EXPECT_EQ(menu.menuPage, MENU_PAGE_ROOM);
    lanDiscovery.found = savedFound;
}

// A long name shows its end in the field, where the typing goes on: as much of the end as
// fits, and nothing of it beyond the field.
TEST_F(MenuDraw, ALongNameInTheFieldShowsItsEnd) {
    const std::string text = std::string(200, 'w') + ".example:7777";
    menu.menuPage = MENU_PAGE_NET;
    menu.openNetMenu(text);
    menu.drawNetMenu(shown);
    const size_t from = menu.fieldTailFrom;
    ASSERT_GT(from, 0u);
    constexpr int ROOM = 609 - 6 - 465;
    EXPECT_LE(textWidth((text.substr(from) + "_").c_str()), ROOM);
    EXPECT_GT(textWidth((text.substr(from - 1) + "_").c_str()), ROOM) << "not the most of it";

    // The same as a field holding only that end.
    MenuScreen end;
    end.load();
    end.menuPage = MENU_PAGE_NET;
    end.openNetMenu(text.substr(from));
    Surface endShown;
    endShown.create(1000, 600, rgb(9, 9, 9));
    end.drawNetMenu(endShown);
    EXPECT_EQ(end.fieldTailFrom, 0u);
    EXPECT_EQ(regionMismatch(shown, 452, 238, endShown, 452, 238, 164, 60), "");
}

TEST_F(MenuDraw, RoomHighlightsAreDrawnFromTheirRectangles) {
    menu.menuPage = MENU_PAGE_ROOM;
    const Surface craftHighlights = picture("mouseup.bmp");
    const Surface sideHighlights = picture("mouseclik.bmp");
    const Surface mapHighlights = picture("SELECT2.bmp");

    menu.onMouse(640, 230, false, nullptr);  // middle craft button
    menu.onMouse(816, 498, false, nullptr);  // Back
    menu.onMouse(296, 411, false, nullptr);  // right map button
    menu.drawRoom(shown);
    EXPECT_EQ(keyedMismatch(shown, 565, 181, craftHighlights, 0, 116, 140, 90, FLYER_KEY, room),
              "");
    EXPECT_EQ(regionMismatch(shown, 758, 471, sideHighlights, 10, 80, 130, 60), "");
    EXPECT_EQ(regionMismatch(shown, 242, 359, mapHighlights, 109, 0, 110, 100), "");

    menu.onMouse(816, 423, false, nullptr);  // Start
    menu.onMouse(184, 411, false, nullptr);  // left map button
    menu.drawRoom(shown);
    EXPECT_EQ(regionMismatch(shown, 758, 401, sideHighlights, 10, 10, 130, 60), "");
    EXPECT_EQ(regionMismatch(shown, 133, 359, mapHighlights, 0, 0, 110, 100), "");
}

TEST_F(MenuDraw, AMissClearsEveryRoomHighlight) {
    menu.menuPage = MENU_PAGE_ROOM;
    menu.onMouse(640, 230, false, nullptr);
    menu.onMouse(816, 498, false, nullptr);
    menu.onMouse(296, 411, false, nullptr);
    menu.onMouse(20, 20, false, nullptr);
    menu.drawRoom(shown);
    // Only the own craft and the map preview lie on the background.
    EXPECT_EQ(regionMismatch(shown, 400, 0, room, 400, 0, 600, 430), "");
    EXPECT_EQ(regionMismatch(shown, 0, 300, room, 0, 300, 599, 300), "");
}

TEST_F(MenuDraw, MapPreviewFollowsTheChosenMap) {
    const Surface previews = picture("SELECT3.bmp");
    ASSERT_EQ(previews.width, 158);
    struct Case {
        int32_t map;
        int previewX;  // -1: no preview, the room background shows
    };
    const Case cases[] = {{2, 0}, {3, 79}, {1, -1}, {4, -1}, {INT_MAX, -1}, {INT_MIN, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        menu.setChosenMap(c.map);
        EXPECT_EQ(menu.chosenMap(), c.map);
        menu.drawRoom(shown);
        if (c.previewX >= 0) {
            EXPECT_EQ(regionMismatch(shown, 599, 430, previews, c.previewX, 0, 79, 70), "");
        } else {
            EXPECT_EQ(regionMismatch(shown, 599, 430, room, 599, 430, 79, 70), "");
        }
    }
}

TEST_F(MenuDraw, ChosenCraftAnimatesInTheRoom) {
    menu.menuPage = MENU_PAGE_ROOM;
    menu.onMouse(640, 230, true, nullptr);  // middle button: craft 2
    ASSERT_EQ(menu.chosenCraft, 2);
    // Paint n shows frame animFrame mod 4 and then steps animFrame when n mod 5 is 0.
    const int framesShown[] = {0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0};
    for (int paint = 0; paint < 17; ++paint) {
        menu.drawRoom(shown);
        EXPECT_EQ(ownCraftMismatch(2, framesShown[paint]), "") << "paint " << paint;
    }
}

// One counter pair drives the title (a step every 7 paints) and the rooms (every 5).
TEST_F(MenuDraw, TitleAndRoomShareTheAnimationCounters) {
    enum Screen { Title, Room };
    struct Step {
        Screen screen;
        int count;
        int32_t paintCountAfter;
        int32_t animFrameAfter;
    };
    const Step steps[] = {
        {Title, 1, 1, 1},   // n 0 steps
        {Title, 7, 8, 2},   // n 7 steps
        {Room, 3, 11, 3},   // n 10 steps
        {Title, 4, 15, 4},  // n 14 steps
        {Room, 1, 16, 5},   // n 15 steps
        {Title, 6, 22, 6},  // n 21 steps
    };
    const Surface titleFrames[] = {picture("w1.bmp"), picture("w2.bmp"), picture("w3.bmp")};
    for (const Step& step : steps) {
        for (int i = 0; i < step.count; ++i) {
            const int32_t frame = menu.animFrame;
            if (step.screen == Title) {
                menu.drawTitle(shown);
                EXPECT_EQ(regionMismatch(shown, 181, 90, titleFrames[frame % 3], 0, 0, 638, 300),
                          "")
                    << "title with animFrame " << frame;
            } else {
                menu.drawRoom(shown);
                EXPECT_EQ(ownCraftMismatch(0, frame % 4), "") << "room with animFrame " << frame;
            }
        }
        EXPECT_EQ(menu.paintCount, step.paintCountAfter);
        EXPECT_EQ(menu.animFrame, step.animFrameAfter);
    }
}

TEST_F(MenuDraw, CountersNearTheirLimitStayDrawable) {
    menu.animFrame = INT_MAX;
    menu.drawRoom(shown);  // paint 0 steps animFrame past its limit
    EXPECT_EQ(ownCraftMismatch(0, 3), "");
    menu.drawRoom(shown);
    EXPECT_EQ(ownCraftMismatch(0, 0), "");
    menu.drawTitle(shown);
    EXPECT_EQ(regionMismatch(shown, 181, 90, picture("w2.bmp"), 0, 0, 638, 300), "");

    menu.paintCount = INT_MAX;
    menu.drawRoom(shown);
    menu.drawRoom(shown);
    EXPECT_EQ(menu.paintCount, INT_MIN + 1);
}

// The back buffer is kept between paints: a paint must not show what an earlier one drew.
// A frame drawn from the same pictures, places and texts as the frame the paint surface holds is
// not composed at all, and says that nothing changed; any difference draws it again.
TEST_F(MenuDraw, AFrameLikeTheOneShownIsNotDrawnAgain) {
    menu.drawTitle(shown);
    menu.drawTitle(shown);  // the animation stepped after the first frame
    const Colour* pixels = shown.pixels.data();
    const Surface before = shown;
    menu.drawTitle(shown);
    EXPECT_EQ(shown.pixels.data(), pixels) << "a frame like the one shown was composed";
    EXPECT_EQ(regionMismatch(shown, 0, 0, before, 0, 0, 1000, 600), "");
    std::vector<PixelRect> damage{PixelRect{1, 1, 1, 1}};
    ASSERT_TRUE(menu.frameDamage(damage));
    EXPECT_TRUE(damage.empty());

    // Only the places that changed are drawn again, and the damage names every pixel changed.
    menu.onMouse(800, 480, false, nullptr);  // over Exit
    const int32_t frameUsed = menu.animFrame;
    menu.drawTitle(shown);
    ASSERT_TRUE(menu.frameDamage(damage));
    EXPECT_FALSE(damage.empty());
    int changed = 0, unnamed = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 1000; ++x) {
            const size_t at = static_cast<size_t>(y) * 1000 + x;
            if (shown.pixels[at] == before.pixels[at]) continue;
            ++changed;
            bool named = false;
            for (const PixelRect& r : damage) {
                named = named || (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
            }
            unnamed += named ? 0 : 1;
        }
    }
    EXPECT_GT(changed, 100) << "the lit Exit";
    EXPECT_EQ(unnamed, 0);
    MenuScreen fresh;
    fresh.load();
    fresh.animFrame = frameUsed;
    fresh.onMouse(800, 480, false, nullptr);
    Surface whole;
    whole.create(1000, 600);
    fresh.drawTitle(whole);
    EXPECT_EQ(regionMismatch(shown, 0, 0, whole, 0, 0, 1000, 600), "") << "as a whole frame";

    // Unseen frames count on and leave the paint surface alone.
    const Colour* lit = shown.pixels.data();
    const int32_t count = menu.paintCount;
    menu.unseen = true;
    for (int i = 0; i < 10; ++i) menu.drawTitle(shown);
    menu.unseen = false;
    EXPECT_EQ(shown.pixels.data(), lit);
    EXPECT_EQ(menu.paintCount, count + 10);
}

TEST_F(MenuDraw, KeptBufferShowsNothingOfAnEarlierPaint) {
    menu.drawTitle(shown);
    menu.titleBackground.release();
    for (Surface& frame : menu.titleAnimation) {
        frame.release();
    }
    menu.drawTitle(shown);
    EXPECT_TRUE(allPixels(shown, 0));
}

TEST(MenuWithoutPictures, DrawsBlackAndStillAnswersTheMouse) {
    MenuScreen menu;
    {
        TempWorkDir empty;
        menu.load();
    }
    Surface shown;
    shown.create(1000, 600, rgb(50, 60, 70));
    menu.drawTitle(shown);
    EXPECT_TRUE(allPixels(shown, 0));
    EXPECT_EQ(menu.onMouse(200, 476, true, nullptr), 6);
    menu.onMouse(640, 346, true, nullptr);
    menu.drawRoom(shown);
    menu.drawNetRoom(shown);
    EXPECT_TRUE(allPixels(shown, 0));
    EXPECT_EQ(menu.chosenCraft, 1);
}

class NetRoomDraw : public MenuDraw {
protected:
    void SetUp() override {
        MenuDraw::SetUp();
        menu.menuPage = MENU_PAGE_ROOM;
        Flyer& rival = race.rivalFlyer();
        saved = {rival.isConnected(), rival.isReady(), rival.announcedCraft, rival.craftKnown};
        mark = picture("RoodReady.bmp");
        ASSERT_EQ(mark.width, 59);
    }
    void TearDown() override {
        Flyer& rival = race.rivalFlyer();
        rival.setConnected(saved.connected);
        rival.setReady(saved.ready);
        rival.announcedCraft = saved.craft;
        rival.craftKnown = saved.craftKnown;
    }

    // A rival whose craft message has come, unless craftKnown says otherwise.
    void setRival(bool connected, bool ready, int32_t craft, bool craftKnown = true) {
        Flyer& rival = race.rivalFlyer();
        rival.setConnected(connected);
        rival.setReady(ready);
        rival.announcedCraft = craft;
        rival.craftKnown = craftKnown;
    }

    std::string rivalCraftMismatch(int craft, int frame) const {
        const Surface craftShown = craftPicture(craft, frame);
        return keyedMismatch(shown, 270, 147, craftShown, 0, 0, craftShown.width, craftShown.height,
                             FLYER_KEY, room);
    }

    struct {
        bool connected;
        bool ready;
        int32_t craft;
        bool craftKnown;
    } saved{};
    Surface mark;
};

TEST_F(NetRoomDraw, ConnectedRivalShowsItsCraftAndReadyMark) {
    setRival(true, true, 1);
    menu.drawNetRoom(shown);
    EXPECT_EQ(rivalCraftMismatch(1, 0), "");
    EXPECT_EQ(regionMismatch(shown, 280, 83, mark, 0, 0, 59, 20), "");
    EXPECT_EQ(regionMismatch(shown, 155, 83, room, 155, 83, 59, 20), "") << "no own mark";
    EXPECT_EQ(ownCraftMismatch(0, 0), "");
    // The rival's craft animates with the same counter as the own one.
    for (int i = 0; i < 5; ++i) {
        menu.drawNetRoom(shown);
    }
    EXPECT_EQ(rivalCraftMismatch(1, 1), "");
}

TEST_F(NetRoomDraw, RivalNotReadyOrNotThere) {
    setRival(true, false, 2);
    menu.drawNetRoom(shown);
    EXPECT_EQ(rivalCraftMismatch(2, 0), "");
    EXPECT_EQ(regionMismatch(shown, 280, 83, room, 280, 83, 59, 20), "");

    // A ready flag without a connection draws neither craft nor mark.
    setRival(false, true, 2);
    menu.drawNetRoom(shown);
    EXPECT_EQ(regionMismatch(shown, 270, 83, room, 270, 83, 120, 160), "");
}

// Until the peer's first craft message the rival is a shadow of one colour in the first craft's
// shape, whatever craft number an earlier peer left behind; the message brings the craft.
TEST_F(NetRoomDraw, RivalWithoutACraftYetIsAWaitingSilhouette) {
    for (int frame = 0; frame < 2; ++frame) {
        setRival(true, false, 2, false);
        menu.animFrame = frame;
        menu.paintCount = 0;
        menu.drawNetRoom(shown);
        const Surface shape = craftPicture(0, frame);
        ASSERT_FALSE(shape.empty());
        std::vector<Colour> shadow;
        for (int y = 0; y < shape.height; ++y) {
            for (int x = 0; x < shape.width; ++x) {
                const Colour at = pixelAt(shown, 270 + x, 147 + y);
                if (pixelAt(shape, x, y) == FLYER_KEY) {
                    ASSERT_EQ(at, pixelAt(room, 270 + x, 147 + y)) << "room through the key";
                } else if (std::find(shadow.begin(), shadow.end(), at) == shadow.end()) {
                    shadow.push_back(at);
                }
            }
        }
        EXPECT_EQ(shadow.size(), 1u) << "one shadow colour, frame " << frame;
        EXPECT_NE(rivalCraftMismatch(2, frame), "");
        EXPECT_NE(rivalCraftMismatch(0, frame), "");
    }
    menu.animFrame = 0;
    menu.paintCount = 0;
    race.rivalFlyer().craftKnown = true;
    menu.drawNetRoom(shown);
    EXPECT_EQ(rivalCraftMismatch(2, 0), "");
}

TEST_F(NetRoomDraw, OwnReadyMarkOnTheLeft) {
    menu.ownReady = true;
    menu.drawNetRoom(shown);
    EXPECT_EQ(regionMismatch(shown, 155, 83, mark, 0, 0, 59, 20), "");
    // The solo form never draws it.
    menu.drawRoom(shown);
    EXPECT_EQ(regionMismatch(shown, 155, 83, room, 155, 83, 59, 20), "");
}

// A craft message with a number that is no craft is refused on receive: the room keeps the craft
// it showed (here the one of an earlier message), and the next good message shows its craft.
TEST_F(NetRoomDraw, CraftFromThePeerOutsideTheRangeIsRefused) {
    auto receiveCraft = [](int32_t craft) {
        uint8_t message[16];
        SendValues values;
        values.craft = craft;
        const int32_t size =
            encodeMessage(message, sizeof message, NetSide::Guest, MSG_CRAFT, values);
        actOnWholeMessage(NetSide::Host, message, size, gameReceiveTargets());
    };
    setRival(true, false, 0, false);
    receiveCraft(1);
    for (int32_t craft : {-1, 3, 4, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(craft);
        receiveCraft(craft);
        EXPECT_EQ(race.rivalFlyer().announcedCraft, 1);
        menu.animFrame = 0;
        menu.paintCount = 0;
        menu.drawNetRoom(shown);
        EXPECT_EQ(rivalCraftMismatch(1, 0), "");
    }
    receiveCraft(2);
    menu.animFrame = 0;
    menu.paintCount = 0;
    menu.drawNetRoom(shown);
    EXPECT_EQ(rivalCraftMismatch(2, 0), "");
}

}  // namespace

// A long host name and long news stay inside the meeting panel, cut into lines that fit it.
TEST_F(NetRoomDraw, LongNamesStayInsideTheMeetingPanel) {
    const JoinState savedJoin = netGuest.joinState;
    const std::string savedTarget = netGuest.joinTarget;
    const std::string savedNotice = netGuest.saveNotice;
    menu.roomKind = ROOM_GUEST;
    menu.ownReady = true;
    setRival(true, false, 1);
    auto drawWith = [&](const std::string& target, Surface& into) {
        netGuest.joinState = JoinState::Connected;
        netGuest.joinTarget = target;
        netGuest.saveNotice = "Config.ini is read-only: the address is not kept";
        into.create(1000, 600, rgb(9, 9, 9));
        MenuScreen fresh = menu;
        fresh.backBuffer.release();
        fresh.drawNetRoom(into);
    };
    Surface longName, shortName;
    drawWith(std::string(249, 'W') + ":7777", longName);
    drawWith("10.0.0.9:7777", shortName);
    // Everything but the panel is the same picture.
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 1000; ++x) {
            if (x >= 392 && x < 572 && y >= 66 && y < 398) continue;
            ASSERT_EQ(pixelAt(longName, x, y), pixelAt(shortName, x, y)) << x << "," << y;
        }
    }
    EXPECT_NE(regionMismatch(longName, 392, 66, shortName, 392, 66, 180, 332), "");
    netGuest.joinState = savedJoin;
    netGuest.joinTarget = savedTarget;
    netGuest.saveNotice = savedNotice;
}

// A frame restores only what the frame its buffer holds drew over the background; it must come
// out as a frame drawn on the whole background. The menu is drawn frame after frame into one
// surface, as the window does, through hovers, typing, hosts found and room events, and each
// frame is compared with one drawn by a copy of the menu that starts from nothing.
TEST_F(NetRoomDraw, FramesRestoringWhatWasDrawnMatchWholeFrames) {
    using Draw = void (MenuScreen::*)(Surface&);
    const std::vector<FoundHost> savedFound = lanDiscovery.found;
    const JoinState savedJoin = netGuest.joinState;
    int frames = 0;
    int framesWithDamage = 0;
    auto frame = [&](Draw draw, const std::string& what) {
        MenuScreen whole = menu;
        whole.backBuffer.release();
        Surface expected;
        expected.create(1000, 600, rgb(1, 2, 3));
        (whole.*draw)(expected);
        const Surface before = shown;
        (menu.*draw)(shown);
        ++frames;
        ASSERT_EQ(regionMismatch(shown, 0, 0, expected, 0, 0, 1000, 600), "")
            << what << ", frame " << frames;
        // What the frame says it changed must hold everything that did.
        std::vector<PixelRect> damage;
        if (!menu.frameDamage(damage)) return;
        ++framesWithDamage;
        // Each place once: a place named twice is converted and sent twice.
        for (size_t i = 0; i < damage.size(); ++i) {
            for (size_t j = i + 1; j < damage.size(); ++j) {
                const PixelRect &a = damage[i], &b = damage[j];
                ASSERT_FALSE(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h)
                    << what << ", frame " << frames << ": (" << a.x << ", " << a.y << ", " << a.w
                    << ", " << a.h << ") named twice";
            }
        }
        std::vector<bool> inside(shown.pixels.size(), false);
        for (const PixelRect& r : damage) {
            for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, 600); ++y) {
                for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, 1000); ++x) {
                    inside[static_cast<size_t>(y) * 1000 + x] = true;
                }
            }
        }
        for (size_t i = 0; i < shown.pixels.size(); ++i) {
            ASSERT_TRUE(inside[i] || shown.pixels[i] == before.pixels[i])
                << what << ", frame " << frames << ": (" << i % 1000 << ", " << i / 1000
                << ") changed outside the damage";
        }
    };
    auto hoverEverywhere = [&](Draw draw, const std::string& what) {
        for (int y = 20; y < 600; y += 90) {
            for (int x = 30; x < 1000; x += 140) {
                menu.onMouse(x, y, false, nullptr);
                frame(draw, what + " hover " + std::to_string(x) + "," + std::to_string(y));
            }
        }
    };

    menu.menuPage = MENU_PAGE_TITLE;
    hoverEverywhere(&MenuScreen::drawTitle, "title");

    menu.menuPage = MENU_PAGE_NET;
    menu.openNetMenu("10.0.0.7");
    hoverEverywhere(&MenuScreen::drawNetMenu, "net menu");
    for (char c : std::string("192.168.1.23:7")) {
        menu.onNetMenuKey(WMSG_CHAR, static_cast<uintptr_t>(c));
        frame(&MenuScreen::drawNetMenu, std::string("typed ") + c);
    }
    for (int i = 0; i < 45; ++i) frame(&MenuScreen::drawNetMenu, "caret");
    lanDiscovery.found = {FoundHost{0x0A000002u, 7777, 1, 0}, FoundHost{0xC0A80105u, 7000, 2, 0}};
    frame(&MenuScreen::drawNetMenu, "two hosts found");
    lanDiscovery.found.resize(1);
    frame(&MenuScreen::drawNetMenu, "one host left");
    lanDiscovery.found.clear();
    frame(&MenuScreen::drawNetMenu, "searching again");
    for (char c : std::string("-kitchen-computer-upstairs.home.arpa")) {
        menu.onNetMenuKey(WMSG_CHAR, static_cast<uintptr_t>(c));
        frame(&MenuScreen::drawNetMenu, std::string("long name, typed ") + c);
    }
    for (uint32_t i = 0; i < 7; ++i) {
        lanDiscovery.found.insert(lanDiscovery.found.begin(),
                                  FoundHost{0x0A000001u + i, 7777, static_cast<int32_t>(i % 3), 0});
        lanDiscovery.arrivals += 1;
        frame(&MenuScreen::drawNetMenu, "hosts coming");
    }
    for (int32_t turn : {-1, -1, -1, -1, 1, 2}) {
        menu.onNetMenuWheel(turn * WHEEL_NOTCH);
        frame(&MenuScreen::drawNetMenu, "scrolled");
    }
    lanDiscovery.found.clear();
    frame(&MenuScreen::drawNetMenu, "all gone");

    menu.menuPage = MENU_PAGE_ROOM;
    menu.roomKind = ROOM_SOLO;
    hoverEverywhere(&MenuScreen::drawRoom, "solo room");
    menu.onMouse(640, 346, true, nullptr);  // another craft
    for (int i = 0; i < 12; ++i) frame(&MenuScreen::drawRoom, "craft flies");

    menu.roomKind = ROOM_HOST;
    menu.openMeeting({"10.0.0.2, port 7777", "192.168.1.5, port 7777"});
    struct RoomEvent {
        const char* what;
        bool connected, ready, craftKnown, ownReady;
        const char* note;
        const char* closed;
    };
    const RoomEvent hostEvents[] = {
        {"waiting", false, false, false, false, "", ""},
        {"guest joined, no craft yet", true, false, false, false, "", ""},
        {"guest's craft", true, false, true, false, "The guest joined", ""},
        {"guest ready", true, true, true, true, "", ""},
        {"guest gone", false, false, true, false, "The guest left", "2° guest gone"},
        {"notice cleared", false, false, true, false, "", ""},
    };
    for (const RoomEvent& e : hostEvents) {
        setRival(e.connected, e.ready, 2, e.craftKnown);
        menu.ownReady = e.ownReady;
        menu.meetingNote = e.note;
        netHost.closedNotice = e.closed;
        netHost.closedNoticeY = 40;
        for (int i = 0; i < 6; ++i) frame(&MenuScreen::drawNetRoom, std::string("host: ") + e.what);
    }
    netHost.closedNotice.clear();

    menu.roomKind = ROOM_GUEST;
    const JoinState joinStates[] = {JoinState::Connecting, JoinState::Connected, JoinState::Failed,
                                    JoinState::Connected};
    for (JoinState state : joinStates) {
        netGuest.joinState = state;
        netGuest.joinStatus = "Could not reach 10.0.0.9 on port 7777: nobody answered";
        netGuest.joinTarget = "10.0.0.9, port 7777";
        setRival(state == JoinState::Connected, false, 0);
        ++menu.readyClicks;
        menu.ownReady = menu.readyClicks % 2 == 1;
        for (int i = 0; i < 6; ++i) frame(&MenuScreen::drawNetRoom, "guest");
    }
    hoverEverywhere(&MenuScreen::drawNetRoom, "guest room");

    // Frames of one screen after another of the same screen know their damage.
    EXPECT_GT(framesWithDamage, frames / 2);
    lanDiscovery.found = savedFound;
    netGuest.joinState = savedJoin;
}
