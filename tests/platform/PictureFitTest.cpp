// Showing the 1000 x 600 picture in a window of any size, and finding the picture pixel under
// the mouse again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/ErrorBox.h"
#include "platform/Utf8.h"
#include "platform/PictureFit.h"

namespace {

struct FitCase {
    int clientWidth, clientHeight;
    FitRect expected;
    bool whole;
};

TEST(PictureFit, LargestRectangleWithTheAspectCentred) {
    const FitCase cases[] = {
        {1000, 600, {0, 0, 1000, 600}, true},
        {2000, 1200, {0, 0, 2000, 1200}, true},
        {3000, 1800, {0, 0, 3000, 1800}, true},
        {1400, 600, {200, 0, 1000, 600}, true},    // bars left and right
        {1000, 900, {0, 150, 1000, 600}, true},    // bars above and below
        {1920, 1080, {60, 0, 1800, 1080}, false},  // 1.8 times: smooth
        {2560, 1440, {80, 0, 2400, 1440}, false},
        {500, 300, {0, 0, 500, 300}, false},     // smaller than the picture
        {2001, 1200, {0, 0, 2000, 1200}, true},  // one spare column stays a bar
        {1001, 601, {0, 0, 1001, 601}, false},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.clientWidth) + "x" + std::to_string(c.clientHeight));
        FitRect fit = fitPicture(1000, 600, c.clientWidth, c.clientHeight);
        EXPECT_EQ(fit.x, c.expected.x);
        EXPECT_EQ(fit.y, c.expected.y);
        EXPECT_EQ(fit.width, c.expected.width);
        EXPECT_EQ(fit.height, c.expected.height);
        EXPECT_EQ(wholeMultiple(fit, 1000, 600), c.whole);
    }
}

TEST(PictureFit, NoSizeGivesNoRectangle) {
    for (auto [w, h] : {std::pair{0, 600}, {1000, 0}, {-5, 600}}) {
        FitRect fit = fitPicture(1000, 600, w, h);
        EXPECT_EQ(fit.width, 0);
        EXPECT_EQ(fit.height, 0);
        EXPECT_FALSE(wholeMultiple(fit, 1000, 600));
    }
    EXPECT_EQ(fitPicture(0, 0, 800, 600).width, 0);
}

struct PointCase {
    int clientWidth, clientHeight, x, y, pictureX, pictureY;
};

TEST(PictureFit, ClientPositionsMapBackToThePicture) {
    const PointCase cases[] = {
        {1000, 600, 0, 0, 0, 0},          {1000, 600, 999, 599, 999, 599},
        {2000, 1200, 0, 0, 0, 0},         {2000, 1200, 1, 1, 0, 0},
        {2000, 1200, 2, 3, 1, 1},         {2000, 1200, 1999, 1199, 999, 599},
        {2000, 1200, 640, 952, 320, 476},  // the middle of a button at twice the size
        {1400, 600, 200, 0, 0, 0},        {1400, 600, 1199, 599, 999, 599},
        {1400, 600, 199, 10, -1, 10},     // on the left bar: outside the picture
        {1400, 600, 1200, 10, 1000, 10},  // on the right bar
        {1920, 1080, 60, 0, 0, 0},        {1920, 1080, 1859, 1079, 999, 599},
        {1920, 1080, 960, 540, 500, 300},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.clientWidth) + "x" + std::to_string(c.clientHeight) + " at " +
                     std::to_string(c.x) + "," + std::to_string(c.y));
        FitRect fit = fitPicture(1000, 600, c.clientWidth, c.clientHeight);
        PicturePoint p = clientToPicture(fit, 1000, 600, c.x, c.y);
        EXPECT_EQ(p.x, c.pictureX);
        EXPECT_EQ(p.y, c.pictureY);
    }
}

TEST(PictureFit, EveryPicturePixelIsReachedAtAnySize) {
    // The pixel shown at a client position is the one the mouse reports there.
    for (auto [w, h] : {std::pair{1920, 1080}, {1366, 768}, {700, 420}}) {
        FitRect fit = fitPicture(1000, 600, w, h);
        std::vector<bool> reached(1000, false);
        for (int x = fit.x; x < fit.x + fit.width; ++x) {
            PicturePoint p = clientToPicture(fit, 1000, 600, x, fit.y);
            ASSERT_GE(p.x, 0);
            ASSERT_LT(p.x, 1000);
            reached[static_cast<size_t>(p.x)] = true;
        }
        if (fit.width >= 1000) {
            for (int x = 0; x < 1000; ++x) EXPECT_TRUE(reached[static_cast<size_t>(x)]) << x;
        }
    }
}

