#include "ShellFixture.h"
#include "sound/MusicTracks.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace introcases {

constexpr int EXIT_X = 825, NETWORK_X = 500, TITLE_Y = 476;

class ShellIntro : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        mainWindow.intro.load(mainWindow.instance);
    }

    void paintIntro(int frames) {
        for (int i = 0; i < frames; ++i) {
            paint();
        }
    }
};

TEST_F(ShellIntro, FirstPaintShowsTheBackgroundAlone) {
    const Surface background = runPicture("back.bmp");
    ASSERT_EQ(background.width, 1000);
    paint();
    EXPECT_EQ(regionMismatch(windowPicture(), 0, 0, background, 0, 0, 1000, 600), "");
    EXPECT_EQ(mainWindow.intro.currentFrame(), 1);
}

TEST_F(ShellIntro, NothingElseHappensWhileItPlays) {
    const int tracks = trackStartCount();
    const int32_t menuPaints = menuScreen.paintCount;
    paintIntro(99);
    EXPECT_EQ(trackStartCount(), tracks) << "no music during the intro";
    EXPECT_EQ(menuScreen.paintCount, menuPaints);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_TITLE);
    paintIntro(1);
    EXPECT_EQ(mainWindow.intro.currentFrame(), 100);
    EXPECT_EQ(trackStartCount(), tracks);

    // The 101st paint is the title's first, with its music.
    paint();
    EXPECT_EQ(mainWindow.intro.currentFrame(), 100);
    EXPECT_EQ(trackStartCount(), tracks + 1);
    EXPECT_EQ(lastTrackPlayed(), TRACK_TITLE);
    EXPECT_EQ(menuScreen.paintCount, menuPaints + 1);
}

TEST_F(ShellIntro, ClickActsOnTheTitleBehindIt) {
    click(NETWORK_X, TITLE_Y);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_NET_MENU);
    const Surface background = runPicture("back.bmp");
    paint();
    EXPECT_EQ(regionMismatch(windowPicture(), 0, 0, background, 0, 0, 1000, 600), "")
        << "the intro goes on";
    paintIntro(99);
    paint();
    // The network menu's picture, with its address panel (452-616, 238-526) drawn over it.
    const Surface netMenu = runPicture("멀티대기실1.bmp");
    EXPECT_EQ(regionMismatch(windowPicture(), 0, 0, netMenu, 0, 0, 452, 600), "");
    EXPECT_EQ(regionMismatch(windowPicture(), 616, 0, netMenu, 616, 0, 384, 600), "");
}

TEST_F(ShellIntro, MouseMovesAreIgnoredUntilItEnds) {
    move(EXIT_X, TITLE_Y);
    EXPECT_EQ(menuScreen.buttonHighlight.width, 0);
    paintIntro(99);
    move(EXIT_X, TITLE_Y);
    EXPECT_EQ(menuScreen.buttonHighlight.width, 0);
    paintIntro(1);
    move(EXIT_X, TITLE_Y);
    EXPECT_EQ(menuScreen.buttonHighlight.x, 750);
    EXPECT_EQ(menuScreen.buttonHighlight.width, 160);
}

// The program's own loop: timer ticks paint the intro, and the exit chosen during it ends the
// program on the first paint after it.
TEST_F(ShellIntro, ExitDuringTheIntroEndsTheProgramAfterIt) {
    click(EXIT_X, TITLE_Y);
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_EXIT);
    bool quit = false;
    for (int i = 0; i < 2000 && !quit; ++i) {
        quit = !pumpMessages(20);
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(mainWindow.intro.currentFrame(), 100) << "the quit came before the intro ended";
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_EXIT);
}

}  // namespace introcases
}  // namespace
