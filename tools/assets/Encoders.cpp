/*
 * Builds complete file contents in memory as byte vectors and writes such vectors to disk. Each
 * encoder appends its fields in file order, so sizes are worked out before the data that they
 * describe. The BMP, WAV and ICO encoders use the little-endian helpers, while PNG needs
 * big-endian numbers except inside its deflate blocks. The encoders do no file access and report
 * no errors; that is left to writeFile().
 */
#include "Encoders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace gen {

namespace {

// Writes the low byte first whatever the host's byte order, so 0x1234 becomes 34 12. Bits above
// the lower 16 are dropped.
void put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x & 0xFF));
    v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

// Copies exactly four characters without a terminator, so the tag must have at least four.
void putTag(std::vector<uint8_t>& v, const char* tag) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(tag[i]));
}

// Holds one entry per pixel, duplicates included, so frequent colours weigh more in the median and
// in the average.
struct ColourBox {
    std::vector<Rgb8> colours;
};

int channel(const Rgb8& c, int k) { return k == 0 ? c.r : (k == 1 ? c.g : c.b); }

// Median cut: split the box with the widest channel range until there are enough boxes.
std::vector<Rgb8> medianCut(std::vector<Rgb8> colours, size_t maxColours) {
    std::vector<ColourBox> boxes{ColourBox{std::move(colours)}};
    while (boxes.size() < maxColours) {
        // best stays at -1 when no box has two differing colours, which is the sign to stop early.
        int best = -1, bestChannel = 0, bestRange = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].colours.size() < 2) continue;
            for (int k = 0; k < 3; ++k) {
                int lo = 255, hi = 0;
                for (auto& c : boxes[i].colours) {
                    lo = std::min(lo, channel(c, k));
                    hi = std::max(hi, channel(c, k));
                }
                // The strict comparison settles ties in favour of the earlier box and channel,
                // which keeps the result repeatable.
                if (hi - lo > bestRange) {
                    bestRange = hi - lo;
                    best = static_cast<int>(i);
                    bestChannel = k;
                }
            }
        }
        if (best < 0) break;
        auto& cs = boxes[best].colours;
        // A stable sort keeps equal values in their existing order, so the same picture gives the
        // same palette with any standard library.
        std::stable_sort(cs.begin(), cs.end(), [&](const Rgb8& a, const Rgb8& b) {
            return channel(a, bestChannel) < channel(b, bestChannel);
        });
        // The cut goes by count, not by value. The chosen box has at least two entries, so neither
        // half is empty: five split into two and three. Equal colours can land on both sides, so
        // the palette may hold a colour twice.
        size_t half = cs.size() / 2;
        ColourBox upper{std::vector<Rgb8>(cs.begin() + static_cast<long>(half), cs.end())};
        cs.resize(half);
        // Must stay the last use of this round's box: push_back may move the vector's storage and
        // leave the reference cs dangling.
        boxes.push_back(std::move(upper));
    }
    std::vector<Rgb8> palette;
    for (auto& b : boxes) {
        // A box is empty only when the input had no colours at all; skipping it avoids a division
        // by zero and returns an empty palette.
        if (b.colours.empty()) continue;
        long r = 0, g = 0, bl = 0;
        for (auto& c : b.colours) r += c.r, g += c.g, bl += c.b;
        long n = static_cast<long>(b.colours.size());
        // Adding n / 2 rounds to the nearest whole number: a sum of 5 over 2 pixels gives 3, not
        // 2.
        palette.push_back(Rgb8{static_cast<uint8_t>((r + n / 2) / n),
                               static_cast<uint8_t>((g + n / 2) / n),
                               static_cast<uint8_t>((bl + n / 2) / n)});
    }
    return palette;
}

}  // namespace

