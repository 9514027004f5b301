/*
 * Scales a 32-bit picture by blending neighbouring pixels. The constructor works out two tables,
 * one for columns and one for rows, which give every scaled position its two picture neighbours
 * and the weight of the second. covering and movesBy answer questions from those tables alone,
 * without touching pixels. scale walks the scaled rows of a rectangle, gets the across pass of the
 * two picture rows it needs from a two-slot cache, and blends them down into the output. The
 * scalar, SSE2 and AVX2 routines do the same integer sums, and each vector routine hands its
 * leftover pixels to the next narrower one.
 */
#include "platform/SmoothScale.h"

#include <algorithm>

#if defined(__x86_64__)
#define TALVRIN_SMOOTH_X86 1
#include <immintrin.h>
#endif

// Each scaled pixel is (sum of the four pixels, each times its weight across times its weight
// down) / 128^2, rounded down once. That sum is split in two passes: a picture row across
// (a * (128 - wx) + b * wx, at most 255 * 128, in 16 bits per channel), then two such rows down,
// in 32 bits, with the one shift at the end. A picture row serves every scaled row beside it, so
// the first pass is done once for each.

namespace {

constexpr int ONE = 128;
// Both weights count in 128ths, 7 bits each, so the product of the two passes carries 14 extra
// bits. Changing ONE means changing this, and also the shift by 9 in axis, which cuts a 16-bit
// fraction down to 7 bits.
constexpr int SHIFT = 14;

// Channel c of a scaled pixel comes from channel sourceChannel(c, swap) of the picture.
int sourceChannel(int c, bool swap) { return swap && c != 1 && c != 3 ? 2 - c : c; }

// Writes four 16-bit values per scaled pixel, still multiplied by 128. With a channel of 200 on
// the left, 100 on the right and a weight of 32, the value is 200 * 96 + 100 * 32 = 22400. The red
// and blue trade happens here, so the down pass needs no swap of its own.
void smoothAcrossScalar(const uint32_t* row, const int* first, const int* second,
                        const uint16_t* weight, int n, uint16_t* h, bool swap) {
    for (int x = 0; x < n; ++x) {
        const uint32_t a = row[first[x]];
        const uint32_t b = row[second[x]];
        const uint32_t wb = weight[x];
        const uint32_t wa = ONE - wb;
        for (int c = 0; c < 4; ++c) {
            const int s = sourceChannel(c, swap) * 8;
            h[4 * x + c] = static_cast<uint16_t>((a >> s & 0xFFu) * wa + (b >> s & 0xFFu) * wb);
        }
    }
}

// The largest sum is 255 * 128 * 128 = 4177920, which shifted by 14 is exactly 255, so a channel
// cannot spill into the next one when the four are joined.
void smoothDownScalar(const uint16_t* top, const uint16_t* bottom, uint32_t weight, int n,
                      uint32_t* out) {
    const uint32_t wb = weight;
    const uint32_t wa = ONE - wb;
    for (int x = 0; x < n; ++x) {
        uint32_t p = 0;
        for (int c = 0; c < 4; ++c) {
            p |= ((top[4 * x + c] * wa + bottom[4 * x + c] * wb) >> SHIFT) << (8 * c);
        }
        out[x] = p;
    }
}

#if defined(TALVRIN_SMOOTH_X86)

// Two neighbouring picture pixels a, b as 16-bit lanes a0 b0 a1 b1 a2 b2 a3 b3, for the madd.
inline __m128i smoothPairLanes(const uint32_t* row, int first, int second, bool adjacent) {
    // The single 8-byte load takes both pixels at once and is right only when second is first + 1.
    // In a picture one column wide both indices are 0, and the load would read past that column,
    // so the two pixels are fetched apart.
    const __m128i pair = adjacent
                             ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first))
                             : _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row[first])),
                                                  _mm_cvtsi32_si128(static_cast<int>(row[second])));
    // The shift brings b down beside a, so that unpacking pairs their bytes channel by channel.
    // Widening with zeros then keeps each value from 0 to 255, which the signed madd needs.
    const __m128i interleaved = _mm_unpacklo_epi8(pair, _mm_srli_epi64(pair, 32));
    return _mm_unpacklo_epi8(interleaved, _mm_setzero_si128());
}

