#pragma once
// A small software rasteriser: float RGBA canvases, shapes given as signed distance functions
// (anti-aliased by their distance), gradients and noise. Everything is deterministic.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace gen {

constexpr float PI = 3.14159265358979f;

// Straight (not premultiplied) colour, channels 0..255, alpha 0..1.
struct Col {
    float r = 0, g = 0, b = 0, a = 1;
};

constexpr Col col(int r, int g, int b, float a = 1.0f) {
    return Col{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), a};
}
Col mix(const Col& x, const Col& y, float t);
Col shade(const Col& c, float factor);  // < 1 darker, > 1 lighter (towards white)
Col withAlpha(const Col& c, float a);
Col hsv(float hueDegrees, float saturation, float value);

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smoothstep(float a, float b, float x) {
    float t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb8& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb8& o) const { return !(*this == o); }
};

// Premultiplied float RGBA pixels.
class Canvas {
public:
    Canvas() = default;
    Canvas(int w, int h, Col fill = Col{0, 0, 0, 0});

    int width() const { return w_; }
    int height() const { return h_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

    // Porter-Duff "over" with the colour's alpha scaled by coverage.
    void blend(int x, int y, const Col& c, float coverage);
    void set(int x, int y, const Col& c);
    Col get(int x, int y) const;  // straight colour; transparent pixels give alpha 0
    float alpha(int x, int y) const { return inside(x, y) ? p_[idx(x, y) + 3] : 0.0f; }

    // Lays another canvas over this one at (dx, dy).
    void draw(const Canvas& src, int dx, int dy, float opacity = 1.0f);
    Canvas crop(int x, int y, int w, int h) const;
    // Box-filtered scale to the given size.
    Canvas scaled(int w, int h) const;
    // Fills transparent pixels under an opaque layer of colour c.
    void flatten(const Col& background);
    void blur(int radius);

private:
    size_t idx(int x, int y) const { return (static_cast<size_t>(y) * w_ + x) * 4; }
    int w_ = 0, h_ = 0;
    std::vector<float> p_;
};

// An 8-bit opaque picture, ready to be encoded.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb8> pixels;
    Rgb8& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgb8& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Rgb8 toRgb8(const Col& c);
// Opaque export: the canvas over a background colour.
Picture toPicture(const Canvas& c, Col background = col(0, 0, 0));
// Keyed export: pixels at least half covered keep their own colour (never the key, never
// blended with it); the rest become the key.
Picture toKeyed(const Canvas& c, Rgb8 key, float threshold = 0.5f);
// The key of the game's see-through pictures.
constexpr Rgb8 WHITE_KEY{255, 255, 255};
// Moves every pixel that equals one of the colours to a close colour that is not in the list.
void avoidColours(Picture& p, const std::vector<Rgb8>& forbidden);
void paste(Picture& dst, const Picture& src, int dx, int dy);
Picture cropPicture(const Picture& p, int x, int y, int w, int h);

// ---- signed distance functions (negative inside), in pixels ----
struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float len(V2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }

float sdCircle(V2 p, V2 c, float r);
float sdEllipse(V2 p, V2 c, float rx, float ry);
float sdBox(V2 p, V2 c, float hw, float hh, float radius = 0);
float sdSegment(V2 p, V2 a, V2 b, float r);
float sdPolygon(V2 p, const std::vector<V2>& pts);

// ---- affine transform (uniform scale, rotation, translation) ----
struct Xform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + b y + tx, y' = c x + d y + ty
    static Xform identity() { return {}; }
    static Xform make(float x, float y, float scale, float angleRadians);
    V2 apply(V2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Xform inverse() const;
    float scale() const { return std::sqrt(a * a + c * c); }
    Xform then(const Xform& outer) const;  // outer applied after this
};

// A paint gives the colour at a point in the shape's own coordinates.
struct Paint {
    enum Kind { SOLID, LINEAR, RADIAL } kind = SOLID;
    Col c0, c1;
    V2 p0, p1;        // linear: from p0 (c0) to p1 (c1); radial: centre p0, radius p1.x
    float noise = 0;  // amount of value noise added to the colour (grain)
    uint32_t seed = 1;
    Col at(V2 p) const;
};
Paint solid(Col c);
Paint linear(V2 p0, Col c0, V2 p1, Col c1);
Paint radial(V2 centre, float radius, Col inner, Col outer);
Paint grain(Paint p, float amount, uint32_t seed);

// Draws shapes in local coordinates through a transform.
class Pen {
public:
    explicit Pen(Canvas& canvas, Xform t = Xform::identity());
    Canvas& canvas() { return cv_; }
    const Xform& xform() const { return t_; }
    Pen moved(const Xform& local) const;  // a pen whose coordinates are local inside this one

