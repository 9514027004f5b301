#pragma once
// The picture shown at a size that is no whole multiple of it. Each scaled pixel blends the four
// picture pixels around its centre, weighed in 128ths across and down, with one rounding down at
// the end; past the first and last centres the edge pixels stand alone. These are the pixels the
// SDL backend has always shown at such sizes, made here into the window's own image, and only
// where the picture changed.
#include <cstdint>
#include <vector>

#include "platform/PixelRows.h"
#include "platform/Surface.h"

class SmoothScale {
public:
    SmoothScale(int fromWidth, int fromHeight, int toWidth, int toHeight);

    int fromWidth() const { return fromWidth_; }
    int fromHeight() const { return fromHeight_; }
    int toWidth() const { return toWidth_; }
    int toHeight() const { return toHeight_; }
    bool scales(int fromWidth, int fromHeight, int toWidth, int toHeight) const {
        return fromWidth_ == fromWidth && fromHeight_ == fromHeight && toWidth_ == toWidth &&
               toHeight_ == toHeight;
    }

    // The scaled pixels that read any picture pixel of place (clipped to both pictures); empty
    // when place holds none.
    PixelRect covering(const PixelRect& place) const;
    // Whether the picture moved left by dx columns moves its scaled picture left by a whole
    // number of columns, k (dx times the scale is whole). Then every scaled column reads the
    // neighbours and weights of the one k to its right, moved by dx, but for those that go into
    // uneven (whole height): near the edges, and where the positions round differently.
    bool movesBy(int dx, int& k, std::vector<PixelRect>& uneven) const;
    // The scaled pixels of place (in the scaled picture, clipped to it) from the picture's rows
    // into out, whose first row and column are the scaled picture's; pitches in pixels. Red and
    // blue trade places when swap is set.
    void scale(const uint32_t* from, int fromPitch, uint32_t* out, int outPitch,
               const PixelRect& place, bool swap) const;
    void scale(const uint32_t* from, int fromPitch, uint32_t* out, int outPitch,
               const PixelRect& place, bool swap, PixelLevel level) const;

private:
    // For each scaled column (row): the picture's column (row) on its left (above), the one on
    // its right (below), and the right (lower) one's weight in 128ths.
    struct Axis {
        std::vector<int> first;
        std::vector<int> second;
        std::vector<uint16_t> weight;
    };
    static Axis axis(int from, int to);

    int fromWidth_;
    int fromHeight_;
    int toWidth_;
    int toHeight_;
    Axis across_;
    Axis down_;
    // Per scaled column, both weights as the vector madd wants them (left | right << 16), four
    // times over: one for each channel.
    std::vector<uint32_t> acrossPairs_;
};