TEST(SwapRedBlue, EveryLengthAndEveryByte) {
    // Lengths around the four-pixel steps, so the tail after the wide part is covered too.
    for (size_t n : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 17u}) {
        std::vector<uint32_t> from(n), to(n, 0xDEADBEEF);
        for (size_t i = 0; i < n; ++i) from[i] = 0x01020304u * static_cast<uint32_t>(i + 1) ^ 0xA5u;
        swapRedBlue(from.data(), to.data(), n);
        for (size_t i = 0; i < n; ++i) {
            uint32_t p = from[i];
            uint32_t expected = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
            EXPECT_EQ(to[i], expected) << n << " " << i;
        }
    }
    uint32_t ours = 0x00332211u;  // red 0x11, green 0x22, blue 0x33
    uint32_t theirs = 0;
    swapRedBlue(&ours, &theirs, 1);
    EXPECT_EQ(theirs, 0x00112233u);
}

// Stored past the caches, the same pixels as the plain swap: every length around the vector
// steps, from every alignment of the target (the stores need 32-byte alignment), neighbours
// left alone.
TEST(SwapRedBlue, StreamedMatchesThePlainSwap) {
    for (size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 1000u}) {
        for (size_t offset = 0; offset < 8; ++offset) {
            std::vector<uint32_t> from(n);
            for (size_t i = 0; i < n; ++i) from[i] = 0x01020304u * static_cast<uint32_t>(i + 3);
            alignas(32) std::array<uint32_t, 1024 + 16> streamed;
            streamed.fill(0xDEADBEEF);
            std::vector<uint32_t> expected(n);
            swapRedBlue(from.data(), expected.data(), n);
            streamRedBlue(from.data(), streamed.data() + 1 + offset, n);
            endStreamedPixels();
            EXPECT_EQ(streamed[offset], 0xDEADBEEFu) << n << " " << offset;
            EXPECT_EQ(streamed[offset + 1 + n], 0xDEADBEEFu) << n << " " << offset;
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), streamed.begin() + 1 + offset))
                << n << " " << offset;
        }
    }
}

// A present writes only what differs: the answer and the pixels for a picture already shown, one
// pixel changed at each place (wide part, four-pixel part, tail) and a picture never shown.
TEST(SwapRedBlue, ChangedPixelsAloneAreWrittenAndReported) {
    for (size_t n : {0u, 1u, 4u, 7u, 8u, 9u, 12u, 17u, 1000u}) {
        std::vector<uint32_t> picture(n);
        for (size_t i = 0; i < n; ++i) picture[i] = 0x00010203u * static_cast<uint32_t>(i + 7);
        std::vector<uint32_t> shown(n, 0xDEADBEEF);
        std::vector<uint32_t> expected(n);
        swapRedBlue(picture.data(), expected.data(), n);

        EXPECT_EQ(swapRedBlueChanged(picture.data(), shown.data(), n), n > 0) << n;
        EXPECT_EQ(shown, expected) << n;
        EXPECT_FALSE(swapRedBlueChanged(picture.data(), shown.data(), n)) << n;
        EXPECT_EQ(shown, expected) << n;

        for (size_t at : {size_t{0}, n / 2, n - 1}) {
            if (n == 0) break;
            std::vector<uint32_t> changed = picture;
            changed[at] ^= 0x00000001u;  // red, which lands in the other byte
            std::vector<uint32_t> again = expected;
            swapRedBlue(changed.data(), again.data(), n);
            std::vector<uint32_t> target = expected;
            EXPECT_TRUE(swapRedBlueChanged(changed.data(), target.data(), n)) << n << " " << at;
            EXPECT_EQ(target, again) << n << " " << at;
        }
    }
}

