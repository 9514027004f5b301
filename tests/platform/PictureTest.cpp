/*
 * Checks that bitmap files turn into the right pixels and that damaged ones are refused. The
 * LoadPicture tests build a file's bytes with bitmapFile, write them to disk and load them by
 * path. The PictureDecoders tests give the bytes straight to decodeBitmapDirect and
 * decodeBitmapGeneral and compare the results. The direct decoder may turn a file down, but it may
 * not produce a different picture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BitmapFile.h"
#include "platform/Surface.h"

using namespace picturetest;

namespace {

class LoadPicture : public ScratchPictures {
protected:
    LoadPicture() : ScratchPictures("platform_test_") {}
};

TEST_F(LoadPicture, TrueColourRowsComeTopFirstAsRgbValues) {
    // Three pixels a row: the row padding and the bottom-up order both matter.
    std::vector<std::vector<uint32_t>> rows = {
        {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)},
        {rgb(1, 2, 3), rgb(250, 128, 7), rgb(255, 255, 255)},
    };
    // Three 24-bit pixels take 9 bytes and bitmap rows are filled up to a multiple of 4, so each
    // row carries 3 bytes of padding. The temporary path string lives until the whole statement
    // ends, which keeps the c_str() pointer valid during the load.
    Surface s = loadPicture(write("true.bmp", bitmapFile(3, 2, 24, {}, rows)).c_str());
    ASSERT_EQ(s.width, 3);
    ASSERT_EQ(s.height, 2);
    Pixels want = {rows[0][0], rows[0][1], rows[0][2], rows[1][0], rows[1][1], rows[1][2]};
    EXPECT_EQ(s.pixels, want);
}

TEST_F(LoadPicture, TopDownFileKeepsItsOrder) {
    std::vector<std::vector<uint32_t>> rows = {{rgb(10, 20, 30)}, {rgb(40, 50, 60)}};
    // The last argument asks for a top-down file; a loader that always flipped the rows would swap
    // the two pixels.
    Surface s = loadPicture(write("topdown.bmp", bitmapFile(1, 2, 24, {}, rows, true)).c_str());
    ASSERT_EQ(s.height, 2);
    EXPECT_EQ(pixelAt(s, 0, 0), rgb(10, 20, 30));
    EXPECT_EQ(pixelAt(s, 0, 1), rgb(40, 50, 60));
}

TEST_F(LoadPicture, PaletteIndicesBecomeTheirColours) {
    std::vector<Colour> palette = {rgb(1, 0, 0), rgb(0, 0, 0), rgb(255, 0, 255), rgb(12, 34, 56)};
    // Five one-byte indices also need 3 bytes of padding, and no two rows are alike, so a skewed
    // or flipped row shows.
    std::vector<std::vector<uint32_t>> rows = {{0, 1, 2, 3, 0}, {3, 3, 2, 1, 0}, {2, 0, 0, 0, 1}};
    Surface s = loadPicture(write("palette.bmp", bitmapFile(5, 3, 8, palette, rows)).c_str());
    ASSERT_EQ(s.width, 5);
    ASSERT_EQ(s.height, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(pixelAt(s, x, y), palette[rows[y][x]]) << x << "," << y;
        }
    }
}

TEST_F(LoadPicture, MissingOrUnreadableGivesEmptyPicture) {
    EXPECT_TRUE(loadPicture("platform_test_no_such_file.bmp").empty());
    EXPECT_TRUE(loadPicture("").empty());
    EXPECT_TRUE(loadPicture(nullptr).empty());
    Bytes garbage;
    // A fixed pattern, so a failure repeats. It starts with 11 and 48, not with the letters BM.
    for (int i = 0; i < 300; ++i) garbage.push_back(static_cast<uint8_t>(i * 37 + 11));
    EXPECT_TRUE(loadPicture(write("garbage.bmp", garbage).c_str()).empty());
    Bytes header = bitmapFile(4, 4, 24, {}, std::vector<std::vector<uint32_t>>(4, {0, 0, 0, 0}));
    // The width field starts at byte 18, so the file ends halfway through it.
    header.resize(20);  // cut inside the header
    EXPECT_TRUE(loadPicture(write("cut.bmp", header).c_str()).empty());
    // Another picture format under a .bmp name is no bitmap.
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
    EXPECT_TRUE(loadPicture(write("png.bmp", png).c_str()).empty());
}

TEST_F(LoadPicture, DeclaredSizeMustFitTheFile) {
    // A tiny file declaring a huge picture gives nothing instead of gigabytes of pixels.
    std::vector<std::vector<uint32_t>> rows(2, std::vector<uint32_t>(2, rgb(9, 8, 7)));
    Bytes whole = bitmapFile(2, 2, 24, {}, rows);
    // The unchanged file must load, or the refusals below would prove nothing about the changed
    // fields.
    EXPECT_EQ(loadPicture(write("whole.bmp", whole).c_str()).width, 2);
    struct Case {
        int32_t width, height;
        bool cutRows;
        uint32_t compression;
    };
    // The square case needs 3 times 2 to the 40th bytes, which wraps to 0 in 32 bits, so a size
    // check done in 32 bits would let it through.
    const Case cases[] = {
        {851459, 256, false, 0},  // pixels far beyond the file
        {2, 2, true, 0},          // the last row cut off
        {1 << 20, 1 << 20, false, 0},
        {-4, 2, false, 0},
        {0, 2, false, 0},
        {4, 1 << 16, false, 0xFFFFFFFFu},  // no decoder's compression: rows from nothing
    };
    for (const Case& c : cases) {
        Bytes bytes = whole;
        for (int i = 0; i < 4; ++i) {
            // Header fields are stored low byte first: 851459 is 0x0CFE03 and becomes 03 FE 0C 00.
            // The cast to unsigned keeps the shift of -4 well defined, giving FC FF FF FF.
            bytes[18 + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.width) >> (8 * i));
            bytes[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.height) >> (8 * i));
            bytes[30 + i] = static_cast<uint8_t>(c.compression >> (8 * i));
        }
        // Each row is 6 bytes of pixels and 2 of padding, so losing 4 bytes reaches into the last
        // stored pixel.
        if (c.cutRows) bytes.resize(bytes.size() - 4);
        EXPECT_TRUE(loadPicture(write("declared.bmp", bytes).c_str()).empty())
            << c.width << " x " << c.height;
    }
}

}  // namespace

namespace {

// The direct decoder must give stb_image's pixels for every file it takes.
void expectSameAsGeneral(const Bytes& bytes, const std::string& what) {
    Surface direct, general;
    // A failed assert leaves only this helper, so the loops in the callers go on to the next file.
    ASSERT_TRUE(decodeBitmapDirect(bytes.data(), bytes.size(), direct)) << what;
    ASSERT_TRUE(decodeBitmapGeneral(bytes.data(), bytes.size(), general)) << what;
    EXPECT_EQ(direct.width, general.width) << what;
    EXPECT_EQ(direct.height, general.height) << what;
    // Compared inside EXPECT_TRUE so that a mismatch does not print whole pixel arrays.
    EXPECT_TRUE(direct.pixels == general.pixels) << what;
}

TEST(PictureDecoders, DirectMatchesGeneralOnTrueColourFiles) {
    // Widths 1 to 6 need 1, 2, 3, 0, 1 and 2 bytes of row padding, so every possible amount
    // occurs.
    for (int w = 1; w <= 6; ++w) {
        for (int h : {1, 2, 5}) {
            std::vector<std::vector<uint32_t>> rows(h, std::vector<uint32_t>(w));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) rows[y][x] = rgb(x * 40 + 3, y * 50 + 1, x * y + 7);
            for (bool topDown : {false, true}) {
                const std::string what = std::to_string(w) + " x " + std::to_string(h) +
                                         (topDown ? " top-down" : " bottom-up");
                expectSameAsGeneral(bitmapFile(w, h, 24, {}, rows, topDown), what);
            }
        }
    }
}

TEST(PictureDecoders, DirectLeavesOtherFilesToTheGeneral) {
    // The value 1 serves both as a palette index, which needs two palette entries, and as a 24-bit
    // colour.
    std::vector<std::vector<uint32_t>> rows(2, std::vector<uint32_t>(2, 1));
    Surface s;
    EXPECT_FALSE(decodeBitmapDirect(bitmapFile(2, 2, 8, {rgb(1, 2, 3), rgb(4, 5, 6)}, rows).data(),
                                    bitmapFile(2, 2, 8, {rgb(1, 2, 3), rgb(4, 5, 6)}, rows).size(),
                                    s));
    Bytes compressed = bitmapFile(2, 2, 24, {}, rows);
    compressed[30] = 1;
    EXPECT_FALSE(decodeBitmapDirect(compressed.data(), compressed.size(), s));
    Bytes cut = bitmapFile(2, 2, 24, {}, rows);
    // The lost byte is only row padding, yet both decoders must still refuse the file.
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(decodeBitmapDirect(cut.data(), cut.size(), s));
    EXPECT_FALSE(decodeBitmapGeneral(cut.data(), cut.size(), s));
    // Pixels said to start inside the headers, or after a gap: stb_image refuses both, and so
    // must the direct decoder, or the two would give different pictures.
    for (uint8_t offset : {uint8_t{20}, uint8_t{64}}) {
        Bytes moved = bitmapFile(2, 2, 24, {}, rows);
        // Ten filler bytes after the 54 header bytes move the pixels to 64, so that offset is
        // truthful while 20 points into the headers. Byte 10 is the low byte of the offset field.
        moved.insert(moved.begin() + 54, 10, 0xAB);
        moved[10] = offset;
        EXPECT_FALSE(decodeBitmapDirect(moved.data(), moved.size(), s)) << int{offset};
        EXPECT_FALSE(decodeBitmapGeneral(moved.data(), moved.size(), s)) << int{offset};
    }
}

// Every picture the game ships, read by both decoders.
TEST(PictureDecoders, DirectMatchesGeneralOnTheGamePictures) {
    int compared = 0;
    std::error_code error;
    // With an error code a missing folder gives an empty loop instead of an exception, and the
    // count at the end turns that into a failure.
    for (const auto& entry : std::filesystem::directory_iterator("./image", error)) {
        if (entry.path().extension() != ".bmp") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        expectSameAsGeneral(bytes, entry.path().string());
        ++compared;
    }
    EXPECT_GT(compared, 50) << "run in the run folder";
}

}  // namespace
