// The help page, the pause of a solo race and the volume keys, through the window procedure.
#include <filesystem>
#include <fstream>
#include <utility>

#include "../screens/TempWorkDir.h"
#include "ShellFixture.h"
#include "shell/PlayerInput.h"
#include "platform/Audio.h"
#include "platform/Profile.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace guidecases {

// The page as the game shows it: its picture with the keys in force written in.
Surface helpPage() {
    Surface page;
    page.create(1000, 600);
    mainWindow.help.draw(page);
    return page;
}

constexpr uintptr_t KEY_ESCAPE = 0x1B, KEY_F1 = 0x70, KEY_P = 'P', KEY_M = 'M';
constexpr uintptr_t KEY_MINUS = 0xBD, KEY_PLUS = 0xBB, KEY_NUMPAD_MINUS = 0x6D,
                    KEY_NUMPAD_PLUS = 0x6B;
constexpr intptr_t FIRST_PRESS = 1, AUTO_REPEAT = 0x40000001;
constexpr int HELP_X = 955, HELP_Y = 45;  // the title's "?"
constexpr int RESUME_X = 500, RESUME_Y = 295, LEAVE_X = 500, LEAVE_Y = 370;
constexpr int ROOM_START_X = 816, ROOM_START_Y = 423;

bool samePixels(const Surface& shown, const Surface& picture, int x = 0, int y = 0, int w = 1000,
                int h = 600) {
    const std::string mismatch = regionMismatch(shown, x, y, picture, x, y, w, h);
    return mismatch.empty() && !picture.empty();
}

// One channel dimmed by the pause: black blended over it.
int dimmed(Colour c, int shift) {
    return ((c >> shift & 0xFF) * (255 - PAUSE_DIM_ALPHA) + 127) / 255;
}

class GuideTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        settings =
            std::filesystem::temp_directory_path() /
            ("talvrin-guide-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini");
        std::ofstream(settings) << "[Server]\nIP=127.0.0.1\nPort=7777\n";
        mainWindow.sound.load(settings.string());
        resetGuide();
    }
    void TearDown() override {
        if (mainWindow.currentScreen == SCREEN_RACE) race.releaseResources();
        resetGuide();
        mainWindow.sound.load(std::string());
        std::filesystem::remove(settings);
        ShellTest::TearDown();
    }
    void resetGuide() {
        mainWindow.helpShown = false;
        mainWindow.paused = false;
        mainWindow.soloRace = false;
        mainWindow.pause.unfreeze();
    }
    intptr_t key(uintptr_t code, intptr_t bits = FIRST_PRESS) {
        return send(WMSG_KEYDOWN, code, bits);
    }
    // A solo race from the room, its first frames run.
    void startSoloRace() {
        mainWindow.currentScreen = SCREEN_SOLO_ROOM;
        menuScreen.menuPage = MENU_PAGE_ROOM;
        click(ROOM_START_X, ROOM_START_Y);
        ASSERT_EQ(mainWindow.currentScreen, SCREEN_RACE);
        for (int i = 0; i < 5; ++i) paint();
    }
    // What moves in a race frame: the frame counter and the flyer.
    struct RaceState {
        int32_t frame, x, y;
        bool operator==(const RaceState& o) const {
            return frame == o.frame && x == o.x && y == o.y;
        }
    };
    RaceState raceState() {
        return {race.frameNo, race.localFlyer().positionX, race.localFlyer().positionY};
    }

    std::filesystem::path settings;
};