// Trades lanes 0 and 2 in each half, that is red and blue of both pixels, and leaves lanes 1 and 3
// in place.
inline __m128i smoothSwap16(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 0, 1, 2)),
                               _MM_SHUFFLE(3, 0, 1, 2));
}

void smoothAcrossSse2(const uint32_t* row, const int* first, const int* second,
                      const uint16_t* weight, const uint32_t* pairs, int n, uint16_t* h, bool swap,
                      bool adjacent) {
    int x = 0;
    for (; x + 2 <= n; x += 2) {
        // Each scaled pixel takes four entries of pairs, one per channel, hence the offsets of 4 *
        // x and 4 * x + 4.
        const __m128i m0 =
            _mm_madd_epi16(smoothPairLanes(row, first[x], second[x], adjacent),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 4 * x)));
        const __m128i m1 =
            _mm_madd_epi16(smoothPairLanes(row, first[x + 1], second[x + 1], adjacent),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 4 * x + 4)));
        // The signed pack loses nothing, because a sum is at most 255 * 128 = 32640, below the
        // limit of 32767.
        __m128i v = _mm_packs_epi32(m0, m1);
        if (swap) v = smoothSwap16(v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4 * x), v);
    }
    // At most one pixel is left here; with none left, n - x is 0 and the scalar loop does nothing.
    smoothAcrossScalar(row, first + x, second + x, weight + x, n - x, h + 4 * x, swap);
}

void smoothDownSse2(const uint16_t* top, const uint16_t* bottom, uint32_t weight, int n,
                    uint32_t* out) {
    // The top row's weight sits in the low half and the bottom row's in the high half, matching
    // the top, bottom order that the unpacks below give each pair.
    const __m128i w = _mm_set1_epi32(static_cast<int>((ONE - weight) | weight << 16));
    auto two = [&](int x, __m128i& p0, __m128i& p1) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * x));
        p0 = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(t, b), w), SHIFT);
        p1 = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(t, b), w), SHIFT);
    };
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        __m128i p0, p1, p2, p3;
        two(x, p0, p1);
        two(x + 2, p2, p3);
        // After the shift the values are at most 255, so neither pack saturates; the two packs
        // only narrow 32 bits to 16 and then to 8.
        const __m128i v = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
    }
    smoothDownScalar(top + 4 * x, bottom + 4 * x, weight, n - x, out + x);
}

// Two scaled pixels' first pass, a lane each: both pairs' bytes put as 16-bit lanes a0 b0 a1 b1
// .. by one shuffle (red and blue traded there when asked).
__attribute__((target("avx2"))) inline __m256i smoothAcrossTwo(const uint32_t* row,
                                                               const int* first,
                                                               const uint32_t* pairs, int x,
                                                               __m256i order) {
    // The byte shuffle works inside each 128-bit lane, so each scaled pixel's two neighbours get a
    // lane of their own. Both loads take 8 bytes from first and never look at second, so the
    // caller must have adjacent neighbours.
    const __m256i both = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first[x]))),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first[x + 1])), 1);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + 4 * x));
    return _mm256_madd_epi16(_mm256_shuffle_epi8(both, order), w);
}

__attribute__((target("avx2"))) void smoothAcrossAvx2(const uint32_t* row, const int* first,
                                                      const int* second, const uint16_t* weight,
                                                      const uint32_t* pairs, int n, uint16_t* h,
                                                      bool swap, bool adjacent) {
    const int z = -1;  // a zero byte
    // The same 16 indices stand twice, once per lane. Index 0 is the left pixel's first channel
    // and index 4 the right pixel's; the swapped order starts with 2 and 6 instead.
    const __m256i order = swap ? _mm256_setr_epi8(2, z, 6, z, 1, z, 5, z, 0, z, 4, z, 3, z, 7, z, 2,
                                                  z, 6, z, 1, z, 5, z, 0, z, 4, z, 3, z, 7, z)
                               : _mm256_setr_epi8(0, z, 4, z, 1, z, 5, z, 2, z, 6, z, 3, z, 7, z, 0,
                                                  z, 4, z, 1, z, 5, z, 2, z, 6, z, 3, z, 7, z);
    int x = 0;
    // Without adjacent neighbours this loop is skipped whole, x stays 0, and the SSE2 routine does
    // the row with its separate loads.
    for (; adjacent && x + 4 <= n; x += 4) {
        // Quarters p0 p2 p1 p3 after the pack, put back in order.
        const __m256i v = _mm256_permute4x64_epi64(
            _mm256_packs_epi32(smoothAcrossTwo(row, first, pairs, x, order),
                               smoothAcrossTwo(row, first, pairs, x + 2, order)),
            _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(h + 4 * x), v);
    }
    // Clears the upper register halves before the SSE2 code runs, since mixing the two with those
    // halves in use can be slow on some processors.
    _mm256_zeroupper();
    smoothAcrossSse2(row, first + x, second + x, weight + x, pairs + 4 * x, n - x, h + 4 * x, swap,
                     adjacent);
}

