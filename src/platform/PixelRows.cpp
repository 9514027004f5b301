/*
 * Copies, keys and blends rows of pixels through a table of three functions that belong to one
 * instruction level. The first use fills the table with the best level the processor runs, and
 * setPixelLevel swaps the whole table. The vector versions work on full groups and leave the tail
 * to narrower code, so a row of any length gives the scalar result. The table is shared without a
 * lock, so the level must not be changed while another thread draws.
 */
#include "platform/PixelRows.h"

#include <cstring>

#if defined(__x86_64__)
#define TALVRIN_X86 1
#include <immintrin.h>
#endif

void copyRowScalar(Colour* d, const Colour* s, int n) {
    // A negative n would become an enormous size in the cast, so only positive lengths reach
    // memcpy.
    if (n > 0) std::memcpy(d, s, static_cast<size_t>(n) * sizeof(Colour));
}

void keyedRowScalar(Colour* d, const Colour* s, int n, Colour key) {
    for (int i = 0; i < n; ++i) {
        // The whole value is compared, top byte included. On a key pixel the target is written
        // back with its own value, just as the vector versions store full groups.
        d[i] = s[i] == key ? d[i] : s[i];
    }
}

void blendRowScalar(Colour* d, const Colour* s, int n, uint32_t alpha) {
    const uint32_t a = alpha;
    // alpha must lie in 0 to 255, or this unsigned subtraction wraps. For s = 200, d = 100 and
    // alpha = 128 a channel sums to 25600 + 12700 = 38300, which the rounding below turns into
    // 150.
    const uint32_t na = 255 - alpha;
    for (int i = 0; i < n; ++i) {
        // Red and blue travel together in 16-bit lanes (255 * 255 fits in one), green alone;
        // (x + 128 + ((x + 128) >> 8)) >> 8 is x / 255 rounded for every x up to 255 * 255.
        uint32_t rb = (s[i] & 0x00FF00FFu) * a + (d[i] & 0x00FF00FFu) * na + 0x00800080u;
        // The inner mask keeps the high byte of each lane and drops the low bits of red that the
        // shift moves next to blue, which would otherwise be added to the blue lane.
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        uint32_t g = ((s[i] >> 8) & 0xFFu) * a + ((d[i] >> 8) & 0xFFu) * na + 0x80u;
        g = ((g + (g >> 8)) >> 8) & 0xFFu;
        d[i] = rb | g << 8;
    }
}

#ifdef TALVRIN_X86

namespace {

// Each channel is widened to a 16-bit lane: s * a + d * (255 - a) + 128 is at most 65153 and
// adding its high byte stays below 65536, so the lanes compute the plain rule exactly.
inline __m128i blendHalf(__m128i s16, __m128i d16, __m128i a, __m128i na, __m128i half) {
    __m128i x =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, na)), half);
    // Sums may exceed 32767, so the shifts must be logical: an arithmetic shift would treat such a
    // lane as negative.
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// SSE2 belongs to every x86-64 processor, so this version needs neither a target attribute nor a
// run-time test.
void blendRowSse2(Colour* d, const Colour* s, int n, uint32_t alpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_set1_epi16(static_cast<int16_t>(alpha));
    const __m128i na = _mm_set1_epi16(static_cast<int16_t>(255 - alpha));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // Interleaving with zero widens bytes to 16-bit lanes, two pixels in lo and two in hi.
        const __m128i lo =
            blendHalf(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), a, na, half);
        const __m128i hi =
            blendHalf(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), a, na, half);
        // Each lane is at most 255 by now, so the saturating pack changes no value. The mask then
        // clears the top byte, as the scalar rule does.
        const __m128i out = _mm_and_si128(_mm_packus_epi16(lo, hi), colourBytes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
    // At most three pixels remain, and the scalar loop does nothing when none do.
    blendRowScalar(d + i, s + i, n - i, alpha);
}

void copyRowSse2(Colour* d, const Colour* s, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), b);
    }
    for (; i < n; ++i) d[i] = s[i];
}

void keyedRowSse2(Colour* d, const Colour* s, int n, Colour key) {
    const __m128i k = _mm_set1_epi32(static_cast<int>(key));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // The comparison gives all ones where the source is the key, so the masks below take the
        // target there and the source elsewhere.
        const __m128i keep = _mm_cmpeq_epi32(sv, k);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, sv)));
    }
    keyedRowScalar(d + i, s + i, n - i, key);
}