    template <class Sdf>
    void fill(float x0, float y0, float x1, float y1, Sdf sdf, const Paint& paint, float grow = 0) {
        V2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        float mnx = 1e9f, mny = 1e9f, mxx = -1e9f, mxy = -1e9f;
        for (auto& q : corners) {
            V2 w = t_.apply(q);
            mnx = std::min(mnx, w.x);
            mny = std::min(mny, w.y);
            mxx = std::max(mxx, w.x);
            mxy = std::max(mxy, w.y);
        }
        float pad = 2 + grow * scale_;
        int ix0 = std::max(0, static_cast<int>(std::floor(mnx - pad)));
        int iy0 = std::max(0, static_cast<int>(std::floor(mny - pad)));
        int ix1 = std::min(cv_.width() - 1, static_cast<int>(std::ceil(mxx + pad)));
        int iy1 = std::min(cv_.height() - 1, static_cast<int>(std::ceil(mxy + pad)));
        for (int y = iy0; y <= iy1; ++y) {
            for (int x = ix0; x <= ix1; ++x) {
                V2 q = inv_.apply(V2{x + 0.5f, y + 0.5f});
                float d = (sdf(q) - grow) * scale_;
                float cover = clamp01(0.5f - d);
                if (cover <= 0) continue;
                cv_.blend(x, y, paint.at(q), cover);
            }
        }
    }

    // Coverage from n x n samples of an inside test: exact for unions of shapes.
    template <class Inside>
    void fillSampled(float x0, float y0, float x1, float y1, Inside inside, const Paint& paint,
                     int n = 4) {
        V2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        float mnx = 1e9f, mny = 1e9f, mxx = -1e9f, mxy = -1e9f;
        for (auto& q : corners) {
            V2 w = t_.apply(q);
            mnx = std::min(mnx, w.x);
            mny = std::min(mny, w.y);
            mxx = std::max(mxx, w.x);
            mxy = std::max(mxy, w.y);
        }
        int ix0 = std::max(0, static_cast<int>(std::floor(mnx - 1)));
        int iy0 = std::max(0, static_cast<int>(std::floor(mny - 1)));
        int ix1 = std::min(cv_.width() - 1, static_cast<int>(std::ceil(mxx + 1)));
        int iy1 = std::min(cv_.height() - 1, static_cast<int>(std::ceil(mxy + 1)));
        for (int y = iy0; y <= iy1; ++y)
            for (int x = ix0; x <= ix1; ++x) {
                // pixels wholly inside or outside are settled by their corners and centre
                bool c0 = inside(inv_.apply(V2{x + 0.01f, y + 0.01f}));
                bool same = c0 == inside(inv_.apply(V2{x + 0.99f, y + 0.01f})) &&
                            c0 == inside(inv_.apply(V2{x + 0.01f, y + 0.99f})) &&
                            c0 == inside(inv_.apply(V2{x + 0.99f, y + 0.99f})) &&
                            c0 == inside(inv_.apply(V2{x + 0.5f, y + 0.5f}));
                if (same && !c0) continue;
                if (same) {
                    cv_.blend(x, y, paint.at(inv_.apply(V2{x + 0.5f, y + 0.5f})), 1);
                    continue;
                }
                int hits = 0;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i) {
                        V2 q = inv_.apply(V2{x + (i + 0.5f) / n, y + (j + 0.5f) / n});
                        if (inside(q)) ++hits;
                    }
                if (hits == 0) continue;
                V2 q = inv_.apply(V2{x + 0.5f, y + 0.5f});
                cv_.blend(x, y, paint.at(q), static_cast<float>(hits) / (n * n));
            }
    }

    void circle(V2 c, float r, const Paint& p);
    void ellipse(V2 c, float rx, float ry, const Paint& p);
    void box(V2 c, float hw, float hh, float radius, const Paint& p);
    void capsule(V2 a, V2 b, float r, const Paint& p);
    void polygon(const std::vector<V2>& pts, const Paint& p);
    // The same shapes widened by w: drawn first, they give an outline.
    void circleOutline(V2 c, float r, float w, Col colour);
    void ellipseOutline(V2 c, float rx, float ry, float w, Col colour);
    void polygonOutline(const std::vector<V2>& pts, float w, Col colour);
    void boxOutline(V2 c, float hw, float hh, float radius, float w, Col colour);
    // A ring (stroke) along the shape's edge.
    void ring(V2 c, float r, float w, const Paint& p);
    void ellipseRing(V2 c, float rx, float ry, float w, const Paint& p);
    void polyline(const std::vector<V2>& pts, float r, const Paint& p);

private:
    Canvas& cv_;
    Xform t_, inv_;
    float scale_ = 1;
};

// ---- noise ----
uint32_t hash3(int x, int y, uint32_t seed);
float hashUnit(int x, int y, uint32_t seed);  // 0..1
// Smooth value noise in 0..1; period (in lattice cells) wraps x when > 0.
float valueNoise(float x, float y, uint32_t seed, int periodX = 0);
float fbm(float x, float y, int octaves, uint32_t seed, int periodX = 0);

// A small deterministic generator for placing things.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    uint32_t next();
    float unit();  // 0..1
    float range(float lo, float hi);
    int below(int n);

private:
    uint64_t s_;
};

// Fills a whole canvas with a function of the pixel centre.
template <class Fn>
void paintAll(Canvas& cv, Fn fn) {
    for (int y = 0; y < cv.height(); ++y)
        for (int x = 0; x < cv.width(); ++x) cv.set(x, y, fn(x + 0.5f, y + 0.5f));
}

}  // namespace gen