TEST_F(GuideTest, HelpOpensFromTheTitleAndAnyClickOrKeyClosesIt) {
    const Surface page = helpPage();
    ASSERT_FALSE(page.empty());
    struct Way {
        const char* name;
        bool byClick;        // opened with the "?" instead of F1
        uintptr_t closeKey;  // 0: closed by a click
    };
    const Way ways[] = {{"? then click", true, 0},
                        {"F1 then F1", false, KEY_F1},
                        {"F1 then Escape", false, KEY_ESCAPE},
                        {"? then Escape", true, KEY_ESCAPE}};
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        w.byClick ? click(HELP_X, HELP_Y) : key(KEY_F1);
        EXPECT_TRUE(mainWindow.helpShown);
        EXPECT_EQ(mainWindow.currentScreen, SCREEN_TITLE);
        paint();
        EXPECT_TRUE(samePixels(windowPicture(), page));
        // Under the page the title takes no click: Exit is not chosen.
        w.closeKey ? key(w.closeKey) : click(825, 476);
        EXPECT_FALSE(mainWindow.helpShown);
        EXPECT_EQ(mainWindow.currentScreen, SCREEN_TITLE);
        paint();
        EXPECT_FALSE(samePixels(windowPicture(), page));
    }
    // The "?" is a button like the others: its border is a miss, and an auto-repeated F1 does
    // not open and close the page again.
    click(931, HELP_Y);
    EXPECT_FALSE(mainWindow.helpShown);
    key(KEY_F1);
    key(KEY_F1, AUTO_REPEAT);
    EXPECT_TRUE(mainWindow.helpShown);
}

TEST_F(GuideTest, HelpOverARoomAndTheNetworkMenu) {
    for (auto [screen, page] :
         {std::pair{SCREEN_NET_MENU, MENU_PAGE_NET}, std::pair{SCREEN_SOLO_ROOM, MENU_PAGE_ROOM}}) {
        mainWindow.currentScreen = screen;
        menuScreen.menuPage = page;
        key(KEY_F1);
        paint();
        EXPECT_TRUE(samePixels(windowPicture(), helpPage())) << screen;
        click(ROOM_START_X, ROOM_START_Y);  // closes the page, starts nothing
        EXPECT_EQ(mainWindow.currentScreen, screen);
        EXPECT_FALSE(mainWindow.helpShown);
    }
}

// The help page and the pause are drawn once: a frame that would draw them again as they are
// composes nothing (a pixel put on the paint surface stays). Whatever draws over them, the sound
// notice here, makes the next frame draw them whole, and a lit button draws the pause again.
TEST_F(GuideTest, StillPagesAreDrawnOnceAndWholeAgainAfterAnythingOverThem) {
    struct Page {
        const char* name;
        bool pause;
    };
    for (const Page& page : {Page{"help", false}, Page{"pause", true}}) {
        SCOPED_TRACE(page.name);
        if (page.pause) {
            startSoloRace();
            key(KEY_ESCAPE);
        } else {
            key(KEY_F1);
        }
        paint();
        const Surface whole = windowPicture();
        auto spoil = [&] {
            Surface& surface = acquireWindowSurface(window);
            surface.pixels[0] = rgb(1, 2, 3);  // not presented: the window's own picture alone
        };
        spoil();
        for (int i = 0; i < 3; ++i) paint();
        EXPECT_EQ(acquireWindowSurface(window).pixels[0], rgb(1, 2, 3)) << "drawn again as it was";

        key(KEY_PLUS);  // the volume's notice goes over the page for a while
        for (int i = 0; i < 400 && mainWindow.sound.noticeShowing(); ++i) paint();
        ASSERT_FALSE(mainWindow.sound.noticeShowing());
        paint();
        EXPECT_TRUE(samePixels(windowPicture(), whole)) << "the notice stayed on the page";

        if (page.pause) {
            move(RESUME_X, RESUME_Y);
            paint();
            EXPECT_FALSE(samePixels(windowPicture(), whole)) << "the lit button was not drawn";
            move(20, 20);
            paint();
            EXPECT_TRUE(samePixels(windowPicture(), whole));
        }
        resetGuide();
        mainWindow.currentScreen = SCREEN_TITLE;
        race.releaseResources();
    }
}

