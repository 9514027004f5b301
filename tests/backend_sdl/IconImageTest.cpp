// The generated program icon as the sdl backend reads it: from the file beside the run folder
// (Windows reads it as a resource).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/IconImage.h"

namespace {

// Only the native build's folder holds the generator's icon; Windows reads it as a resource.
std::vector<uint8_t> programIcon() {
    const char* run = std::getenv("TALVRIN_RUN_DIR");
    std::string path = std::string(run != nullptr ? run : ".") + "/../talvrin.ico";
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TEST(IconImage, TheGeneratedIconReadsBackWithItsTransparency) {
    std::vector<uint8_t> bytes = programIcon();
    ASSERT_FALSE(bytes.empty()) << "talvrin.ico beside the run folder";
    IconImage icon = decodeIcon(bytes.data(), bytes.size());
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    // The emblem is round: the corners are clear, the middle is painted.
    EXPECT_EQ(icon.argb[0], 0u);
    EXPECT_EQ(icon.argb[31], 0u);
    EXPECT_EQ(icon.argb[31 * 32], 0u);
    EXPECT_EQ(icon.argb[16 * 32 + 16] >> 24, 0xFFu);
    size_t opaque = 0;
    for (uint32_t p : icon.argb) opaque += (p >> 24) == 0xFF ? 1 : 0;
    EXPECT_GT(opaque, 300u);
    EXPECT_LT(opaque, 1024u);
}

TEST(IconImage, DamagedFilesGiveNoIcon) {
    std::vector<uint8_t> bytes = programIcon();
    ASSERT_GT(bytes.size(), 100u);
    // Cut anywhere: nothing is read past the end.
    for (size_t size : {size_t{0}, size_t{5}, size_t{21}, size_t{22 + 39}, bytes.size() - 1}) {
        EXPECT_TRUE(decodeIcon(bytes.data(), size).empty()) << size;
    }
    std::vector<uint8_t> notIcon = bytes;
    notIcon[2] = 2;  // a cursor file
    EXPECT_TRUE(decodeIcon(notIcon.data(), notIcon.size()).empty());
    std::vector<uint8_t> farOffset = bytes;
    farOffset[18] = 0xFF;  // the image's offset points past the file
    farOffset[19] = 0xFF;
    EXPECT_TRUE(decodeIcon(farOffset.data(), farOffset.size()).empty());
    EXPECT_TRUE(decodeIcon(nullptr, 100).empty());
}

}  // namespace