// Four scaled pixels of a row, as p0 p2 and p1 p3 (a lane each) in 32 bits per channel.
__attribute__((target("avx2"))) inline void smoothDownFour(const uint16_t* top,
                                                           const uint16_t* bottom, __m256i w,
                                                           __m256i& p02, __m256i& p13) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom));
    p02 = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(t, b), w), SHIFT);
    p13 = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(t, b), w), SHIFT);
}

__attribute__((target("avx2"))) void smoothDownAvx2(const uint16_t* top, const uint16_t* bottom,
                                                    uint32_t weight, int n, uint32_t* out) {
    const __m256i w = _mm256_set1_epi32(static_cast<int>((ONE - weight) | weight << 16));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        __m256i p02, p13, p46, p57;
        smoothDownFour(top + 4 * x, bottom + 4 * x, w, p02, p13);
        // Four pixels of four channels are 16 values, so the second half of the eight starts 16
        // further on.
        smoothDownFour(top + 4 * x + 16, bottom + 4 * x + 16, w, p46, p57);
        // Lanes hold p0 p1 p4 p5 | p2 p3 p6 p7 after the packs.
        const __m256i v =
            _mm256_packus_epi16(_mm256_packs_epi32(p02, p13), _mm256_packs_epi32(p46, p57));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 2, 0)));
    }
    _mm256_zeroupper();
    smoothDownSse2(top + 4 * x, bottom + 4 * x, weight, n - x, out + x);
}

#endif

}  // namespace

// Tabulates one direction. Neighbour indices never fall from one entry to the next, which the
// binary searches in covering rely on, and for a picture longer than one pixel second is always
// first + 1, which the vector loads rely on.
SmoothScale::Axis SmoothScale::axis(int from, int to) {
    Axis a;
    const size_t n = static_cast<size_t>(std::max(to, 0));
    a.first.resize(n);
    a.second.resize(n);
    a.weight.resize(n);
    if (from <= 0 || to <= 0) return a;
    // Positions in 1/65536ths of a picture pixel: each scaled pixel's centre, less half a pixel.
    const int64_t step = (int64_t{from} << 16) / to;
    // From 4 pixels to 6, step is 43690 and the positions start at -10923, 32767, 76457. The first
    // lies before the first centre and keeps pixel 0 alone; the second gives left 0 and weight 63,
    // the third left 1 and weight 21.
    int64_t at = ((step * 0x8000 + 0x8000) >> 16) - 0x8000;
    for (size_t i = 0; i < n; ++i, at += step) {
        int left = 0;
        int w = 0;
        if (from == 1) {
            left = 0;
        } else if (at >= 0 && (at >> 16) > from - 2) {
            // Past the last centre the last pixel stands alone, written as the second of a pair
            // with full weight. Taking it as the first would put its right neighbour outside the
            // picture. From 4 to 6, the last position, 207527, is beyond pixel 3's centre and
            // gives left 2 and weight 128.
            left = from - 2;
            w = ONE;
        } else if (at >= 0) {
            left = static_cast<int>(at >> 16);
            w = static_cast<int>(at >> 9 & (ONE - 1));
        }
        a.first[i] = left;
        // The limit matters for a picture one pixel long, where both neighbours are pixel 0.
        a.second[i] = std::min(left + 1, from - 1);
        a.weight[i] = static_cast<uint16_t>(w);
    }
    return a;
}

