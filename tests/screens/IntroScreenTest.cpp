#include <gtest/gtest.h>

#include "PixelCompare.h"
#include "TempWorkDir.h"
#include "screens/IntroScreen.h"

namespace {

class IntroFrames : public ::testing::Test {
protected:
    void SetUp() override {
        intro.load();
        background = loadPicture("./image/back.bmp");
        for (int i = 0; i < 3; ++i) {
            pictures[i] = loadPicture(("./image/intro" + std::to_string(i) + ".bmp").c_str());
        }
        ASSERT_EQ(background.width, 1000);
        ASSERT_EQ(background.height, 600);
        shown.create(1000, 600, rgb(9, 9, 9));
    }

    void drawFrames(int count) {
        for (int i = 0; i < count; ++i) {
            intro.draw(shown);
        }
    }

    // The picture the intro should show with the three pictures at these x positions.
    Surface expectedFrame(int x0, int x1, int x2) const {
        Surface frame;
        frame.create(1000, 600);
        copyRect(frame, 0, 0, 1000, 600, background, 0, 0);
        copyRect(frame, x0, 50, 500, 200, pictures[0], 0, 0);
        copyRect(frame, x1, 220, 100, 100, pictures[1], 0, 0);
        copyRect(frame, x2, 350, 558, 127, pictures[2], 0, 0);
        return frame;
    }

    IntroScreen intro;
    Surface background;
    std::array<Surface, 3> pictures;
    Surface shown;
};

TEST_F(IntroFrames, FirstFrameShowsTheBackgroundAlone) {
    drawFrames(1);
    EXPECT_EQ(regionMismatch(shown, 0, 0, background, 0, 0, 1000, 600), "");
    EXPECT_EQ(intro.currentFrame(), 1);
}

struct SlideCase {
    int frame;  // the frame drawn, counted from 1
    int x0;
    int x1;
    int x2;
};

TEST_F(IntroFrames, PicturesSlideInOneAfterTheOtherAndRest) {
    const SlideCase cases[] = {
        {2, 955, 1000, -600}, {20, 145, 1000, -600}, {21, 100, 1000, -600}, {22, 100, 955, -600},
        {33, 100, 460, -600}, {34, 100, 415, -600},  {35, 100, 415, -555},  {53, 100, 415, 255},
        {54, 100, 415, 300},  {77, 100, 415, 300},   {100, 100, 415, 300},
    };
    // On a paint surface of the frame's size the frame is composed in place; on a larger one
    // through the intro's own buffer, and the rest of the surface is left as it was.
    for (const int width : {1000, 1100}) {
        SCOPED_TRACE(width);
        intro.load();
        shown.create(width, 650, rgb(9, 9, 9));
        int drawn = 0;
        for (const SlideCase& c : cases) {
            drawFrames(c.frame - drawn);
            drawn = c.frame;
            const Surface want = expectedFrame(c.x0, c.x1, c.x2);
            EXPECT_EQ(regionMismatch(shown, 0, 0, want, 0, 0, 1000, 600), "")
                << "frame " << c.frame;
        }
        EXPECT_EQ(intro.currentFrame(), 100);
        for (const auto& [x, y] : {std::pair{500, 620}, std::pair{1050, 100}}) {
            if (x < width) {
                EXPECT_EQ(pixelAt(shown, x, y), rgb(9, 9, 9)) << x << "," << y;
            }
        }
    }
}

TEST_F(IntroFrames, RestingPicturesAreTheLoadedOnes) {
    drawFrames(54);
    EXPECT_EQ(regionMismatch(shown, 300, 350, pictures[2], 0, 0, 558, 127), "");
    EXPECT_EQ(regionMismatch(shown, 415, 220, pictures[1], 0, 0, 100, 100), "");
    // The first picture, except where the second lies over it.
    EXPECT_EQ(regionMismatch(shown, 100, 50, pictures[0], 0, 0, 500, 170), "");
    EXPECT_EQ(regionMismatch(shown, 100, 220, pictures[0], 0, 170, 315, 30), "");
    EXPECT_EQ(regionMismatch(shown, 0, 0, background, 0, 0, 100, 600), "");
}

TEST_F(IntroFrames, LoadStartsOver) {
    drawFrames(60);
    intro.load();
    EXPECT_EQ(intro.currentFrame(), 0);
    drawFrames(1);
    EXPECT_EQ(regionMismatch(shown, 0, 0, background, 0, 0, 1000, 600), "");
}

TEST(IntroWithoutPictures, RunsItsHundredFramesOnBlack) {
    IntroScreen intro;
    {
        TempWorkDir empty;
        intro.load();
    }
    Surface shown;
    shown.create(1000, 600, rgb(200, 10, 10));
    for (int i = 0; i < 100; ++i) {
        intro.draw(shown);
        ASSERT_TRUE(allPixels(shown, 0)) << "frame " << i + 1;
    }
    EXPECT_EQ(intro.currentFrame(), 100);
}

// Only the background is missing: the sliding pictures must not leave trails behind them.
TEST(IntroWithoutPictures, NoTrailsWithoutABackground) {
    IntroScreen intro;
    intro.load();
    intro.background.release();
    Surface shown;
    shown.create(1000, 600);
    // Frame 13 puts the first picture at 460, frame 14 at 415: what frame 13 showed right of
    // x 915 must be gone.
    ASSERT_NE(pixelAt(intro.pictures[0], 470, 50), 0u);
    for (int i = 0; i < 14; ++i) {
        intro.draw(shown);
    }
    EXPECT_EQ(pixelAt(shown, 930, 100), 0u);
    EXPECT_EQ(pixelAt(shown, 425, 100), pixelAt(intro.pictures[0], 10, 50));
}

}  // namespace