// A picture shown at a whole multiple: every pixel repeated factor times, in the window's order
// or ours, at every length the vector and plain parts share; written again, only the copies of a
// changed pixel are touched, and a copy someone else spoiled is put right.
TEST(WidenRow, EachPixelRepeatedAndOnlyChangedCopiesWritten) {
    for (int factor : {1, 2, 3}) {
        for (bool swap : {false, true}) {
            for (size_t n : {0u, 1u, 3u, 4u, 5u, 8u, 9u, 1000u}) {
                std::vector<uint32_t> from(n);
                for (size_t i = 0; i < n; ++i) from[i] = 0x00010203u * static_cast<uint32_t>(i + 7);
                const size_t wide = n * static_cast<size_t>(factor);
                std::vector<uint32_t> expected(wide);
                for (size_t i = 0; i < wide; ++i) {
                    const uint32_t p = from[i / static_cast<size_t>(factor)];
                    expected[i] =
                        swap ? (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu) : p;
                }
                const std::string what =
                    std::to_string(factor) + (swap ? " swap " : " ") + std::to_string(n);
                std::vector<uint32_t> plain(wide + 1, 0xDEADBEEF);
                widenRow(from.data(), plain.data(), n, factor, swap);
                EXPECT_EQ(std::vector<uint32_t>(plain.begin(), plain.end() - 1), expected) << what;
                EXPECT_EQ(plain.back(), 0xDEADBEEFu) << what << ": written past the row";

                std::vector<uint32_t> shown(wide, 0xDEADBEEF);
                EXPECT_EQ(widenRowChanged(from.data(), shown.data(), n, factor, swap), n > 0)
                    << what;
                EXPECT_EQ(shown, expected) << what;
                EXPECT_FALSE(widenRowChanged(from.data(), shown.data(), n, factor, swap)) << what;
                if (n == 0) continue;
                shown[wide - 1] = 0;  // the last copy of the last pixel, spoiled
                EXPECT_TRUE(widenRowChanged(from.data(), shown.data(), n, factor, swap)) << what;
                EXPECT_EQ(shown, expected) << what;
                std::vector<uint32_t> changed = from;
                changed[n / 2] ^= 0x00000001u;
                std::vector<uint32_t> again(wide);
                widenRow(changed.data(), again.data(), n, factor, swap);
                EXPECT_TRUE(widenRowChanged(changed.data(), shown.data(), n, factor, swap)) << what;
                EXPECT_EQ(shown, again) << what;
            }
        }
    }
}

TEST(ErrorBox, LongTextsBreakAtSpacesAndNeverInsideACharacter) {
    std::string words;
    for (int i = 0; i < 20; ++i) words += "address ";
    ErrorBoxLayout layout = layoutErrorBox(1000, 600, words.c_str());
    ASSERT_GT(layout.lines.size(), 2u);
    for (const std::string& line : layout.lines) {
        EXPECT_LE(line.size(), 56u);
        EXPECT_NE(line.front(), ' ');
    }
    // Hangul is three bytes a character: a line ends between characters.
    std::string hangul;
    for (int i = 0; i < 40; ++i) hangul += "주";
    layout = layoutErrorBox(1000, 600, hangul.c_str());
    ASSERT_GE(layout.lines.size(), 2u);
    for (const std::string& line : layout.lines) EXPECT_EQ(line.size() % 3, 0u) << line;
    // The system's texts end in a line break, which is no line of its own.
    layout = layoutErrorBox(1000, 600, "Address already in use\r\n");
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0], "Address already in use");
}

TEST(ErrorBox, TheBoxAndItsButtonLieInsideThePicture) {
    ErrorBoxLayout layout = layoutErrorBox(1000, 600, "Address already in use");
    EXPECT_GE(layout.box.x, 0);
    EXPECT_GE(layout.box.y, 0);
    EXPECT_LE(layout.box.x + layout.box.width, 1000);
    EXPECT_LE(layout.box.y + layout.box.height, 600);
    const FitRect& ok = layout.okButton;
    EXPECT_TRUE(insideRect(layout.box, ok.x, ok.y));
    EXPECT_TRUE(insideRect(layout.box, ok.x + ok.width - 1, ok.y + ok.height - 1));
    EXPECT_TRUE(insideRect(ok, ok.x + ok.width / 2, ok.y + ok.height / 2));
    EXPECT_FALSE(insideRect(ok, ok.x + ok.width, ok.y));
    EXPECT_FALSE(insideRect(ok, ok.x - 1, ok.y));

    Surface picture;
    picture.create(1000, 600, rgb(1, 2, 3));
    drawErrorBox(picture, layout, "bind (Error:10048)", false);
    Colour button = pixelAt(picture, ok.x + 3, ok.y + 3);
    drawErrorBox(picture, layout, "bind (Error:10048)", true);
    EXPECT_NE(pixelAt(picture, ok.x + 3, ok.y + 3), button) << "a held button looks pushed in";
    EXPECT_EQ(pixelAt(picture, 5, 5), rgb(1, 2, 3)) << "the game's picture stays around the box";
}

TEST(Utf8Cut, EndsBeforeAnUnfinishedCharacter) {
    const char* text = "ab\xEC\xA3\xBC";  // "ab" and one three-byte character
    EXPECT_EQ(utf8Cut(text, 5, 10), 5u);
    EXPECT_EQ(utf8Cut(text, 5, 5), 5u);
    EXPECT_EQ(utf8Cut(text, 5, 4), 2u);
    EXPECT_EQ(utf8Cut(text, 5, 3), 2u);
    EXPECT_EQ(utf8Cut(text, 5, 2), 2u);
    EXPECT_EQ(utf8Cut(text, 5, 0), 0u);
}

}  // namespace