std::vector<uint8_t> encodeBmp(const Picture& p) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(p.width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(p.height);
    std::vector<uint8_t> v;
    v.reserve(54 + dataBytes);
    v.push_back('B');
    v.push_back('M');
    put32(v, 54 + dataBytes);
    put32(v, 0);
    // The pixels start after the 14-byte file header and the 40-byte info header.
    put32(v, 54);
    put32(v, 40);
    put32(v, static_cast<uint32_t>(p.width));
    put32(v, static_cast<uint32_t>(p.height));  // positive: bottom-up rows
    put16(v, 1);
    put16(v, 24);
    put32(v, 0);  // BI_RGB
    put32(v, dataBytes);
    put32(v, 2835);  // 72 dpi
    put32(v, 2835);
    put32(v, 0);
    put32(v, 0);
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            const Rgb8& c = p.at(x, y);
            // BMP stores blue first.
            v.push_back(c.b);
            v.push_back(c.g);
            v.push_back(c.r);
        }
        for (uint32_t pad = static_cast<uint32_t>(p.width) * 3; pad < rowBytes; ++pad)
            v.push_back(0);
    }
    return v;
}

// With more than one channel the samples must already be interleaved, because they are written in
// the order given.
std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples, int sampleRate, int channels) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> v;
    v.reserve(44 + dataBytes);
    putTag(v, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 make 36.
    put32(v, 36 + dataBytes);
    putTag(v, "WAVE");
    putTag(v, "fmt ");
    put32(v, 16);
    put16(v, 1);  // PCM
    put16(v, static_cast<uint32_t>(channels));
    put32(v, static_cast<uint32_t>(sampleRate));
    // Bytes per second: 22050 Hz in stereo gives 22050 * 2 * 2 = 88200.
    put32(v, static_cast<uint32_t>(sampleRate * channels * 2));
    put16(v, static_cast<uint32_t>(channels * 2));
    put16(v, 16);
    putTag(v, "data");
    put32(v, dataBytes);
    for (int16_t s : samples) put16(v, static_cast<uint16_t>(s));
    return v;
}

// Reads the top-left 32 x 32 pixels of the canvas. Colours are quantised first, then the
// directory, bitmap header, palette, colour rows and mask are written in that order.
std::vector<uint8_t> encodeIco8(const Canvas& icon) {
    const int n = 32;
    std::vector<Rgb8> opaque;
    std::vector<bool> shown(n * n);
    std::vector<Rgb8> rgb(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            Col c = icon.get(x, y);
            shown[y * n + x] = c.a >= 0.5f;
            rgb[y * n + x] = toRgb8(c);
            // Transparent pixels are kept out, so they take no palette entries from visible
            // colours.
            if (shown[y * n + x]) opaque.push_back(rgb[y * n + x]);
        }
    // Index 0 stays black for the transparent pixels, as icon editors write them.
    std::vector<Rgb8> palette{Rgb8{0, 0, 0}};
    for (auto& c : medianCut(opaque, 255)) palette.push_back(c);
    // Remembered before the padding to 256, so that nearest() never picks one of the black filler
    // entries.
    const size_t used = palette.size();
    palette.resize(256, Rgb8{0, 0, 0});

    // The search starts at 1 because index 0 is reserved for transparent pixels. The weights make
    // a difference in green count most and one in blue least. It is called just for visible
    // pixels, so at least one palette entry exists.
    auto nearest = [&](const Rgb8& c) {
        int best = 1;
        long bestD = -1;
        for (size_t i = 1; i < used; ++i) {
            long dr = c.r - palette[i].r, dg = c.g - palette[i].g, db = c.b - palette[i].b;
            long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = static_cast<int>(i);
            }
        }
        return static_cast<uint8_t>(best);
    };

    // One byte per pixel gives 1024, and one bit per pixel gives 4 bytes a row, 128 in all. Both
    // row lengths are multiples of four already, so no padding is needed.
    const uint32_t xorBytes = n * n, andBytes = 4 * n;
    const uint32_t imageBytes = 40 + 256 * 4 + xorBytes + andBytes;
    std::vector<uint8_t> v;
    put16(v, 0);
    put16(v, 1);  // icon
    put16(v, 1);  // one image
    v.push_back(n);
    v.push_back(n);
    v.push_back(0);  // 256 colours
    v.push_back(0);
    put16(v, 1);
    put16(v, 8);
    put32(v, imageBytes);
    // The image starts after the 6-byte directory header and one 16-byte entry.
    put32(v, 22);
    put32(v, 40);
    put32(v, n);
    put32(v, n * 2);  // colour rows and mask rows
    put16(v, 1);
    put16(v, 8);
    put32(v, 0);
    put32(v, xorBytes + andBytes);
    put32(v, 0);
    put32(v, 0);
    put32(v, 256);
    put32(v, 0);
    for (auto& c : palette) {
        v.push_back(c.b);
        v.push_back(c.g);
        v.push_back(c.r);
        v.push_back(0);
    }
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x) v.push_back(shown[y * n + x] ? nearest(rgb[y * n + x]) : 0);
    for (int y = n - 1; y >= 0; --y)
        for (int byte = 0; byte < 4; ++byte) {
            // In the mask a set bit means transparent, and the leftmost pixel takes the highest
            // bit.
            uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (!shown[y * n + byte * 8 + bit]) bits |= static_cast<uint8_t>(0x80 >> bit);
            v.push_back(bits);
        }
    return v;
}