// An empty picture makes both scaled sizes 0, so the tables are empty and scale returns at once.
// The tables are built from the clamped sizes, so the size members must stay declared before
// across_ and down_.
SmoothScale::SmoothScale(int fromWidth, int fromHeight, int toWidth, int toHeight)
    : fromWidth_(std::max(fromWidth, 0)),
      fromHeight_(std::max(fromHeight, 0)),
      toWidth_(fromWidth > 0 && fromHeight > 0 ? std::max(toWidth, 0) : 0),
      toHeight_(fromWidth > 0 && fromHeight > 0 ? std::max(toHeight, 0) : 0),
      across_(axis(fromWidth_, toWidth_)),
      down_(axis(fromHeight_, toHeight_)) {
    acrossPairs_.resize(across_.weight.size() * 4);
    for (size_t i = 0; i < acrossPairs_.size(); ++i) {
        const uint32_t w = across_.weight[i / 4];
        // A weight of 63 becomes 65 in the low half and 63 in the high half, the same for four
        // entries in a row.
        acrossPairs_[i] = (ONE - w) | w << 16;
    }
}

PixelRect SmoothScale::covering(const PixelRect& place) const {
    const int x0 = std::max(place.x, 0);
    const int y0 = std::max(place.y, 0);
    // The sum is taken in 64 bits, so a rectangle reaching past the int range is cut to the
    // picture instead of wrapping.
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t{place.x} + place.w, fromWidth_));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t{place.y} + place.h, fromHeight_));
    if (x0 >= x1 || y0 >= y1 || toWidth_ == 0 || toHeight_ == 0) return PixelRect{0, 0, 0, 0};
    // Both neighbours only grow along an axis: the scaled pixels reading [lo, hi) are a run.
    auto run = [](const Axis& a, int lo, int hi, int& begin, int& end) {
        // The run starts at the first scaled pixel whose second neighbour reaches lo and ends
        // before the first whose first neighbour reaches hi. From 4 to 6 the pairs are (0,1) (0,1)
        // (1,2) (1,2) (2,3) (2,3), so picture column 2 gives scaled columns 2 to 5. Weights are
        // not looked at, so a pixel that reads a neighbour with weight 0 is counted too.
        begin = static_cast<int>(std::lower_bound(a.second.begin(), a.second.end(), lo) -
                                 a.second.begin());
        end = static_cast<int>(std::lower_bound(a.first.begin(), a.first.end(), hi) -
                               a.first.begin());
    };
    int left, right, top, bottom;
    run(across_, x0, x1, left, right);
    run(down_, y0, y1, top, bottom);
    // Shrinking can step over picture pixels. From 6 to 2 the pairs are (1,2) and (4,5), so column
    // 3 gives a begin and end of 1, and nothing needs drawing.
    if (left >= right || top >= bottom) return PixelRect{0, 0, 0, 0};
    return PixelRect{left, top, right - left, bottom - top};
}

bool SmoothScale::movesBy(int dx, int& k, std::vector<PixelRect>& uneven) const {
    // The range tests on dx come first and also rule out a width of 0 before the remainder is
    // taken.
    if (dx <= 0 || dx >= fromWidth_ || toWidth_ == 0 || int64_t{dx} * toWidth_ % fromWidth_ != 0) {
        return false;
    }
    k = static_cast<int>(int64_t{dx} * toWidth_ / fromWidth_);
    if (k <= 0 || k >= toWidth_) return false;
    const Axis& a = across_;
    int run = -1;
    // From 4 to 6 with dx 2, k is 3: column 1 matches column 4 moved by 2, while columns 0 and 2
    // do not and go into uneven. The last k columns have no column k to their right and are not
    // reported, so the caller has to draw them as well. Rectangles are added to uneven without
    // clearing it.
    for (int i = 0; i <= toWidth_ - k; ++i) {
        const size_t at = static_cast<size_t>(i);
        const size_t moved = at + static_cast<size_t>(k);
        // The extra turn at toWidth_ - k counts as even, which closes a run still open at the end;
        // testing it first keeps moved from indexing past the tables.
        const bool even = i == toWidth_ - k ||
                          (a.first[moved] == a.first[at] + dx &&
                           a.second[moved] == a.second[at] + dx && a.weight[moved] == a.weight[at]);
        if (!even && run < 0) run = i;
        if (even && run >= 0) {
            uneven.push_back(PixelRect{run, 0, i - run, toHeight_});
            run = -1;
        }
    }
    return true;
}

