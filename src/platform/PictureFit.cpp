/*
 * Places a fixed-size picture in a client area, maps client positions back to picture pixels, and
 * converts rows of pixels on their way to the screen. The rectangle from fitPicture is what the
 * multiple tests and clientToPicture take back, so all of them agree on the scale. Each row
 * function starts with the widest vector loop available and hands its index on to narrower loops,
 * the scalar one finishing the row. AVX2 is chosen at run time and SSE2 at build time. Rows
 * written by streamRedBlue need endStreamedPixels before another reader is told of them.
 */
#include "platform/PictureFit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define TALVRIN_X86_DISPATCH 1
#endif

// A size that is zero or negative, as a client area can have, gives the all-zero rectangle, which
// the functions below recognise as empty.
FitRect fitPicture(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight) {
    FitRect fit;
    if (pictureWidth <= 0 || pictureHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) {
        return fit;
    }
    // Compared as products, so no rounding decides which side touches the client's edge.
    int64_t wide = int64_t{clientWidth} * pictureHeight;
    int64_t tall = int64_t{clientHeight} * pictureWidth;
    // An 800x600 picture in a 1920x1080 client gives wide = 1152000 and tall = 864000, so the
    // height fills the client, the width becomes 864000 / 600 = 1440, and x is (1920 - 1440) / 2 =
    // 240.
    if (wide >= tall) {
        fit.height = clientHeight;
        // Adding half the divisor first rounds the quotient to the nearest pixel instead of down.
        fit.width = static_cast<int>((tall + pictureHeight / 2) / pictureHeight);
    } else {
        fit.width = clientWidth;
        fit.height = static_cast<int>((wide + pictureWidth / 2) / pictureWidth);
    }
    // A very flat or narrow picture can round to nothing: 1000x1 in a 100x100 client gives (100 +
    // 500) / 1000 = 0 rows. One pixel is kept, so a fit of positive sizes is never taken for an
    // empty one.
    if (fit.width < 1) fit.width = 1;
    if (fit.height < 1) fit.height = 1;
    fit.x = (clientWidth - fit.width) / 2;
    fit.y = (clientHeight - fit.height) / 2;
    return fit;
}

bool wholeMultiple(const FitRect& fit, int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || fit.width <= 0 || fit.height <= 0) {
        return false;
    }
    // Both axes must divide evenly and by the same factor. 1600x1200 for an 800x600 picture passes
    // with 2; 1440x1080 fails because 1440 % 800 is 640. A picture shown smaller than its size
    // fails too, the remainder then being the shown size itself.
    return fit.width % pictureWidth == 0 && fit.height % pictureHeight == 0 &&
           fit.width / pictureWidth == fit.height / pictureHeight;
}

int wholeFactor(const FitRect& fit, int pictureWidth, int pictureHeight) {
    return wholeMultiple(fit, pictureWidth, pictureHeight) ? fit.width / pictureWidth : 0;
}

namespace {

// Rounds towards minus infinity, so a position just left of the picture is -1, not 0.
int floorDivide(int64_t value, int64_t by) {
    // Integer division in C++ drops the fraction towards zero, so -1 / 2 is 0 with remainder -1. A
    // remainder with differing signs means the true quotient lies below, and q goes down to -1.
    int64_t q = value / by;
    if ((value % by != 0) && ((value < 0) != (by < 0))) --q;
    return static_cast<int>(q);
}

}  // namespace

PicturePoint clientToPicture(const FitRect& fit, int pictureWidth, int pictureHeight, int clientX,
                             int clientY) {
    PicturePoint point{clientX, clientY};
    // With an empty rectangle there is no scale to divide by, so the client position comes back
    // unchanged.
    if (fit.width <= 0 || fit.height <= 0) {
        return point;
    }
    // Multiplying before dividing keeps the fraction, and 64 bits hold the product. With x = 240
    // and 1440 shown for 800 pixels, client 960 gives 720 * 800 / 1440 = 400, client 239 gives -1,
    // and client 1680 gives 800, the first position past the picture.
    point.x = floorDivide(int64_t{clientX - fit.x} * pictureWidth, fit.width);
    point.y = floorDivide(int64_t{clientY - fit.y} * pictureHeight, fit.height);
    return point;
}