TEST_F(GuideTest, SoloRacePausesOnAFrozenFrameAndResumes) {
    startSoloRace();
    for (uintptr_t pauseKey : {KEY_P, KEY_ESCAPE}) {
        SCOPED_TRACE(pauseKey);
        const Surface lastFrame = windowPicture();
        key(pauseKey);
        ASSERT_TRUE(mainWindow.paused);
        const RaceState held = raceState();
        paint();
        const Surface pausedPicture = windowPicture();
        // Input that would move the race does nothing while it waits.
        click(100, 100);
        send(WMSG_RBUTTONDOWN, 0, packMousePosition(100, 100));
        key(VKEY_SPACE);
        EXPECT_FALSE(race.liftHeld);
        EXPECT_FALSE(race.localFlyer().boosting);
        for (int i = 0; i < 20; ++i) paint();
        EXPECT_TRUE(raceState() == held);
        EXPECT_TRUE(samePixels(windowPicture(), pausedPicture));
        // The frozen frame shows dimmed around the panel.
        for (auto [x, y] : {std::pair{20, 20}, std::pair{990, 590}, std::pair{500, 100}}) {
            const Colour before = pixelAt(lastFrame, x, y), after = pixelAt(pausedPicture, x, y);
            for (int shift : {0, 8, 16}) {
                EXPECT_NEAR(static_cast<int>(after >> shift & 0xFF), dimmed(before, shift), 1);
            }
        }
        // The panel shows: its pixels at the title "PAUSED" are the picture's.
        const Surface panel = runPicture("pause.bmp");
        ASSERT_FALSE(panel.empty());
        EXPECT_EQ(pixelAt(pausedPicture, PAUSE_X + 200, PAUSE_Y + 45), pixelAt(panel, 200, 45));

        key(pauseKey, AUTO_REPEAT);  // held down, it does not resume
        EXPECT_TRUE(mainWindow.paused);
        key(pauseKey);
        EXPECT_FALSE(mainWindow.paused);
        paint();
        paint();
        EXPECT_NE(raceState().frame, held.frame);
    }
    // The Resume button, lit under the mouse.
    key(KEY_P);
    paint();
    move(RESUME_X, RESUME_Y);
    EXPECT_EQ(mainWindow.pause.lit, PAUSE_RESUME);
    click(RESUME_X, RESUME_Y);
    EXPECT_FALSE(mainWindow.paused);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_RACE);
    EXPECT_FALSE(race.liftHeld) << "the click on Resume is not a lift";
}

// The window losing the focus or minimised pauses a solo race by itself, with nothing left
// held; the focus coming back does not end the pause, Resume does (Enter, a pad's A, B or
// Start, or a click).
TEST_F(GuideTest, ASoloRacePausesWhenTheWindowLosesTheFocus) {
    struct Way {
        const char* name;
        uint32_t message;
        uintptr_t wParam;
        uint32_t resumeMessage;
        uintptr_t resumeWith;
        bool letsGo;  // the system may not tell of keys let go meanwhile: nothing stays held
    };
    const Way ways[] = {
        {"focus lost, Enter", WMSG_KILLFOCUS, 0, WMSG_KEYDOWN, VKEY_RETURN, true},
        {"minimised, pad A", WMSG_SIZE, SIZE_MINIMISED, WMSG_PAD_DOWN, PAD_A, true},
        {"pad Start, pad B", WMSG_PAD_DOWN, PAD_START, WMSG_PAD_DOWN, PAD_B, false},
        {"pad Start, pad Start", WMSG_PAD_DOWN, PAD_START, WMSG_PAD_DOWN, PAD_START, false},
    };
    startSoloRace();
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        send(WMSG_KEYDOWN, 38, FIRST_PRESS);  // Up: climbing
        send(WMSG_PAD_DOWN, PAD_B);           // and boosting
        ASSERT_TRUE(race.liftHeld);
        send(w.message, w.wParam);
        ASSERT_TRUE(mainWindow.paused);
        EXPECT_EQ(race.liftHeld, !w.letsGo);
        EXPECT_EQ(race.localFlyer().boosting, !w.letsGo);
        const RaceState held = raceState();
        for (int i = 0; i < 10; ++i) paint();
        EXPECT_TRUE(raceState() == held);
        if (w.letsGo) send(w.message, w.wParam);  // more of the same changes nothing
        EXPECT_TRUE(mainWindow.paused);
        send(w.resumeMessage, w.resumeWith, FIRST_PRESS);
        EXPECT_FALSE(mainWindow.paused);
        EXPECT_EQ(race.liftHeld, !w.letsGo) << "the key that resumed does not climb";
        paint();
        paint();
        EXPECT_NE(raceState().frame, held.frame);
        send(WMSG_KEYUP, 38, static_cast<intptr_t>(0xC0000001u));
        send(WMSG_PAD_UP, PAD_B);
    }
    // Down and Enter on the panel leave the race, as Leave does.
    send(WMSG_KILLFOCUS);
    key(40);  // Down
    EXPECT_EQ(mainWindow.pause.lit, PAUSE_LEAVE);
    key(VKEY_RETURN);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
    EXPECT_FALSE(mainWindow.paused);
}

