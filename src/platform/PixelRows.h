#pragma once
// The inner loops of the keyed copy and the constant-alpha blend, one row at a time, in a plain
// version that is the rule and vector versions that give the same bits. The fastest version the
// processor has is chosen on first use; tests set each level in turn and compare.
#include <cstdint>

#include "platform/Surface.h"

enum class PixelLevel : uint8_t { Scalar, Sse2, Avx2 };

// The best level this build and this processor have.
PixelLevel bestPixelLevel();
// Whether this build and processor can run the level.
bool pixelLevelSupported(PixelLevel level);
// The level the drawing operations use; a level that is not supported is ignored.
PixelLevel pixelLevel();
void setPixelLevel(PixelLevel level);

// d[i] = s[i], for rows that do not overlap. The library's copy is several times slower on
// the race's row lengths (a few hundred to a thousand pixels) on some processors.
void copyRow(Colour* d, const Colour* s, int n);
// d[i] = s[i] unless s[i] is the key.
void keyedRow(Colour* d, const Colour* s, int n, Colour key);
// d[i] = (s[i] * a + d[i] * (255 - a)) / 255 per channel, rounded; the top byte becomes 0.
void blendRow(Colour* d, const Colour* s, int n, uint32_t alpha);

// The plain rules, which the vector versions must match bit for bit.
void copyRowScalar(Colour* d, const Colour* s, int n);
void keyedRowScalar(Colour* d, const Colour* s, int n, Colour key);
void blendRowScalar(Colour* d, const Colour* s, int n, uint32_t alpha);