namespace {

void putBig32(std::vector<uint8_t>& v, uint32_t x) {
    for (int shift = 24; shift >= 0; shift -= 8) v.push_back(static_cast<uint8_t>(x >> shift));
}

uint32_t crc32(const uint8_t* bytes, size_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    putBig32(png, static_cast<uint32_t>(data.size()));
    // Taken after the length field, because a chunk's checksum covers its type and data but not
    // its length.
    const size_t start = png.size();
    putTag(png, type);
    png.insert(png.end(), data.begin(), data.end());
    putBig32(png, crc32(png.data() + start, png.size() - start));
}

}  // namespace

std::vector<uint8_t> encodePng(const Canvas& picture) {
    const int w = picture.width(), h = picture.height();
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < w; ++x) {
            Col c = picture.get(x, y);
            // Fully transparent pixels get one fixed colour, so an invisible leftover colour can't
            // change the file.
            Rgb8 rgb = c.a > 0 ? toRgb8(c) : Rgb8{};
            raw.push_back(rgb.r);
            raw.push_back(rgb.g);
            raw.push_back(rgb.b);
            raw.push_back(static_cast<uint8_t>(std::lround(clamp01(c.a) * 255)));
        }
    }
    std::vector<uint8_t> z{0x78, 0x01};
    // A stored block has a 16-bit length, so longer data is split. A 256 x 256 picture has 262400
    // raw bytes and takes five blocks.
    const size_t BLOCK = 65535;
    for (size_t at = 0; at < raw.size() || at == 0; at += BLOCK) {
        const size_t n = std::min(BLOCK, raw.size() - at);
        // The flag marks the last block. Stored data begins on a byte boundary, so the three
        // header bits fill a whole byte.
        z.push_back(at + n >= raw.size() ? 1 : 0);
        put16(z, static_cast<uint32_t>(n));
        // The length is repeated with its bits inverted, as deflate requires for stored blocks.
        put16(z, static_cast<uint32_t>(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + static_cast<long>(at),
                 raw.begin() + static_cast<long>(at + n));
        if (raw.empty()) break;
    }
    // Adler-32 runs over the raw bytes, not over the blocks with their headers, and closes the
    // zlib stream.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(z, (b << 16) | a);

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, static_cast<uint32_t>(w));
    putBig32(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", z);
    putChunk(png, "IEND", {});
    return png;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p = std::filesystem::u8path(path);
    std::error_code ec;
    // The error code isn't looked at here: if the folder can't be made, opening the file fails and
    // is reported below. A bare file name has no parent and skips this.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "talvrin_assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The text goes through the binary path, so line ends are written just as they are given.
bool writeText(const std::string& path, const std::string& text) {
    return writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace gen
