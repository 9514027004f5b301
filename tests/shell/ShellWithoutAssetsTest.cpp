#include "../screens/TempWorkDir.h"
#include "ShellFixture.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace withoutassetscases {

// The program run from a folder without pictures, sounds or course maps: the create message
// loads nothing, and the intro and the menus still run and answer the mouse.
TEST_F(ShellTest, StartsAndRunsItsMenusWithoutAnyAsset) {
    {
        TempWorkDir empty;
        EXPECT_EQ(send(WMSG_CREATE), 0);
        ASSERT_EQ(mainWindow.currentScreen, SCREEN_TITLE);
        ASSERT_EQ(mainWindow.intro.currentFrame(), 0);
        for (int i = 0; i < 100; ++i) {
            paint();
        }
        EXPECT_TRUE(allPixels(windowPicture(), 0));
        struct Step {
            int x, y;
            int32_t screen;
        };
        const Step steps[] = {
            {500, 476, SCREEN_NET_MENU},  {850, 490, SCREEN_TITLE},
            {200, 476, SCREEN_SOLO_ROOM}, {640, 230, SCREEN_SOLO_ROOM},
            {184, 411, SCREEN_SOLO_ROOM}, {816, 498, SCREEN_TITLE},
            {200, 476, SCREEN_SOLO_ROOM}, {816, 423, SCREEN_RACE},
        };
        for (const Step& step : steps) {
            paint();
            move(step.x, step.y);
            paint();
            click(step.x, step.y);
            EXPECT_EQ(mainWindow.currentScreen, step.screen) << step.x << "," << step.y;
        }
        EXPECT_EQ(menuScreen.chosenCraftValue(), 2);
        EXPECT_EQ(menuScreen.chosenMap(), 3);
        // A race with no course map and no pictures still runs its frames.
        for (int i = 0; i < 30; ++i) {
            paint();
        }
        race.localFlyer().outOfRace = true;
        paint();
        EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
        paint();
        // Black but for the line about the race just flown, in the platform's font.
        const Surface& room = windowPicture();
        int lit = 0;
        bool elsewhere = false;
        for (int y = 0; y < room.height; ++y) {
            for (int x = 0; x < room.width; ++x) {
                const bool text = x >= 130 && y >= 497 && y < 515;
                const bool black = room.pixels[static_cast<size_t>(y) * room.width + x] == 0;
                lit += text && !black ? 1 : 0;
                elsewhere = elsewhere || (!text && !black);
            }
        }
        EXPECT_GT(lit, 20);
        EXPECT_FALSE(elsewhere);
    }
    // Back in the run folder: load everything again for the tests that follow.
    send(WMSG_CREATE);
    finishStartupLoads();
    EXPECT_FALSE(menuScreen.titleBackground.empty());
    EXPECT_FALSE(mainWindow.intro.background.empty());
}

}  // namespace withoutassetscases
}  // namespace
