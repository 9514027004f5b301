/*
 * Implements the drawing behind the generated pictures, from colour arithmetic to the final 8-bit
 * pixels. A Pen maps each pixel centre back into shape coordinates, turns a signed distance into
 * coverage, asks the Paint for a colour there and blends the result into its Canvas. Canvases hold
 * premultiplied floats, while Col is straight, so set and blend multiply by alpha and get divides
 * it out again. A finished canvas becomes a Picture, either over a background or with a key
 * colour. Noise and random numbers depend only on their arguments and seeds, so the same calls
 * give the same picture.
 */
#include "Canvas.h"

namespace gen {

Col mix(const Col& x, const Col& y, float t) {
    return Col{lerp(x.r, y.r, t), lerp(x.g, y.g, t), lerp(x.b, y.b, t), lerp(x.a, y.a, t)};
}

// Up to 1 the factor multiplies the channels; above 1 the excess is the share of white mixed in. A
// factor of 1.25 takes a channel of 100 to 138.75, and 2 or more gives white. Alpha is kept.
Col shade(const Col& c, float factor) {
    if (factor <= 1) return Col{c.r * factor, c.g * factor, c.b * factor, c.a};
    float t = clamp01(factor - 1);
    return Col{lerp(c.r, 255, t), lerp(c.g, 255, t), lerp(c.b, 255, t), c.a};
}

Col withAlpha(const Col& c, float a) { return Col{c.r, c.g, c.b, a}; }

Col hsv(float h, float s, float v) {
    h = std::fmod(h, 360.0f);
    // fmod keeps the sign of its input, so a hue of -30 becomes 330 here.
    if (h < 0) h += 360;
    float c = v * s;
    // The strongest channel gets c, the middle one x, and m lifts all three to the wanted value.
    // Hue 90 at full saturation and value gives x = 0.5, so the colour is (127.5, 255, 0).
    float x = c * (1 - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1));
    float m = v - c;
    float r = 0, g = 0, b = 0;
    if (h < 60)
        r = c, g = x;
    else if (h < 120)
        r = x, g = c;
    else if (h < 180)
        g = c, b = x;
    else if (h < 240)
        g = x, b = c;
    else if (h < 300)
        r = x, b = c;
    else
        r = c, b = x;
    return Col{(r + m) * 255, (g + m) * 255, (b + m) * 255, 1};
}

Canvas::Canvas(int w, int h, Col fill) : w_(w), h_(h), p_(static_cast<size_t>(w) * h * 4) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set(x, y, fill);
}

// The colour is straight and the stored pixel premultiplied, so only the new colour is multiplied
// by a. A channel of 200 at coverage 0.25 over an empty pixel stores 50 with alpha 0.25, which get
// turns back into 200.
void Canvas::blend(int x, int y, const Col& c, float coverage) {
    if (!inside(x, y)) return;
    float a = clamp01(c.a * coverage);
    if (a <= 0) return;
    float* q = &p_[idx(x, y)];
    float k = 1 - a;
    q[0] = c.r * a + q[0] * k;
    q[1] = c.g * a + q[1] * k;
    q[2] = c.b * a + q[2] * k;
    q[3] = a + q[3] * k;
}

void Canvas::set(int x, int y, const Col& c) {
    if (!inside(x, y)) return;
    float* q = &p_[idx(x, y)];
    q[0] = c.r * c.a;
    q[1] = c.g * c.a;
    q[2] = c.b * c.a;
    q[3] = c.a;
}

Col Canvas::get(int x, int y) const {
    if (!inside(x, y)) return Col{0, 0, 0, 0};
    const float* q = &p_[idx(x, y)];
    // Guards the division below; a pixel this faint has no usable colour.
    if (q[3] <= 1e-6f) return Col{0, 0, 0, 0};
    return Col{q[0] / q[3], q[1] / q[3], q[2] / q[3], q[3]};
}

void Canvas::draw(const Canvas& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.h_; ++y) {
        for (int x = 0; x < src.w_; ++x) {
            int tx = x + dx, ty = y + dy;
            if (!inside(tx, ty)) continue;
            const float* s = &src.p_[src.idx(x, y)];
            float a = s[3] * opacity;
            if (a <= 0) continue;
            float* q = &p_[idx(tx, ty)];
            float k = 1 - a;
            // The source is premultiplied already, so its colour is scaled by opacity alone; using
            // a would apply its alpha twice.
            q[0] = s[0] * opacity + q[0] * k;
            q[1] = s[1] * opacity + q[1] * k;
            q[2] = s[2] * opacity + q[2] * k;
            q[3] = a + q[3] * k;
        }
    }
}