namespace {

// Green and the top byte stay in place while the lowest and third bytes trade: 0x00112233 becomes
// 0x00332211. Applying it twice restores the pixel.
uint32_t swapRedBlue1(uint32_t p) {
    return (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
}

}  // namespace

#if defined(TALVRIN_X86_DISPATCH)
namespace {

// One byte shuffle for eight pixels, where the processor has AVX2 (chosen at run time).
__attribute__((target("avx2"))) size_t swapRedBlueAvx2(const uint32_t* from, uint32_t* to,
                                                       size_t count) {
    // The shuffle works within each 128-bit half, so the same sixteen indices appear twice.
    // Indices 3, 7, 11 and 15 stay put, which keeps the top bytes.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2,
                                           1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_shuffle_epi8(p, order));
    }
    // The count of pixels done, a multiple of eight; the caller converts the rest.
    return i;
}

// Stores that go past the caches: the lines are not read before they are written.
__attribute__((target("avx2"))) size_t streamRedBlueAvx2(const uint32_t* from, uint32_t* to,
                                                         size_t count) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2,
                                           1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    size_t i = 0;
    // A streaming store faults unless its address is a multiple of 32, so single pixels are
    // written until the target reaches one. A row starting 8 bytes past such an address takes six.
    // The source may still be unaligned, hence the unaligned load below.
    while (i < count && (reinterpret_cast<uintptr_t>(to + i) & 31) != 0) {
        to[i] = swapRedBlue1(from[i]);
        ++i;
    }
    for (; i + 8 <= count; i += 8) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i), _mm256_shuffle_epi8(p, order));
    }
    _mm256_zeroupper();
    return i;
}

__attribute__((target("avx2"))) size_t swapRedBlueChangedAvx2(const uint32_t* from, uint32_t* to,
                                                              size_t count, bool& changed) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2,
                                           1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i p = _mm256_shuffle_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)), order);
        __m256i* at = reinterpret_cast<__m256i*>(to + i);
        // A mask of -1 means all 32 bytes are equal. One differing pixel stores the whole group,
        // the other seven receiving the value they already hold. The flag is only ever raised
        // here, so the caller must start it at false.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(p, _mm256_loadu_si256(at))) != -1) {
            _mm256_storeu_si256(at, p);
            changed = true;
        }
    }
    _mm256_zeroupper();
    return i;
}

bool hasAvx2() {
    // The processor is asked once; later calls read the stored answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}  // namespace
#endif

namespace {

#if defined(__SSE2__)
// Four pixels at once by masks and shifts: SSE2 has no byte shuffle.
__m128i swapRedBlue4(__m128i p) {
    const __m128i greenAndTop = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i low = _mm_set1_epi32(0x000000FF);
    // The right shift also brings the top byte down, so the mask has to follow it; on the left
    // move the mask comes first, leaving only the lowest byte to travel.
    return _mm_or_si128(_mm_and_si128(p, greenAndTop),
                        _mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, low), 16),
                                     _mm_and_si128(_mm_srli_epi32(p, 16), low)));
}
#endif

}  // namespace

void streamRedBlue(const uint32_t* from, uint32_t* to, size_t count) {
#if defined(TALVRIN_X86_DISPATCH)
    if (hasAvx2()) {
        // The streaming loop stops at the last full group of eight, and up to seven pixels follow
        // with ordinary stores.
        for (size_t i = streamRedBlueAvx2(from, to, count); i < count; ++i) {
            to[i] = swapRedBlue1(from[i]);
        }
        return;
    }
#endif
    swapRedBlue(from, to, count);
}

