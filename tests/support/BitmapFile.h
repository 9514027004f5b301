// Bitmap files built byte by byte for the picture loader, and a fixture that writes them into the
// run folder under a group's own prefix (groups run side by side there) and removes them after.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Surface.h"

namespace picturetest {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A BITMAPINFOHEADER file; rows are given top first and written bottom-up unless topDown.
inline Bytes bitmapFile(int w, int h, int bits, const std::vector<Colour>& palette,
                        const std::vector<std::vector<uint32_t>>& rows, bool topDown = false) {
    int rowBytes = (w * bits / 8 + 3) / 4 * 4;
    uint32_t paletteBytes = static_cast<uint32_t>(palette.size()) * 4;
    uint32_t offset = 14 + 40 + paletteBytes;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + rowBytes * h);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(w));
    put32(b, static_cast<uint32_t>(topDown ? -h : h));
    put16(b, 1);
    put16(b, static_cast<uint32_t>(bits));
    put32(b, 0);
    put32(b, rowBytes * h);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, static_cast<uint32_t>(palette.size()));
    put32(b, 0);
    for (Colour c : palette) {  // stored blue, green, red, reserved
        b.push_back(static_cast<uint8_t>(c >> 16));
        b.push_back(static_cast<uint8_t>(c >> 8));
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(0);
    }
    for (int i = 0; i < h; ++i) {
        const std::vector<uint32_t>& row = rows[topDown ? i : h - 1 - i];
        size_t start = b.size();
        for (uint32_t v : row) {
            if (bits == 8) {
                b.push_back(static_cast<uint8_t>(v));
            } else {
                b.push_back(static_cast<uint8_t>(v >> 16));
                b.push_back(static_cast<uint8_t>(v >> 8));
                b.push_back(static_cast<uint8_t>(v));
            }
        }
        while (b.size() - start < static_cast<size_t>(rowBytes)) b.push_back(0xEE);
    }
    return b;
}

class ScratchPictures : public ::testing::Test {
protected:
    explicit ScratchPictures(const char* filePrefix) : prefix(filePrefix) {}
    std::string write(const std::string& name, const Bytes& bytes) {
        std::string path = prefix + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        written.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const std::string& p : written) std::remove(p.c_str());
    }
    std::vector<std::string> written;

private:
    std::string prefix;
};

}  // namespace picturetest