// Parts of the rectangle outside this canvas stay transparent.
Canvas Canvas::crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (!inside(x + i, y + j)) continue;
            const float* s = &p_[idx(x + i, y + j)];
            float* q = &out.p_[out.idx(i, j)];
            std::copy(s, s + 4, q);
        }
    return out;
}

// Each target pixel averages the source area it covers, weighted by overlap. From width 3 to width
// 2, sx is 1.5, so the first target pixel takes source pixel 0 with weight 1 and pixel 1 with
// weight 0.5. Averaging premultiplied values keeps the colour of transparent pixels from bleeding
// into the edges.
Canvas Canvas::scaled(int w, int h) const {
    Canvas out(w, h);
    float sx = static_cast<float>(w_) / w, sy = static_cast<float>(h_) / h;
    for (int j = 0; j < h; ++j) {
        float y0 = j * sy, y1 = (j + 1) * sy;
        for (int i = 0; i < w; ++i) {
            float x0 = i * sx, x1 = (i + 1) * sx;
            float acc[4] = {0, 0, 0, 0}, total = 0;
            for (int y = static_cast<int>(y0); y < static_cast<int>(std::ceil(y1)) && y < h_; ++y) {
                float wy = std::min(y1, y + 1.0f) - std::max(y0, static_cast<float>(y));
                if (wy <= 0) continue;
                for (int x = static_cast<int>(x0); x < static_cast<int>(std::ceil(x1)) && x < w_;
                     ++x) {
                    float wx = std::min(x1, x + 1.0f) - std::max(x0, static_cast<float>(x));
                    if (wx <= 0) continue;
                    const float* s = &p_[idx(x, y)];
                    for (int k = 0; k < 4; ++k) acc[k] += s[k] * wx * wy;
                    total += wx * wy;
                }
            }
            float* q = &out.p_[out.idx(i, j)];
            for (int k = 0; k < 4; ++k) q[k] = total > 0 ? acc[k] / total : 0;
        }
    }
    return out;
}

void Canvas::flatten(const Col& bg) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float* q = &p_[idx(x, y)];
            // With premultiplied pixels, adding the background's share completes the "over" step.
            // The background's own alpha is not used.
            float k = 1 - q[3];
            q[0] += bg.r * k;
            q[1] += bg.g * k;
            q[2] += bg.b * k;
            q[3] = 1;
        }
}

void Canvas::blur(int radius) {
    if (radius <= 0) return;
    // The blur runs along rows into tmp, then along columns back into p_. Without the second
    // buffer, later pixels would average values already blurred. Positions past the border repeat
    // the edge pixel, so every sum has 2 * radius + 1 terms and norm fits everywhere.
    std::vector<float> tmp(p_.size());
    float norm = 1.0f / (2 * radius + 1);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            for (int k = 0; k < 4; ++k) {
                float s = 0;
                for (int d = -radius; d <= radius; ++d) {
                    int xx = std::clamp(x + d, 0, w_ - 1);
                    s += p_[idx(xx, y) + k];
                }
                tmp[idx(x, y) + k] = s * norm;
            }
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            for (int k = 0; k < 4; ++k) {
                float s = 0;
                for (int d = -radius; d <= radius; ++d) {
                    int yy = std::clamp(y + d, 0, h_ - 1);
                    s += tmp[idx(x, yy) + k];
                }
                p_[idx(x, y) + k] = s * norm;
            }
}

Rgb8 toRgb8(const Col& c) {
    auto q = [](float v) {
        // Rounded first and then clamped, so overshooting channels stop at 0 or 255 instead of
        // wrapping. Alpha is dropped.
        int i = static_cast<int>(std::lround(v));
        return static_cast<uint8_t>(std::clamp(i, 0, 255));
    };
    return Rgb8{q(c.r), q(c.g), q(c.b)};
}

Picture toPicture(const Canvas& c, Col background) {
    Picture p;
    p.width = c.width();
    p.height = c.height();
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Col s = c.get(x, y);
            // get returns a straight colour, so its alpha serves purely as the mixing weight, and
            // a transparent pixel becomes the background.
            p.at(x, y) = toRgb8(mix(background, Col{s.r, s.g, s.b, 1}, s.a));
        }
    return p;
}