void endStreamedPixels() {
#if defined(__SSE2__)
    // Streaming stores are weakly ordered, so without the fence a later store that announces the
    // picture could become visible before its pixels.
    _mm_sfence();
#endif
}

void swapRedBlue(const uint32_t* from, uint32_t* to, size_t count) {
    size_t i = 0;
#if defined(TALVRIN_X86_DISPATCH)
    // The index carries on from loop to loop: of 15 pixels AVX2 takes 8, SSE2 the next 4, and the
    // scalar loop the last 3.
    if (hasAvx2()) i = swapRedBlueAvx2(from, to, count);
#endif
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         swapRedBlue4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i))));
    }
#endif
    for (; i < count; ++i) to[i] = swapRedBlue1(from[i]);
}

namespace {

// Where the same pixel is written factor times, a pixel differs when its first copy does or any
// other copy does; all are compared, so a row written by someone else is still put right.
template <bool compare>
bool widen(const uint32_t* from, uint32_t* to, size_t count, int factor, bool swap) {
    // The output grows faster than the input is read, so the rows must not overlap: at factor 2
    // the first four pixels already fill eight places.
    bool changed = false;
    size_t i = 0;
#if defined(__SSE2__)
    if (factor == 2) {
        for (; i + 4 <= count; i += 4) {
            __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            if (swap) p = swapRedBlue4(p);
            // Interleaving p with itself doubles each pixel: a b c d becomes a a b b and c c d d,
            // stored one after the other from to + 2 * i.
            const __m128i halves[2] = {_mm_unpacklo_epi32(p, p), _mm_unpackhi_epi32(p, p)};
            for (int h = 0; h < 2; ++h) {
                __m128i* at = reinterpret_cast<__m128i*>(to + 2 * i + 4 * h);
                // Without compare the condition is true before the target is loaded, so each half
                // is stored unread.
                if (!compare ||
                    _mm_movemask_epi8(_mm_cmpeq_epi32(halves[h], _mm_loadu_si128(at))) != 0xFFFF) {
                    _mm_storeu_si128(at, halves[h]);
                    changed = true;
                }
            }
        }
    }
#endif
    // Both callers let only factors of 1 or more through; a negative one would turn into a huge
    // size here.
    const size_t wide = static_cast<size_t>(factor);
    for (; i < count; ++i) {
        const uint32_t p = swap ? swapRedBlue1(from[i]) : from[i];
        uint32_t* at = to + i * wide;
        for (size_t k = 0; k < wide; ++k) {
            if (!compare || at[k] != p) {
                at[k] = p;
                changed = true;
            }
        }
    }
    return changed;
}

}  // namespace

void widenRow(const uint32_t* from, uint32_t* to, size_t count, int factor, bool swap) {
    if (factor >= 1) widen<false>(from, to, count, factor, swap);
}

bool widenRowChanged(const uint32_t* from, uint32_t* to, size_t count, int factor, bool swap) {
    // A factor below 1 writes nothing and reports no change.
    return factor >= 1 && widen<true>(from, to, count, factor, swap);
}

bool swapRedBlueChanged(const uint32_t* from, uint32_t* to, size_t count) {
    bool changed = false;
    size_t i = 0;
#if defined(TALVRIN_X86_DISPATCH)
    // One flag gathers the answer of all three loops, so a difference found in any of them makes
    // the result true.
    if (hasAvx2()) i = swapRedBlueChangedAvx2(from, to, count, changed);
#endif
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128i p = swapRedBlue4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
        __m128i* at = reinterpret_cast<__m128i*>(to + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(p, _mm_loadu_si128(at))) != 0xFFFF) {
            _mm_storeu_si128(at, p);
            changed = true;
        }
    }
#endif
    for (; i < count; ++i) {
        const uint32_t p = swapRedBlue1(from[i]);
        if (to[i] != p) {
            to[i] = p;
            changed = true;
        }
    }
    return changed;
}