TEST_F(GuideTest, LeaveToTheRoomEndsThePausedRace) {
    startSoloRace();
    send(WMSG_LBUTTONDOWN, 0, packMousePosition(100, 100));  // climbing when the pause comes
    ASSERT_TRUE(race.liftHeld);
    key(KEY_ESCAPE);
    paint();
    click(LEAVE_X, LEAVE_Y);
    EXPECT_FALSE(mainWindow.paused);
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
    EXPECT_TRUE(race.backBuffer.empty()) << "the race released its surfaces";
    EXPECT_FALSE(race.liftHeld);
    paint();
    EXPECT_TRUE(samePixels(windowPicture(), runPicture("SELECT.bmp"), 400, 0, 600, 400));
}

TEST_F(GuideTest, F1InASoloRacePausesUnderTheHelpPage) {
    startSoloRace();
    key(KEY_F1);
    EXPECT_TRUE(mainWindow.helpShown);
    EXPECT_TRUE(mainWindow.paused);
    const RaceState held = raceState();
    paint();
    EXPECT_TRUE(samePixels(windowPicture(), helpPage()));
    key(KEY_P);  // the page is on top: P does not resume under it
    EXPECT_TRUE(mainWindow.paused);
    key(KEY_ESCAPE);
    EXPECT_FALSE(mainWindow.helpShown);
    EXPECT_TRUE(mainWindow.paused) << "closing the page leaves the race paused";
    paint();
    EXPECT_TRUE(raceState() == held);
}

TEST_F(GuideTest, TwoPlayerRaceIgnoresThePause) {
    mainWindow.currentScreen = SCREEN_RACE;
    mainWindow.soloRace = false;
    mainWindow.netRole = ROLE_HOST;
    race.startRace(0);
    mainWindow.rebuildRaceBuffers = true;
    paint();
    for (uintptr_t k : {KEY_P, KEY_ESCAPE, KEY_F1}) {
        key(k);
        EXPECT_FALSE(mainWindow.paused) << k;
        EXPECT_FALSE(mainWindow.helpShown) << k;
    }
    const int32_t frame = race.frameNo;
    paint();
    EXPECT_NE(race.frameNo, frame);
    key(VKEY_SPACE);
    EXPECT_TRUE(race.localFlyer().boosting) << "keys still reach the flyer";
    send(WMSG_KEYUP, VKEY_SPACE, 0);
    // A page opened in a room closes when the race starts.
    mainWindow.helpShown = true;
    paint();
    EXPECT_FALSE(mainWindow.helpShown);
}