Picture toKeyed(const Canvas& c, Rgb8 key, float threshold) {
    Picture p;
    p.width = c.width();
    p.height = c.height();
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Col s = c.get(x, y);
            p.at(x, y) = s.a >= threshold ? toRgb8(s) : key;
            // Compared after rounding, because a channel of 254.6 also ends up as 255. With a
            // white key, a white pixel that should show becomes (255, 255, 254).
            if (s.a >= threshold && p.at(x, y) == key) {
                Rgb8& q = p.at(x, y);
                if (q.b < 255)
                    q.b += 1;
                else
                    q.b -= 1;
            }
        }
    return p;
}

void avoidColours(Picture& p, const std::vector<Rgb8>& forbidden) {
    auto bad = [&](const Rgb8& c) {
        return std::find(forbidden.begin(), forbidden.end(), c) != forbidden.end();
    };
    for (auto& px : p.pixels) {
        if (!bad(px)) continue;
        // Single steps of one channel are tried in this order, blue first, and the first allowed
        // one wins. If white is forbidden, the three upward steps leave the range and white
        // becomes (255, 255, 254). When none of the six fits, the pixel keeps its colour.
        const int steps[6][3] = {{0, 0, 1},  {0, 1, 0},  {1, 0, 0},
                                 {0, 0, -1}, {0, -1, 0}, {-1, 0, 0}};
        for (auto& s : steps) {
            int r = px.r + s[0], g = px.g + s[1], b = px.b + s[2];
            if (r < 0 || g < 0 || b < 0 || r > 255 || g > 255 || b > 255) continue;
            Rgb8 c{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
            if (!bad(c)) {
                px = c;
                break;
            }
        }
    }
}

void paste(Picture& dst, const Picture& src, int dx, int dy) {
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= dst.width || ty >= dst.height) continue;
            dst.at(tx, ty) = src.at(x, y);
        }
}

// Unlike Canvas::crop, positions outside the picture repeat its nearest edge pixel. The source
// must have at least one pixel for the clamp to have a valid range.
Picture cropPicture(const Picture& p, int x, int y, int w, int h) {
    Picture out;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = std::clamp(x + i, 0, p.width - 1), sy = std::clamp(y + j, 0, p.height - 1);
            out.at(i, j) = p.at(sx, sy);
        }
    return out;
}

float sdCircle(V2 p, V2 c, float r) { return len(p - c) - r; }

// An estimate of the distance: k0 is 1 on the edge, and dividing by k1 turns the excess into
// length. With radii 4 and 2, the point 6 to the right of the centre has k0 = 1.5 and k1 = 0.375,
// giving 2. Both radii must be non-zero.
float sdEllipse(V2 p, V2 c, float rx, float ry) {
    V2 q = p - c;
    float k0 = std::sqrt((q.x / rx) * (q.x / rx) + (q.y / ry) * (q.y / ry));
    float k1 =
        std::sqrt((q.x / (rx * rx)) * (q.x / (rx * rx)) + (q.y / (ry * ry)) * (q.y / (ry * ry)));
    // At the centre k1 is zero, so the distance to the nearest edge is returned directly.
    if (k1 < 1e-6f) return -std::min(rx, ry);
    return k0 * (k0 - 1) / k1;
}