__attribute__((target("avx2"))) void blendRowAvx2(Colour* d, const Colour* s, int n,
                                                  uint32_t alpha) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = _mm256_set1_epi16(static_cast<int16_t>(alpha));
    const __m256i na = _mm256_set1_epi16(static_cast<int16_t>(255 - alpha));
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i colourBytes = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // Unpacking works within each 128-bit half, and packing undoes it the same way.
        __m256i lo = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), a),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), na)),
            half);
        __m256i hi = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), a),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), na)),
            half);
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
        // Packing puts the pixels back in their original order, so no permute across the halves is
        // needed.
        const __m256i out = _mm256_and_si256(_mm256_packus_epi16(lo, hi), colourBytes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    // The tail runs legacy SSE code: with the upper halves still dirty, every one of its
    // instructions would pay for the state change.
    _mm256_zeroupper();
    // The tail steps down through the levels: of 23 pixels, 16 are blended here, 4 by SSE2 and 3
    // by the scalar rule.
    blendRowSse2(d + i, s + i, n - i, alpha);
}

__attribute__((target("avx2"))) void copyRowAvx2(Colour* d, const Colour* s, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), b);
    }
    // One single group after the double ones leaves at most seven pixels for the plain loop: 30
    // splits into 16, 8 and 6.
    if (i + 8 <= n) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
        i += 8;
    }
    _mm256_zeroupper();
    for (; i < n; ++i) d[i] = s[i];
}

__attribute__((target("avx2"))) void keyedRowAvx2(Colour* d, const Colour* s, int n, Colour key) {
    const __m256i k = _mm256_set1_epi32(static_cast<int>(key));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i keep = _mm256_cmpeq_epi32(sv, k);
        // The blend takes its second operand where the mask is set, so dv stays on key pixels;
        // swapping sv and dv would draw the key and drop the picture.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(sv, dv, keep));
    }
    _mm256_zeroupper();
    keyedRowSse2(d + i, s + i, n - i, key);
}

bool processorHasAvx2() {
    // Fills in the processor data that the query reads, which matters if this runs before the
    // runtime's own constructors have done so.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

}  // namespace

bool pixelLevelSupported(PixelLevel level) {
    static const bool avx2 = processorHasAvx2();
    // Scalar and Sse2 are available on every x86-64 processor; only Avx2 depends on the stored
    // answer.
    return level != PixelLevel::Avx2 || avx2;
}

#else

// Without x86-64 there are no vector versions here, so bestPixelLevel falls through to Scalar.
bool pixelLevelSupported(PixelLevel level) { return level == PixelLevel::Scalar; }

#endif

PixelLevel bestPixelLevel() {
    // Asked from fastest to slowest, so the first supported level is the best one.
    if (pixelLevelSupported(PixelLevel::Avx2)) return PixelLevel::Avx2;
    if (pixelLevelSupported(PixelLevel::Sse2)) return PixelLevel::Sse2;
    return PixelLevel::Scalar;
}

namespace {

using CopyFn = void (*)(Colour*, const Colour*, int);
using KeyedFn = void (*)(Colour*, const Colour*, int, Colour);
using BlendFn = void (*)(Colour*, const Colour*, int, uint32_t);

// The level is kept beside its three functions so that pixelLevel reports what really runs.
struct Kernels {
    PixelLevel level;
    CopyFn copy;
    KeyedFn keyed;
    BlendFn blend;
};

Kernels kernelsFor(PixelLevel level) {
#ifdef TALVRIN_X86
    if (level == PixelLevel::Avx2) return {level, copyRowAvx2, keyedRowAvx2, blendRowAvx2};
    if (level == PixelLevel::Sse2) return {level, copyRowSse2, keyedRowSse2, blendRowSse2};
#endif
    // Labelled Scalar whatever was asked for, so the table does not claim a level whose functions
    // it lacks.
    return {PixelLevel::Scalar, copyRowScalar, keyedRowScalar, blendRowScalar};
}

Kernels& active() {
    // Built on the first call, which also makes it usable from another file's static initialiser.
    // It is returned by reference so that setPixelLevel can overwrite it.
    static Kernels kernels = kernelsFor(bestPixelLevel());
    return kernels;
}

}  // namespace

PixelLevel pixelLevel() { return active().level; }

void setPixelLevel(PixelLevel level) {
    // Installing Avx2 on a processor without it would end in an illegal instruction at the next
    // row, so an unsupported level leaves the table as it is.
    if (pixelLevelSupported(level)) active() = kernelsFor(level);
}

void copyRow(Colour* d, const Colour* s, int n) { active().copy(d, s, n); }

void keyedRow(Colour* d, const Colour* s, int n, Colour key) { active().keyed(d, s, n, key); }

void blendRow(Colour* d, const Colour* s, int n, uint32_t alpha) { active().blend(d, s, n, alpha); }
