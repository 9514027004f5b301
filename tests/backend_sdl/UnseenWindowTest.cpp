// A window that cannot be seen (hidden, minimised) is shown nothing and drawn nothing, while the
// game's rules go on; the first frame it shows again is whole.
#include <SDL.h>
#include <gtest/gtest.h>

#include "../shell/ShellFixture.h"
#include "TestWindow.h"
#include "platform/Window.h"
#include "platform/sdl/Backend.h"

namespace {

// SDL's own queue carries the window's events; the pump translates them.
void setShown(WindowHandle window, bool shown) {
    SDL_Window* sdl = sdlbackend::sdlWindowOf(window);
    ASSERT_NE(sdl, nullptr);
    shown ? SDL_ShowWindow(sdl) : SDL_HideWindow(sdl);
    ASSERT_TRUE(platformtest::pumpUntil([&] { return windowShowing(window) == shown; }));
}

uint32_t framePixel(WindowHandle window, int x, int y) {
    SDL_Surface* target = SDL_GetWindowSurface(sdlbackend::sdlWindowOf(window));
    if (target == nullptr) return 0;
    const auto* row = static_cast<const uint8_t*>(target->pixels) + y * target->pitch;
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(reinterpret_cast<const uint32_t*>(row)[x], target->format, &r, &g, &b);
    return rgb(r, g, b);
}

class UnseenTestWindow : public platformtest::WindowFixture {
protected:
    void paintAll(Colour colour, const std::vector<PixelRect>* damage) {
        Surface& picture = beginPaint(window);
        std::fill(picture.pixels.begin(), picture.pixels.end(), colour);
        if (damage != nullptr) setPaintDamage(window, *damage);
        endPaint(window);
    }
};

// Hidden, a present leaves the screen as it was; shown again, the window asks for a paint, and
// that paint's present is whole even where the paint says nothing changed.
TEST_F(UnseenTestWindow, NothingIsPresentedUntilItShowsAndThenAllOfIt) {
    const Colour red = rgb(200, 0, 0), blue = rgb(0, 0, 200);
    setShown(window, true);
    EXPECT_TRUE(windowShowing(window));
    paintAll(red, nullptr);
    ASSERT_EQ(framePixel(window, 10, 10), red);

    setShown(window, false);
    EXPECT_FALSE(windowShowing(window));
    paintAll(blue, nullptr);
    EXPECT_EQ(framePixel(window, 10, 10), red) << "presented while hidden";

    platformtest::received().clear();
    setShown(window, true);
    ASSERT_TRUE(platformtest::pumpUntil([] { return platformtest::countOf(WMSG_PAINT) >= 1; }))
        << "no paint once it shows again";
    const std::vector<PixelRect> none;
    paintAll(blue, &none);
    EXPECT_EQ(framePixel(window, 10, 10), blue);
    EXPECT_EQ(framePixel(window, platformtest::TEST_WIDTH - 1, platformtest::TEST_HEIGHT - 1),
              blue);
}

class UnseenGame : public ShellTest {
protected:
    void TearDown() override {
        setShown(window, true);
        if (mainWindow.currentScreen == SCREEN_RACE) race.releaseResources();
        ShellTest::TearDown();
    }
    const Colour* paintPixels() { return acquireWindowSurface(window).pixels.data(); }
};

// The title's frames go by unseen: its animation counts on, its picture is not composed (the
// paint surface keeps its very pixels); a solo race runs every frame. Shown again, the first
// frame is the one a menu drawn from nothing gives.
TEST_F(UnseenGame, ScreensCountOnWithoutDrawingAndComeBackWhole) {
    setShown(window, true);
    paint();
    paint();
    setShown(window, false);
    const Colour* pixels = paintPixels();
    const int32_t count = menuScreen.paintCount;
    for (int i = 0; i < 9; ++i) paint();
    EXPECT_EQ(paintPixels(), pixels) << "the title was composed while hidden";
    EXPECT_EQ(menuScreen.paintCount, count + 9);

    MenuScreen fresh = menuScreen;
    fresh.backBuffer.release();
    Surface expected;
    expected.create(1000, 600);
    fresh.drawTitle(expected);
    setShown(window, true);
    paint();
    EXPECT_EQ(regionMismatch(windowPicture(), 0, 0, expected, 0, 0, 1000, 600), "");

    mainWindow.currentScreen = SCREEN_SOLO_ROOM;
    menuScreen.menuPage = MENU_PAGE_ROOM;
    click(816, 423);  // Start
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_RACE);
    paint();
    setShown(window, false);
    const int32_t frame = race.frameNo;
    for (int i = 0; i < 5; ++i) paint();
    EXPECT_EQ(race.frameNo, frame + 5) << "the race stopped while hidden";
}

}  // namespace