// Measures to a box shrunk by the radius, then subtracts the radius, which rounds the corners. The
// radius is capped at the smaller half extent, so half extents 10 and 4 with radius 6 use 4.
float sdBox(V2 p, V2 c, float hw, float hh, float radius) {
    radius = std::min(radius, std::min(hw, hh));
    float qx = std::fabs(p.x - c.x) - (hw - radius);
    float qy = std::fabs(p.y - c.y) - (hh - radius);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float sdSegment(V2 p, V2 a, V2 b, float r) {
    V2 pa = p - a, ba = b - a;
    float bb = dot(ba, ba);
    // The nearest point of the segment, as a fraction from a to b. If both ends coincide it stays
    // at a, and the shape is a circle.
    float h = bb > 0 ? clamp01(dot(pa, ba) / bb) : 0;
    return len(pa - ba * h) - r;
}

float sdPolygon(V2 p, const std::vector<V2>& v) {
    size_t n = v.size();
    // Fewer than three points count as far outside, so fill finds no coverage.
    if (n < 3) return 1e9f;
    float d = dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        V2 e = v[j] - v[i];
        V2 w = p - v[i];
        float ee = dot(e, e);
        V2 b = w - e * (ee > 0 ? clamp01(dot(w, e) / ee) : 0);
        d = std::min(d, dot(b, b));
        // The sign flips for each edge that a horizontal ray from p crosses, so an odd number of
        // crossings means inside, whichever way the points wind. One end of the height range is
        // included and the other not, so a vertex shared by two edges is not counted twice.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Scales and turns about the origin, then moves. With scale 2 and a quarter turn, (1, 0) lands at
// (x, y + 2).
Xform Xform::make(float x, float y, float s, float ang) {
    float cs = std::cos(ang) * s, sn = std::sin(ang) * s;
    return Xform{cs, -sn, sn, cs, x, y};
}

Xform Xform::inverse() const {
    float det = a * d - b * c;
    Xform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The translation uses the inverted entries, so these must be set first. The determinant is
    // the square of the scale for a transform from make, so a scale of zero has no inverse.
    r.tx = -(r.a * tx + r.b * ty);
    r.ty = -(r.c * tx + r.d * ty);
    return r;
}

// Order matters: a move by 5 followed by a scaling of 2 takes 0 to 10, while the other order takes
// it to 5.
Xform Xform::then(const Xform& o) const {
    Xform r;
    r.a = o.a * a + o.b * c;
    r.b = o.a * b + o.b * d;
    r.c = o.c * a + o.d * c;
    r.d = o.c * b + o.d * d;
    r.tx = o.a * tx + o.b * ty + o.tx;
    r.ty = o.c * tx + o.d * ty + o.ty;
    return r;
}

Col Paint::at(V2 p) const {
    Col c = c0;
    if (kind == LINEAR) {
        V2 d = p1 - p0;
        float dd = dot(d, d);
        float t = dd > 0 ? clamp01(dot(p - p0, d) / dd) : 0;
        c = mix(c0, c1, t);
    } else if (kind == RADIAL) {
        float t = p1.x > 0 ? clamp01(len(p - p0) / p1.x) : 0;
        c = mix(c0, c1, t);
    }
    if (noise > 0) {
        // One random value for each whole unit of the shape's coordinates, so the grain moves and
        // scales with the shape. An amount of 0.2 multiplies the colour by 0.9 to 1.1, the same
        // for all three channels, so the hue holds until a channel reaches 255.
        float n =
            hashUnit(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), seed);
        float f = 1 + (n - 0.5f) * noise;
        c.r = std::min(255.0f, c.r * f);
        c.g = std::min(255.0f, c.g * f);
        c.b = std::min(255.0f, c.b * f);
    }
    return c;
}

Paint solid(Col c) {
    Paint p;
    p.c0 = c;
    return p;
}

Paint linear(V2 p0, Col c0, V2 p1, Col c1) {
    Paint p;
    p.kind = Paint::LINEAR;
    p.p0 = p0;
    p.p1 = p1;
    p.c0 = c0;
    p.c1 = c1;
    return p;
}

Paint radial(V2 centre, float radius, Col inner, Col outer) {
    Paint p;
    p.kind = Paint::RADIAL;
    p.p0 = centre;
    p.p1 = V2{radius, 0};
    p.c0 = inner;
    p.c1 = outer;
    return p;
}

Paint grain(Paint p, float amount, uint32_t seed) {
    p.noise = amount;
    p.seed = seed;
    return p;
}

// The inverse and scale are worked out once, as fill needs them for every pixel. The pen keeps a
// reference, so the canvas must outlive it.
Pen::Pen(Canvas& canvas, Xform t) : cv_(canvas), t_(t), inv_(t.inverse()), scale_(t.scale()) {}

Pen Pen::moved(const Xform& local) const { return Pen(cv_, local.then(t_)); }

// The box passed to fill is the shape's tight extent in local coordinates; fill pads it in pixels
// for the soft edge.
void Pen::circle(V2 c, float r, const Paint& p) {
    fill(
        c.x - r, c.y - r, c.x + r, c.y + r, [&](V2 q) { return sdCircle(q, c, r); }, p);
}

void Pen::ellipse(V2 c, float rx, float ry, const Paint& p) {
    fill(
        c.x - rx, c.y - ry, c.x + rx, c.y + ry, [&](V2 q) { return sdEllipse(q, c, rx, ry); }, p);
}

void Pen::box(V2 c, float hw, float hh, float radius, const Paint& p) {
    fill(
        c.x - hw, c.y - hh, c.x + hw, c.y + hh, [&](V2 q) { return sdBox(q, c, hw, hh, radius); },
        p);
}

void Pen::capsule(V2 a, V2 b, float r, const Paint& p) {
    fill(
        std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
        std::max(a.y, b.y) + r, [&](V2 q) { return sdSegment(q, a, b, r); }, p);
}

static void bounds(const std::vector<V2>& pts, float& x0, float& y0, float& x1, float& y1) {
    x0 = y0 = 1e9f;
    x1 = y1 = -1e9f;
    for (auto& q : pts) {
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
}

void Pen::polygon(const std::vector<V2>& pts, const Paint& p) {
    float x0, y0, x1, y1;
    bounds(pts, x0, y0, x1, y1);
    fill(
        x0, y0, x1, y1, [&](V2 q) { return sdPolygon(q, pts); }, p);
}

void Pen::circleOutline(V2 c, float r, float w, Col colour) { circle(c, r + w, solid(colour)); }

void Pen::ellipseOutline(V2 c, float rx, float ry, float w, Col colour) {
    ellipse(c, rx + w, ry + w, solid(colour));
}

void Pen::polygonOutline(const std::vector<V2>& pts, float w, Col colour) {
    float x0, y0, x1, y1;
    bounds(pts, x0, y0, x1, y1);
    // The points stay as they are and fill's grow argument moves the edge out by w, widening its
    // pixel bounds to match. Outer corners come out rounded.
    fill(
        x0, y0, x1, y1, [&](V2 q) { return sdPolygon(q, pts); }, solid(colour), w);
}

// The corner radius grows with the box, which keeps the rim equally thick around the corners.
void Pen::boxOutline(V2 c, float hw, float hh, float radius, float w, Col colour) {
    box(c, hw + w, hh + w, radius + w, solid(colour));
}

void Pen::ring(V2 c, float r, float w, const Paint& p) {
    fill(
        c.x - r - w, c.y - r - w, c.x + r + w, c.y + r + w,
        [&](V2 q) { return std::fabs(sdCircle(q, c, r)) - w / 2; }, p);
}

void Pen::ellipseRing(V2 c, float rx, float ry, float w, const Paint& p) {
    fill(
        c.x - rx - w, c.y - ry - w, c.x + rx + w, c.y + ry + w,
        [&](V2 q) { return std::fabs(sdEllipse(q, c, rx, ry)) - w / 2; }, p);
}

// The segments are blended one by one, so a translucent paint builds up where two meet. A single
// point draws nothing.
void Pen::polyline(const std::vector<V2>& pts, float r, const Paint& p) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) capsule(pts[i], pts[i + 1], r, p);
}

