#pragma once
// The program's icon file (.ico), read without the system: the backends that have no icon
// resources show the same picture the Windows build carries as resource 101.
#include <cstddef>
#include <cstdint>
#include <vector>

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // 0xAARRGGBB, row-major from the top, transparent pixels 0

    bool empty() const { return width <= 0 || height <= 0; }
};

// The largest image of the file, from its colour rows and its transparency mask; 8-bit paletted
// and 32-bit images are read. Anything else, or a file that is cut short, gives an empty image.
IconImage decodeIcon(const uint8_t* bytes, size_t size);
