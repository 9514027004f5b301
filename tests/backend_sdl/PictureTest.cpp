// The sdl backend's picture loader with a file name beyond ASCII.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BitmapFile.h"
#include "platform/Surface.h"

namespace {

using namespace picturetest;

class LoadPicture : public ScratchPictures {
protected:
    LoadPicture() : ScratchPictures("backend_sdl_test_") {}
};

// The test writes the file through fopen, which takes UTF-8 names here only.
TEST_F(LoadPicture, HangulFileName) {
    std::vector<std::vector<uint32_t>> rows = {{rgb(7, 8, 9)}};
    Surface s = loadPicture(write("대기실.bmp", bitmapFile(1, 1, 24, {}, rows)).c_str());
    EXPECT_EQ(pixelAt(s, 0, 0), rgb(7, 8, 9));
}

}  // namespace