TEST_F(GuideTest, MuteAndVolumeAreKeptInTheSettings) {
    const std::string path = settings.string();
    EXPECT_EQ(mainWindow.sound.volume(), VOLUME_FULL);
    EXPECT_FALSE(mainWindow.sound.isMuted());
    struct Step {
        uintptr_t code;
        intptr_t bits;
        int volume;
        bool muted;
        int output;
    };
    const Step steps[] = {
        {KEY_M, FIRST_PRESS, 100, true, 0},
        {KEY_M, AUTO_REPEAT, 100, true, 0},  // held, M does not flip back
        {KEY_M, FIRST_PRESS, 100, false, OUTPUT_VOLUME_MAX},
        {KEY_PLUS, FIRST_PRESS, 100, false, OUTPUT_VOLUME_MAX},  // never above the recording
        {KEY_MINUS, FIRST_PRESS, 90, false, 90 * OUTPUT_VOLUME_MAX / 100},
        {KEY_NUMPAD_MINUS, AUTO_REPEAT, 80, false, 80 * OUTPUT_VOLUME_MAX / 100},
        {KEY_M, FIRST_PRESS, 80, true, 0},
        {KEY_NUMPAD_PLUS, FIRST_PRESS, 90, false, 90 * OUTPUT_VOLUME_MAX / 100},  // unmutes
    };
    for (const Step& s : steps) {
        key(s.code, s.bits);
        EXPECT_EQ(mainWindow.sound.volume(), s.volume) << s.code;
        EXPECT_EQ(mainWindow.sound.isMuted(), s.muted) << s.code;
        EXPECT_EQ(mainWindow.sound.outputVolume(), s.output) << s.code;
        EXPECT_EQ(readProfileInt("Sound", "Volume", -1, path.c_str()), s.volume);
        EXPECT_EQ(readProfileInt("Sound", "Muted", -1, path.c_str()), s.muted ? 1 : 0);
    }
    for (int i = 0; i < 15; ++i) key(KEY_MINUS, AUTO_REPEAT);
    EXPECT_EQ(mainWindow.sound.volume(), 0);
    EXPECT_EQ(mainWindow.sound.outputVolume(), 0);
    // The other settings stay, and the next start reads the choice back.
    EXPECT_EQ(readProfileString("Server", "IP", "", 15, path.c_str()), "127.0.0.1");
    EXPECT_EQ(readProfileInt("Server", "Port", 0, path.c_str()), 7777);
    key(KEY_PLUS);
    key(KEY_PLUS);
    key(KEY_M);
    SoundLevel next;
    next.load(path);
    EXPECT_EQ(next.volume(), 20);
    EXPECT_TRUE(next.isMuted());
    // The keys work on every screen, and a notice says the level.
    mainWindow.currentScreen = SCREEN_SOLO_ROOM;
    menuScreen.menuPage = MENU_PAGE_ROOM;
    key(KEY_M);
    EXPECT_FALSE(mainWindow.sound.isMuted());
    paint();
    const Surface withNotice = windowPicture();
    for (int i = 0; i < SOUND_NOTICE_PAINTS; ++i) paint();
    EXPECT_FALSE(regionMismatch(windowPicture(), 850, 0, withNotice, 850, 0, 150, 40).empty());
}

TEST(SoundLevelFile, OutOfRangeOrMissingValuesAreSafe) {
    TempWorkDir work;
    struct Case {
        const char* text;
        int volume;
        bool muted;
    };
    const Case cases[] = {
        {"", 100, false},
        {"[Sound]\nVolume=250\nMuted=1\n", 100, true},
        {"[Sound]\nVolume=-40\n", 0, false},
        {"[Sound]\nVolume=abc\nMuted=7\n", 0, true},
        {"[sound]\nvolume=30\n", 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream("Config.ini", std::ios::trunc) << c.text;
        SoundLevel level;
        level.load("./Config.ini");
        EXPECT_EQ(level.volume(), c.volume);
        EXPECT_EQ(level.isMuted(), c.muted);
    }
    // A file that cannot be written keeps the choice for the run.
    SoundLevel level;
    level.load((work.path / "no-such-folder" / "Config.ini").string());
    level.softer();
    EXPECT_EQ(level.volume(), 90);
}

}  // namespace guidecases
}  // namespace
