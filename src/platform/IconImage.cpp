/*
 * Reads an icon file from memory and gives back its largest readable picture. decodeIcon walks the
 * directory of 16-byte entries and hands each image that lies inside the file to decodeImage,
 * which checks its header and sizes before it touches a pixel. An image that fails a check comes
 * back empty and the walk goes on to the next.
 */
#include "platform/IconImage.h"

namespace {

constexpr int LARGEST_SIDE = 256;

uint32_t read16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
uint32_t read32(const uint8_t* p) { return read16(p) | read16(p + 2) << 16; }

// Rows of a bitmap are padded to whole 32-bit words.
size_t rowBytes(int width, int bits) {
    // Five 8-bit pixels are 40 bits: 40 + 31 = 71, which is two whole words, so 8 bytes.
    return (static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32 * 4;
}

IconImage decodeImage(const uint8_t* image, size_t size) {
    IconImage out;
    if (size < 40 || read32(image) < 40) return out;
    uint32_t headerSize = read32(image);
    auto width = static_cast<int32_t>(read32(image + 4));
    auto doubledHeight = static_cast<int32_t>(read32(image + 8));
    uint32_t bits = read16(image + 14);
    uint32_t compression = read32(image + 16);
    uint32_t coloursUsed = read32(image + 32);
    // The header counts the colour rows and the mask rows together, so a picture 32 high says 64.
    int32_t height = doubledHeight / 2;
    if (width <= 0 || height <= 0 || width > LARGEST_SIDE || height > LARGEST_SIDE ||
        compression != 0 || (bits != 8 && bits != 32) || headerSize > size) {
        return out;
    }
    // A count of 0 stands for the full 256 colours, and the colour rows start right after the
    // palette, so a wrong count would shift them all.
    size_t paletteEntries =
        bits == 8 ? (coloursUsed == 0 || coloursUsed > 256 ? 256 : coloursUsed) : 0;
    size_t paletteAt = headerSize;
    size_t colourAt = paletteAt + paletteEntries * 4;
    size_t colourRow = rowBytes(width, static_cast<int>(bits));
    size_t maskAt = colourAt + colourRow * static_cast<size_t>(height);
    size_t maskRow = rowBytes(width, 1);
    if (maskAt + maskRow * static_cast<size_t>(height) > size) return out;

    out.width = width;
    out.height = height;
    out.argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        // Bitmap rows run from the bottom up.
        size_t fileRow = static_cast<size_t>(height - 1 - y);
        const uint8_t* colours = image + colourAt + fileRow * colourRow;
        const uint8_t* mask = image + maskAt + fileRow * maskRow;
        for (int x = 0; x < width; ++x) {
            bool hidden = (mask[x / 8] & (0x80 >> (x % 8))) != 0;
            uint32_t pixel = 0;
            if (bits == 8) {
                size_t index = colours[x];
                // An index past the palette would read colour bytes as an entry; the pixel stays
                // transparent instead.
                if (index >= paletteEntries) continue;
                const uint8_t* bgr = image + paletteAt + index * 4;
                pixel = 0xFF000000u | static_cast<uint32_t>(bgr[2]) << 16 |
                        static_cast<uint32_t>(bgr[1]) << 8 | bgr[0];
            } else {
                pixel = read32(colours + static_cast<size_t>(x) * 4);
            }
            out.argb[static_cast<size_t>(y) * static_cast<size_t>(width) + x] = hidden ? 0 : pixel;
        }
    }
    return out;
}

}  // namespace

IconImage decodeIcon(const uint8_t* bytes, size_t size) {
    IconImage best;
    if (bytes == nullptr || size < 6 || read16(bytes) != 0 || read16(bytes + 2) != 1) return best;
    size_t count = read16(bytes + 4);
    for (size_t i = 0; i < count; ++i) {
        size_t entry = 6 + i * 16;
        if (entry + 16 > size) break;
        size_t imageSize = read32(bytes + entry + 8);
        size_t imageAt = read32(bytes + entry + 12);
        // Written as a subtraction, which cannot wrap because imageAt is already known to be below
        // size.
        if (imageAt >= size || imageSize > size - imageAt) continue;
        IconImage image = decodeImage(bytes + imageAt, imageSize);
        // Only a larger area replaces the best, so of two equal images the first in the file wins.
        if (!image.empty() && image.width * image.height > best.width * best.height) {
            best = std::move(image);
        }
    }
    return best;
}
