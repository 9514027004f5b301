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
        mainWindow.intro.load();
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

// What the intro's first picture does not show is read after it, a step a paint, and what is
// left all at once before an input acts.
class ShellStartupLoads : public ShellTest {
protected:
    void TearDown() override {
        finishStartupLoads();
        ShellTest::TearDown();
    }

    // Forgets what a create reads after the first picture, then creates the window's state anew.
    void createAfresh() {
        for (Surface& slide : mainWindow.intro.pictures) slide.release();
        menuScreen.titleBackground.release();
        menuScreen.roomBackground.release();
        menuScreen.netMenuBackground.release();
        mainWindow.help.page.release();
        mainWindow.pause.panel.release();
        send(WMSG_CREATE);
    }

    // Which of them are read: the intro's sliding pictures, title, room, network menu, help,
    // pause.
    std::string read() const {
        std::string marks;
        for (const Surface* s : {&mainWindow.intro.pictures[0], &menuScreen.titleBackground,
                                 &menuScreen.roomBackground, &menuScreen.netMenuBackground,
                                 &mainWindow.help.page, &mainWindow.pause.panel}) {
            marks += s->empty() ? '-' : '+';
        }
        return marks;
    }
};

TEST_F(ShellStartupLoads, TheFirstPictureComesBeforeTheRestIsRead) {
    createAfresh();
    EXPECT_EQ(read(), "------");
    ASSERT_LT(mainWindow.intro.currentFrame(), INTRO_FRAMES);
    paint();
    const Surface background = runPicture("back.bmp");
    EXPECT_EQ(regionMismatch(windowPicture(), 0, 0, background, 0, 0, 1000, 600), "");
    // One step after each paint, in the order the screens may be needed: the sliding pictures
    // before the intro's second frame.
    const char* const after[] = {"+-----", "++----", "+++---", "++++--",
                                 "+++++-", "++++++", "++++++"};
    for (const char* expected : after) {
        EXPECT_EQ(read(), expected);
        paint();
    }
    EXPECT_EQ(mainWindow.startupStepsLeft, 0);
}

TEST_F(ShellStartupLoads, AnInputOrTheTitleReadsAllThatIsLeftFirst) {
    struct Case {
        const char* name;
        uint32_t message;
        bool introOver;
    };
    const Case cases[] = {{"a key", WMSG_KEYUP, false},
                          {"a click", WMSG_RBUTTONDOWN, false},
                          {"the title's first paint", WMSG_PAINT, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        createAfresh();
        paint();
        if (c.introOver) mainWindow.intro.frameCount = INTRO_FRAMES;
        send(c.message, 0, 0);
        EXPECT_EQ(read(), "++++++");
        EXPECT_EQ(mainWindow.startupStepsLeft, 0);
    }
    // A mouse move over the intro needs nothing of it.
    createAfresh();
    paint();
    move(10, 10);
    EXPECT_EQ(read(), "+-----");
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
