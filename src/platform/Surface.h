#pragma once
// Pixels are ours: every picture and drawing surface is a Surface of 0x00BBGGRR pixels, and all
// composition happens here in portable code, so every backend and every test sees the same pixels.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

using Colour = uint32_t;  // 0x00BBGGRR, red in the low byte, as the game compares colours

constexpr Colour rgb(int r, int g, int b) {
    return static_cast<Colour>(r & 0xFF) | static_cast<Colour>(g & 0xFF) << 8 |
           static_cast<Colour>(b & 0xFF) << 16;
}

// What a pixel read outside a surface yields (GetPixel's CLR_INVALID).
constexpr Colour COLOUR_INVALID = 0xFFFFFFFF;

// Memory for large pictures (a whole frame and more): the backend may place it on pages of
// 2 MB, so a frame copied every 10 ms costs a few address translations instead of hundreds.
// Smaller requests go to the ordinary heap.
constexpr size_t LARGE_PIXEL_BYTES = size_t{2} << 20;
void* allocateLargePixels(size_t bytes);
void freeLargePixels(void* memory, size_t bytes);

template <typename T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < LARGE_PIXEL_BYTES) return static_cast<T*>(::operator new(bytes));
        void* memory = allocateLargePixels(bytes);
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* p, size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < LARGE_PIXEL_BYTES) {
            ::operator delete(p);
        } else {
            freeLargePixels(p, bytes);
        }
    }
    template <typename U>
    bool operator==(const PixelAllocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const PixelAllocator<U>&) const {
        return false;
    }
};

using Pixels = std::vector<Colour, PixelAllocator<Colour>>;

// A place on a surface: left, top, width and height.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Where drawing onto a surface went, for one that presents only what moved: while `to` is set,
// every copy, blend, rectangle and text drawn onto the surface adds its place (clipped to the
// surface; text as textPlace). A copy of the surface does not take it along.
struct DrawnPlaces {
    std::vector<PixelRect>* to = nullptr;
    DrawnPlaces() = default;
    DrawnPlaces(const DrawnPlaces&) {}
    DrawnPlaces& operator=(const DrawnPlaces&) { return *this; }
};

struct Surface {
    int width = 0;
    int height = 0;
    Pixels pixels;  // row-major, width * height
    DrawnPlaces drawn;

    bool empty() const { return width <= 0 || height <= 0; }
    // A new surface is black, as a freshly created compatible bitmap is.
    void create(int w, int h, Colour fill = 0);
    void release();
};

inline void noteDrawn(Surface& dst, const PixelRect& place) {
    if (dst.drawn.to != nullptr) dst.drawn.to->push_back(place);
}

// Each operation clips to both surfaces; pixels outside either are left untouched.
void copyRect(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy);
void copyKeyed(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
               Colour key);
// dst = (src * alpha + dst * (255 - alpha)) / 255 per channel, rounded.
void blendConstant(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy,
                   uint8_t alpha);
Colour pixelAt(const Surface& surface, int x, int y);
// Outline of a pen of penWidth (0 counts as 1) filled with the brush; right and bottom exclusive.
void drawRectangle(Surface& dst, int left, int top, int right, int bottom, Colour pen, int penWidth,
                   Colour brush);

// A .bmp file at its own size; a file that is missing or unreadable gives an empty surface.
// The largest picture decoded (the game's largest is 2000 x 600), and the largest bitmap file
// read: that picture at 32 bits, with room for its headers.
constexpr int64_t PICTURE_MAX_PIXELS = int64_t{1} << 25;
constexpr size_t PICTURE_MAX_FILE_BYTES = size_t{PICTURE_MAX_PIXELS} * 4 + (size_t{1} << 20);
Surface loadPicture(const char* path);
// The same from the bytes of a file.
Surface decodePicture(const unsigned char* data, size_t size);
// The two decoders behind it: the direct one takes only uncompressed 24-bit files (the game's
// own), the general one every bitmap that stb_image reads. Both refuse a file too short for the
// pixels it declares. False leaves the surface as it was or empty.
bool decodeBitmapDirect(const unsigned char* data, size_t size, Surface& picture);
bool decodeBitmapGeneral(const unsigned char* data, size_t size, Surface& picture);