void SmoothScale::scale(const uint32_t* from, int fromPitch, uint32_t* out, int outPitch,
                        const PixelRect& place, bool swap) const {
    scale(from, fromPitch, out, outPitch, place, swap, pixelLevel());
}

void SmoothScale::scale(const uint32_t* from, int fromPitch, uint32_t* out, int outPitch,
                        const PixelRect& place, bool swap, PixelLevel level) const {
    const int x0 = std::max(place.x, 0);
    const int y0 = std::max(place.y, 0);
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t{place.x} + place.w, toWidth_));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t{place.y} + place.h, toHeight_));
    if (x0 >= x1 || y0 >= y1) return;
    // Running instructions the processor lacks would stop the program; the scalar routines give
    // the same pixels, only slower.
    if (!pixelLevelSupported(level)) level = PixelLevel::Scalar;
    const int n = x1 - x0;
    const bool adjacent = fromWidth_ > 1;
    // The first pass of the two picture rows in use, each kept while the next scaled row reads it.
    std::vector<uint16_t> rows(static_cast<size_t>(n) * 8);
    uint16_t* slot[2] = {rows.data(), rows.data() + static_cast<size_t>(n) * 4};
    // No picture row has number -1, so both slots start out empty.
    int held[2] = {-1, -1};
    auto across = [&](int pictureRow, int keep) -> const uint16_t* {
        for (int s = 0; s < 2; ++s) {
            if (held[s] == pictureRow) return slot[s];
        }
        // Overwrites the slot that does not hold the other row of the pair. From 4 rows to 6, the
        // pair (1,2) follows (0,1): row 1 is found in its slot and row 2 replaces row 0, so six
        // scaled rows need only four across passes.
        const int s = held[0] == keep ? 1 : 0;
        held[s] = pictureRow;
        const uint32_t* row = from + static_cast<size_t>(fromPitch) * pictureRow;
        // The tables start at the clipped column x0, but row does not move, because the indices in
        // them count from the picture's left edge.
        const int* first = across_.first.data() + x0;
        const int* second = across_.second.data() + x0;
        const uint16_t* weight = across_.weight.data() + x0;
#if defined(TALVRIN_SMOOTH_X86)
        const uint32_t* pairs = acrossPairs_.data() + 4 * static_cast<size_t>(x0);
        if (level == PixelLevel::Avx2) {
            smoothAcrossAvx2(row, first, second, weight, pairs, n, slot[s], swap, adjacent);
            return slot[s];
        }
        if (level == PixelLevel::Sse2) {
            smoothAcrossSse2(row, first, second, weight, pairs, n, slot[s], swap, adjacent);
            return slot[s];
        }
#endif
        smoothAcrossScalar(row, first, second, weight, n, slot[s], swap);
        return slot[s];
    };
    for (int y = y0; y < y1; ++y) {
        const int above = down_.first[static_cast<size_t>(y)];
        const int below = down_.second[static_cast<size_t>(y)];
        const uint16_t* top = across(above, below);
        // Passing above as the row to keep is what leaves top valid while this call fills a slot.
        // In a picture one row high both calls return the same slot.
        const uint16_t* bottom = across(below, above);
        const uint32_t weight = down_.weight[static_cast<size_t>(y)];
        uint32_t* to = out + static_cast<size_t>(outPitch) * y + x0;
#if defined(TALVRIN_SMOOTH_X86)
        if (level == PixelLevel::Avx2) {
            smoothDownAvx2(top, bottom, weight, n, to);
            continue;
        }
        if (level == PixelLevel::Sse2) {
            smoothDownSse2(top, bottom, weight, n, to);
            continue;
        }
#endif
        smoothDownScalar(top, bottom, weight, n, to);
    }
}