uint32_t hash3(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps in a defined way, so negative coordinates hash the same on each
    // run.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float hashUnit(int x, int y, uint32_t seed) {
    // A float holds 24 bits exactly. Dividing by the largest such value makes both 0 and 1
    // possible, unlike Rng::unit, which stays below 1.
    return static_cast<float>(hash3(x, y, seed) & 0xFFFFFF) / 16777215.0f;
}

float valueNoise(float x, float y, uint32_t seed, int periodX) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    // With a period of 4, column 4 becomes 0 and column -1 becomes 3, so the last column blends
    // into the first without a seam.
    auto wrap = [&](int v) {
        if (periodX <= 0) return v;
        v %= periodX;
        return v < 0 ? v + periodX : v;
    };
    float a = hashUnit(wrap(ix), iy, seed), b = hashUnit(wrap(ix + 1), iy, seed);
    float c = hashUnit(wrap(ix), iy + 1, seed), d = hashUnit(wrap(ix + 1), iy + 1, seed);
    // Easing the fractions flattens the slope at the lattice points, which hides the grid.
    float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
    return lerp(lerp(a, b, ux), lerp(c, d, ux), uy);
}

float fbm(float x, float y, int octaves, uint32_t seed, int periodX) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + 101u * i, periodX);
        norm += amp;
        x *= 2;
        y *= 2;
        // The period doubles with x, so each octave still repeats after the caller's original
        // period.
        periodX *= 2;
        amp *= 0.5f;
    }
    // Dividing by the summed weights keeps the result in 0..1; two octaves weigh 0.5 + 0.25 =
    // 0.75. At least one octave is needed, or this divides by zero.
    return sum / norm;
}

uint32_t Rng::next() {
    // The state only steps by a constant; the mixing below works on a copy and never feeds back.
    // Changing any constant changes everything placed with this generator.
    s_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = s_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

float Rng::unit() { return static_cast<float>(next() & 0xFFFFFF) / 16777216.0f; }

float Rng::range(float lo, float hi) { return lo + (hi - lo) * unit(); }

// For n of zero or less no number is drawn, so the sequence does not advance.
int Rng::below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }

}  // namespace gen
