/*
 * Draws the game's sprites in code: render() picks a painter by sprite kind, the painter lays
 * shapes onto a float Canvas, and the result is packed into a Pixmap of 32-bit pixels. Shapes are
 * signed distance functions, negative inside, which fill() turns into smooth-edged coverage.
 * Layers are blended back to front, so the order of the calls is part of the picture, and the tint
 * is multiplied in only when the pixels are packed. Painting gives the same pictures over several
 * calls: backgrounds advance slice by slice, other kinds are drawn in one go.
 */
#include "app/art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

#include "scenes/Art.h"
#include "scenes/Skins.h"

namespace bowlful::app::art {

using platform::Color;
using platform::Sprite;
using platform::SpriteKind;

namespace {

constexpr float kPi = 3.14159265358979f;

// --- small maths ---------------------------------------------------------------------------

struct V2 {
    float x = 0, y = 0;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float len(V2 a) { return std::sqrt(dot(a, a)); }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// A smooth ramp from 0 at e0 to 1 at e1. The edges may be given in falling order for a falling
// ramp, as the painters often do: smooth(0.14, 0.07, x) is 1 below 0.07 and 0 above 0.14. The
// edges must differ, as their difference is a divisor.
float smooth(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
V2 polar(float radius, float degrees) {
    const float a = degrees * kPi / 180;
    return {radius * std::cos(a), radius * std::sin(a)};
}

// Straight colour, 0..1.
struct Col {
    float r = 1, g = 1, b = 1, a = 1;
};
Col col(Color c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
Col rgb(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
// Scales brightness and leaves alpha alone. A k above 1 brightens until a channel stops at 1,
// which can shift the hue of a strong colour.
Col shade(Col c, float k) { return {clamp01(c.r * k), clamp01(c.g * k), clamp01(c.b * k), c.a}; }
// Blends all four channels, alpha included; t is used as given, with no clamp.
Col mix(Col a, Col b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Col withAlpha(Col c, float a) { return {c.r, c.g, c.b, a}; }
bool isPlainWhite(Color c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

// Signed distance of a rounded box centred at c with half extents h and corner radius r.
float roundedBox(V2 p, V2 c, V2 h, float r) {
    // The radius is capped at the shorter half extent, so passing that extent or more gives a
    // circle or a pill.
    r = std::min({r, h.x, h.y});
    // q is the offset from the centre of the corner's circle, with all four corners folded onto
    // one. Example: half extents 10 by 10, r = 2 and a point 15 to the right of the centre give q
    // = (7, -8), so the distance is 7 + 0 - 2 = 5.
    const V2 q{std::fabs(p.x - c.x) - h.x + r, std::fabs(p.y - c.y) - h.y + r};
    const V2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return len(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// --- the pixel canvas ------------------------------------------------------------------------

struct Box {
    float x0, y0, x1, y1;
};

// Premultiplied float pixels. Coordinates are those of the sprite's rectangle, y down; the pad
// reaches into negative coordinates and beyond w, h.
class Canvas {
public:
    // The buffer starts fully transparent. With w = 100 and pad = 12 the stride is 124, and x =
    // -12 is the first pixel of a row.
    Canvas(int w, int h, int pad) : w_(w), h_(h), pad_(pad), stride_(w + 2 * pad) {
        px_.assign(static_cast<size_t>(stride_) * (h + 2 * pad), Px{});
    }
    int w() const { return w_; }
    int h() const { return h_; }

    // Covers every pixel whose centre lies inside `dist` (negative inside, in pixels), with an
    // edge ramp `soft` pixels wide, in the colour `paint` gives there.
    template <class Dist, class Paint>
    void fill(Box b, Dist dist, Paint paint, float soft = 1.0f) {
        // The box is a bound that saves work. Whatever a shape has outside it is cut off, so it
        // should hold the shape and half of `soft` besides.
        const int x0 = std::max(-pad_, static_cast<int>(std::floor(b.x0)));
        const int y0 = std::max(-pad_, static_cast<int>(std::floor(b.y0)));
        const int x1 = std::min(w_ + pad_, static_cast<int>(std::ceil(b.x1)));
        const int y1 = std::min(h_ + pad_, static_cast<int>(std::ceil(b.y1)));
        for (int y = y0; y < y1; ++y) {
            Px* row = &px_[static_cast<size_t>(y + pad_) * stride_ + pad_];
            for (int x = x0; x < x1; ++x) {
                const float fx = x + 0.5f, fy = y + 0.5f;
                // Half coverage falls exactly on the outline. With soft = 1, a pixel centre 0.25
                // inside gets 0.75 and one 0.5 or more outside gets nothing. A large `soft` turns
                // the edge into a blur, which is how the shadows are made. `soft` is a divisor, so
                // it must be above zero.
                const float cover = clamp01(0.5f - dist(fx, fy) / soft);
                if (cover <= 0) continue;
                const Col c = paint(fx, fy);
                const float a = c.a * cover;
                Px& o = row[x];
                // Source-over blending in premultiplied form: the new colour is weighted by its
                // alpha, the old pixel by what still shows through.
                o.r = c.r * a + o.r * (1 - a);
                o.g = c.g * a + o.g * (1 - a);
                o.b = c.b * a + o.b * (1 - a);
                o.a = a + o.a * (1 - a);
            }
        }
    }
    template <class Dist>
    void fill(Box b, Dist dist, Col c, float soft = 1.0f) {
        fill(b, dist, [c](float, float) { return c; }, soft);
    }
    Box all() const {
        return {static_cast<float>(-pad_), static_cast<float>(-pad_), static_cast<float>(w_ + pad_),
                static_cast<float>(h_ + pad_)};
    }
    // Direct access for full-surface passes (backgrounds).
    void set(int x, int y, Col c) { px_[static_cast<size_t>(y + pad_) * stride_ + x + pad_] = {c.r, c.g, c.b, 1}; }

    Pixmap finish(Color tint) const {
        Pixmap out = startPixmap();
        finishRows(out, tint, 0, out.height);
        return out;
    }
    // finish() in pieces, for pictures made a slice at a time: the empty picture, then its rows
    // [y0, y1) in any order.
    Pixmap startPixmap() const {
        Pixmap out;
        out.width = stride_;
        out.height = h_ + 2 * pad_;
        out.pad = pad_;
        out.pixels.resize(px_.size());
        // Assumed until finishRows() meets a pixel that is not opaque. That method only ever
        // clears the flag, so the order in which rows are finished does not change the outcome.
        out.opaque = true;
        return out;
    }
    void finishRows(Pixmap& out, Color tint, int y0, int y1) const {
        const Col t = col(tint);
        for (size_t i = static_cast<size_t>(y0) * stride_, end = static_cast<size_t>(y1) * stride_; i < end; ++i) {
            const Px& p = px_[i];
            const float a = p.a * t.a;
            if (a < 0.999f) out.opaque = false;
            // An empty pixel is written as 0 and skipped, because the colours below are divided by
            // its alpha.
            if (p.a <= 0) {
                out.pixels[i] = 0;
                continue;
            }
            auto byte = [](float v) { return static_cast<std::uint32_t>(clamp01(v) * 255.0f + 0.5f); };
            // Premultiplied colour is divided back to straight colour, tinted, and packed with
            // alpha in the top byte, then red, green and blue.
            out.pixels[i] = byte(a) << 24 | byte(p.r / p.a * t.r) << 16 | byte(p.g / p.a * t.g) << 8 |
                            byte(p.b / p.a * t.b);
        }
    }

private:
    struct Px {
        float r = 0, g = 0, b = 0, a = 0;
    };
    int w_, h_, pad_, stride_;
    std::vector<Px> px_;
};

// --- shapes in a design space: [-1, 1] on both axes, y up ------------------------------------

using Shape = std::function<float(V2)>;

// Like the other shape makers below, it returns a function that holds copies of its parameters, so
// shapes can be stored and combined after the caller's locals are gone. The result is a distance
// in design units, not pixels.
Shape circle(V2 c, float r) {
    return [=](V2 p) { return len(p - c) - r; };
}
Shape rbox(V2 c, V2 half, float r = 0) {
    return [=](V2 p) { return roundedBox(p, c, half, r); };
}
// The distance to the segment from a to b, less the radius, so both ends are round and reach r
// beyond their points. a and b must differ: the squared length between them is a divisor.
Shape capsule(V2 a, V2 b, float r) {
    return [=](V2 p) {
        const V2 pa = p - a, ba = b - a;
        const float t = clamp01(dot(pa, ba) / dot(ba, ba));
        return len(pa - ba * t) - r;
    };
}
// A closed polygon, rounded by `round` (which also grows it by that much).
Shape polygon(std::vector<V2> v, float round = 0) {
    // Needs at least one vertex, and neighbouring vertices must differ, as each edge's squared
    // length is a divisor. The outline may run either way round.
    return [v = std::move(v), round](V2 p) {
        float d = dot(p - v[0], p - v[0]);
        float s = 1;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            const V2 e = v[j] - v[i], w = p - v[i];
            const V2 b = w - e * clamp01(dot(w, e) / dot(e, e));
            d = std::min(d, dot(b, b));
            // Each edge crossed by a level ray from p flips the sign, so an odd number of
            // crossings means inside and a negative distance. This holds for outlines with notches
            // too, such as the star.
            const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d) - round;
    };
}
// A stroke along a circle from angle a0 to a1 (degrees, counter-clockwise, a1 > a0).
Shape arc(V2 c, float radius, float a0, float a1, float thick) {
    const float r0 = a0 * kPi / 180, r1 = a1 * kPi / 180;
    const V2 e0 = c + polar(radius, a0), e1 = c + polar(radius, a1);
    return [=](V2 p) {
        // atan2 gives -180 to 180 degrees, so the angle is turned by full circles until it lies
        // within one turn from r0. For an arc from 80 to 370 degrees, a point at 5 becomes 365 and
        // is on the sweep; one at 40 becomes 400, is past it, and is measured to the nearer end,
        // which gives round caps.
        float t = std::atan2(p.y - c.y, p.x - c.x);
        while (t < r0) t += 2 * kPi;
        while (t >= r0 + 2 * kPi) t -= 2 * kPi;
        if (t <= r1) return std::fabs(len(p - c) - radius) - thick;
        return std::min(len(p - e0), len(p - e1)) - thick;
    };
}
Shape ring(V2 c, float radius, float thick) {
    return [=](V2 p) { return std::fabs(len(p - c) - radius) - thick; };
}
// The smallest distance wins, so a point inside one part is inside the whole. An empty list gives
// 1e9 everywhere and draws nothing.
Shape unite(std::vector<Shape> parts) {
    return [parts = std::move(parts)](V2 p) {
        float d = 1e9f;
        for (const Shape& s : parts) d = std::min(d, s(p));
        return d;
    };
}
// Keeps what is inside a and outside b: negating b swaps its inside and outside, and the maximum
// is negative only where both tests pass.
Shape minus(Shape a, Shape b) {
    return [=](V2 p) { return std::max(a(p), -b(p)); };
}
Shape moved(Shape s, V2 by) {
    return [=](V2 p) { return s(p - by); };
}
// The point is divided by k and the distance multiplied by it, so the result stays in the caller's
// units and edge widths come out right. k must be above zero.
Shape scaled(Shape s, float k) {
    return [=](V2 p) { return s(p * (1 / k)) * k; };
}
// A positive amount widens the shape on every side and a negative one shrinks it. paintLock() cuts
// a shrunken copy out of the body to get a border 0.08 wide.
Shape grown(Shape s, float by) {
    return [=](V2 p) { return s(p) - by; };
}
// An arrowhead whose base centre is `base`, pointing along the unit vector `dir`.
Shape arrowHead(V2 base, V2 dir, float length, float halfWidth) {
    const V2 n{-dir.y, dir.x};
    return polygon({base + dir * length, base + n * halfWidth, base - n * halfWidth}, 0.03f);
}
Shape star(float outer, float inner, float round = 0.03f) {
    std::vector<V2> v;
    // Ten corners 36 degrees apart alternate between the two radii, starting at 90 degrees so that
    // one point stands straight up.
    for (int i = 0; i < 10; ++i) v.push_back(polar(i % 2 ? inner : outer, 90 + i * 36.0f));
    return polygon(v, round);
}
// A heart with its point down, about one unit tall, centred.
Shape heart(float size, bool pointUp = false) {
    return [=](V2 p) {
        // In the formula the heart has its tip at the origin and rises to 0.75 + sqrt(2) / 4,
        // about 1.10. Adding 0.55, half of that, centres it. Taking the absolute x next leaves
        // just the right half to measure.
        V2 q{p.x / size, (pointUp ? -p.y : p.y) / size + 0.55f};
        q.x = std::fabs(q.x);
        float d;
        // Past the line x + y = 1 the nearest outline is the round lobe. Below it, the nearest is
        // either the notch at (0, 1) or the straight side along x = y, and the sign tells which
        // side of that line the point is on.
        if (q.y + q.x > 1.0f) {
            d = len(q - V2{0.25f, 0.75f}) - std::sqrt(2.0f) / 4;
        } else {
            const float m = 0.5f * std::max(q.x + q.y, 0.0f);
            const float d1 = dot(q - V2{0, 1}, q - V2{0, 1}), d2 = dot(q - V2{m, m}, q - V2{m, m});
            d = std::sqrt(std::min(d1, d2)) * (q.x - q.y > 0 ? 1.0f : -1.0f);
        }
        return d * size;
    };
}

// Maps the design space onto a square of half-size `half` pixels centred in the canvas.
struct Design {
    float cx, cy, half;
    // Pixel rows count downwards while the design space has y up, hence cy - y.
    V2 at(float x, float y) const { return {(x - cx) / half, (cy - y) / half}; }
};

// The shape answers in design units; multiplying by half makes that pixels, so `soft` means the
// same width at every size. With half = 50, a distance of 0.02 is one pixel. The whole canvas is
// scanned for each layer.
void paint(Canvas& c, const Design& d, const Shape& s, Col colour, float soft = 1.0f) {
    c.fill(
        c.all(), [&](float x, float y) { return s(d.at(x, y)) * d.half; }, colour, soft);
}
// A soft shadow just below a shape: keeps white pictograms readable on any button.
void shadow(Canvas& c, const Design& d, const Shape& s, float alpha = 0.32f) {
    // y is up here, so -0.07 moves the copy down. The blur grows with the picture but is never
    // under one pixel. Callers paint the shape itself afterwards, over the shadow.
    paint(c, d, moved(s, {0, -0.07f}), rgb(0, 0, 0, alpha), std::max(1.0f, d.half * 0.09f));
}

// --- ball symbols ------------------------------------------------------------------------------

Shape symbol(int id) {
    // An id without a case, such as 0, gives an empty Shape; renderBall() tests for that and
    // leaves the ball plain.
    switch (id) {
    case 1: return circle({0, 0}, 0.62f);
    case 2: return rbox({0, 0}, {0.55f, 0.55f}, 0.1f);
    case 3: return polygon({{0, 0.66f}, {0.68f, -0.5f}, {-0.68f, -0.5f}}, 0.06f);
    case 4: return star(0.82f, 0.36f);
    case 5: return heart(1.15f);
    case 6: return polygon({{0, 0.82f}, {0.58f, 0}, {0, -0.82f}, {-0.58f, 0}}, 0.03f);
    case 7: return unite({rbox({0, 0}, {0.7f, 0.22f}, 0.06f), rbox({0, 0}, {0.22f, 0.7f}, 0.06f)});
    case 8: return ring({0, 0}, 0.5f, 0.18f);
    case 9:  // a crown rather than a hexagon: at ball size a hexagon reads as a circle
        return polygon({{-0.68f, -0.52f}, {0.68f, -0.52f}, {0.78f, 0.58f}, {0.36f, 0.08f}, {0, 0.7f}, {-0.36f, 0.08f},
                        {-0.78f, 0.58f}},
                       0.03f);
    case 10: return minus(circle({0, 0}, 0.66f), circle({0.34f, 0.2f}, 0.54f));
    case 11:
        return polygon({{0.18f, 0.85f}, {-0.5f, -0.08f}, {-0.05f, -0.08f}, {-0.2f, -0.85f}, {0.5f, 0.12f}, {0.05f, 0.12f}},
                       0.02f);
    case 12:
        return unite({circle({0, -0.22f}, 0.5f), polygon({{0, 0.83f}, {0.44f, 0.02f}, {-0.44f, 0.02f}})});
    case 13: {
        std::vector<Shape> petals;
        // Five discs 72 degrees apart overlap the middle one added below; the thin ring cut out at
        // the end marks the centre.
        for (int i = 0; i < 5; ++i) petals.push_back(circle(polar(0.4f, 90 + i * 72.0f), 0.29f));
        petals.push_back(circle({0, 0}, 0.3f));
        return minus(unite(std::move(petals)), ring({0, 0}, 0.17f, 0.045f));
    }
    case 14:
        return unite({moved(heart(1.0f, true), {0, 0.12f}), polygon({{0, -0.3f}, {0.26f, -0.82f}, {-0.26f, -0.82f}}, 0.02f)});
    default: return nullptr;
    }
}

// --- sprite kinds --------------------------------------------------------------------------------

Pixmap renderBall(const Sprite& s, int w, int h, Color tint);

// A whole ball sheet, as the shops show it: three of its balls in a little pyramid, so two
// sheets that share a first colour still look apart.
Pixmap renderSheet(const Sprite& sheet, int w, int h, Color tint) {
    Pixmap out;
    out.width = w;
    out.height = h;
    out.pixels.assign(static_cast<size_t>(w) * h, 0);
    const auto all = platform::Resources::loadAll(sheet.name);
    // The pyramid is 1.9 balls wide and 1.8 high: the ball size that fits it whole.
    const int d = std::max(1, static_cast<int>(std::min(w / 1.92f, h / 1.82f)));
    // Bottom pair first, then the top ball over them.
    const int bottom = h - (h - d * 9 / 5) / 2 - d;  // the pyramid centred up and down
    // Each spot is a centre x and a top y. In a 200 by 200 picture d is 104 and bottom is 90, so
    // the balls land at (54, 90), (146, 90) and (100, 7): the lower two overlap by about a tenth,
    // and the top one sits four fifths of a ball higher.
    const int spots[3][2] = {{w / 2 - d * 9 / 20, bottom}, {w / 2 + d * 9 / 20, bottom}, {w / 2, bottom - d * 4 / 5}};
    for (int i = 0; i < 3; ++i) {
        // The balls come from entries 1 to 3 of the sheet; one with fewer entries gives an
        // unfinished pyramid rather than a read past the end.
        const size_t element = static_cast<size_t>(i) + 1;
        if (element >= all.size()) break;
        const Pixmap ball = renderBall(*all[element], d, d, tint);
        const int ox = spots[i][0] - d / 2 - ball.pad, oy = spots[i][1] - ball.pad;
        for (int y = 0; y < ball.height; ++y)
            for (int x = 0; x < ball.width; ++x) {
                const int tx = ox + x, ty = oy + y;
                // Ball pixels beyond the picture are dropped; without this test they would wrap
                // into a neighbouring row or land outside the buffer.
                if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                const std::uint32_t src = ball.at(x, y);
                const std::uint32_t sa = src >> 24;
                if (sa == 0) continue;
                std::uint32_t& dst = out.pixels[static_cast<size_t>(ty) * w + tx];
                const std::uint32_t da = dst >> 24;
                // Source-over in integers on straight colours, so the colour sum is divided by the
                // resulting alpha. A source alpha of 128 over an opaque pixel gives 128 + 255 *
                // 127 / 255 = 255. The largest product, 255 * 255 * 255, fits in 32 bits.
                const std::uint32_t oa = sa + da * (255 - sa) / 255;
                auto mix = [&](int shift) {
                    const std::uint32_t sc = (src >> shift) & 255, dc = (dst >> shift) & 255;
                    return oa ? (sc * sa + dc * da * (255 - sa) / 255) / oa : 0;
                };
                dst = (oa << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
            }
    }
    return out;
}

// A glossy ball: lit from the upper left, darker at the rim, with a soft highlight. The centre
// shows the sheet's colour exactly, so a colour is what a player reads at a glance.
Pixmap renderBall(const Sprite& s, int w, int h, Color tint) {
    Canvas c(w, h, 0);
    const Col base = col(s.fill), light = col(s.accent);
    // Half a pixel is held back so that the soft edge ends inside the rectangle, as this canvas
    // has no pad.
    const float cx = w / 2.0f, cy = h / 2.0f, R = std::min(w, h) / 2.0f - 0.5f;
    const float lx = -0.45f, ly = 0.55f, lz = 0.70f;
    const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    const Col rim = shade(base, 0.55f);
    c.fill(
        {cx - R - 1, cy - R - 1, cx + R + 1, cy + R + 1}, [&](float x, float y) { return len({x - cx, y - cy}) - R; },
        [&](float x, float y) {
            const float dx = (x - cx) / R, dy = (cy - y) / R;
            // nz is the depth of the sphere's surface at this point, used as the z of its normal.
            // The min keeps the root real for edge pixels that lie just outside R.
            const float r2 = std::min(1.0f, dx * dx + dy * dy), nz = std::sqrt(1 - r2);
            // Brightness relative to the centre: ll cancels out, leaving the dot product divided
            // by lz. At the centre f is 1, where both branches below give the plain base colour.
            // Towards the upper left it rises above 1 and mixes in the accent; on the far side it
            // falls, down to 0.38 of the base.
            const float f = (dx * lx + dy * ly + nz * lz) / ll / (lz / ll);
            Col k = f < 1 ? shade(base, 0.38f + 0.62f * std::max(f, 0.0f)) : mix(base, light, std::min((f - 1) * 0.45f, 0.3f));
            // Light bounced up from below, then the darker rim.
            k = mix(k, shade(base, 1.25f), 0.25f * smooth(0.5f, 0.95f, -dy) * smooth(0.2f, 0.0f, nz));
            k = mix(k, rim, smooth(0.88f, 1.0f, std::sqrt(r2)));
            // The highlight: a soft glow and a sharper spot.
            const float hx = dx + 0.36f, hy = dy - 0.42f;
            // Both parts of the highlight are measured from (-0.36, 0.42) on the unit disc.
            // Weighting y more than x makes them wider than they are high.
            const float glow = std::exp(-(hx * hx * 1.3f + hy * hy * 2.0f) / 0.09f);
            const float spot = smooth(0.14f, 0.07f, std::sqrt(hx * hx * 1.3f + hy * hy * 2.0f));
            k = mix(k, light, clamp01(glow * 0.45f + spot * 0.75f));
            return withAlpha(k, base.a);
        });
    if (Shape sym = symbol(s.variant)) {
        // Light symbols on dark balls, dark ones on light balls.
        const bool lightBall = 0.299f * base.r + 0.587f * base.g + 0.114f * base.b > 0.75f;
        const Design d{cx, cy, R * 0.56f};
        // A wider dark copy goes down first, so the light symbol painted next keeps an outline
        // against the ball.
        if (!lightBall) paint(c, d, grown(sym, 0.12f), withAlpha(shade(base, 0.45f), 0.55f), 1.5f);
        paint(c, d, sym, lightBall ? rgb(60, 64, 80, 0.9f) : withAlpha(light, 0.95f));
    }
    return c.finish(tint);
}

// A tall glass, wooden or metal bowl; the balls stack inside it from the floor. Proportions
// follow the bowl slot: walls a tenth of the width, the floor just above the bottom edge.
Pixmap renderBowl(const Sprite& s, int w, int h, Color tint, float scale) {
    Canvas c(w, h, 0);
    const Col fill = col(s.fill), rimCol = col(s.accent);
    const float cx = w / 2.0f;
    // In a 100 by 268 slot, outer is 47.5, wall 9.5 and inner 38; floorY becomes 257 and bottomC
    // 219. The outer curve then ends at 219 + 47.5 = 266.5, still inside the picture.
    const float outer = w * 0.475f, wall = w * 0.095f, inner = outer - wall;
    // The inner bottom; a wide bowl's rounded bottom still ends inside the rectangle.
    const float floorY = std::min(h - h * 11.0f / 268.0f, h - wall - 1.0f);
    // The tubes begin at 0.6 of the lip's height, so the lip, drawn last, covers their cut upper
    // edge.
    const float lipH = std::max(4.0f, h * 0.045f), top = lipH * 0.6f;
    const float bottomC = floorY - inner;  // centre of the rounded bottom
    // A test tube in pixels, y down: straight sides above bottomC, a half circle of the same half
    // width below it, cut off at yTop. The inner and outer tubes share that centre, so the wall is
    // equally thick all the way round.
    auto tube = [&](float half, float yTop, float x, float y) {
        const float dx = std::fabs(x - cx) - half;
        if (y < bottomC) return std::max(dx, yTop - y);
        return std::max(len({x - cx, y - bottomC}) - half, yTop - y);
    };
    const Box all = c.all();
    const int style = s.variant;
    // Inside: the back wall, faintly tinted, darker at the sides.
    c.fill(
        all, [&](float x, float y) { return tube(inner, top, x, y); },
        [&](float x, float) {
            const float t = std::fabs(x - cx) / inner;
            // Glass shows its tint towards the walls; the clear middle costs nothing to draw.
            if (style == 0) return withAlpha(mix(fill, rgb(255, 255, 255), 0.2f), fill.a * 0.8f * smooth(0.35f, 1.0f, t));
            return withAlpha(shade(fill, 0.42f + 0.15f * t), 0.92f);
        });
    // The walls, shaded as a cylinder.
    c.fill(
        all, [&](float x, float y) { return std::max(tube(outer, top, x, y), -tube(inner, top, x, y)); },
        [&](float x, float y) {
            const float t = (x - cx) / outer;  // -1 .. 1
            if (style == 0) return withAlpha(mix(rimCol, fill, 0.35f), std::min(1.0f, 0.45f + 0.4f * std::fabs(t)));
            // The brightness peaks left of the middle, at t = -0.35. Style 2 replaces it with a
            // cubed cosine peaking at -0.4, which gives a narrower and harder shine.
            float k = 0.78f + 0.32f * std::cos((t + 0.35f) * 1.6f);
            if (style == 2) k = 0.7f + 0.55f * std::pow(std::max(0.0f, std::cos((t + 0.4f) * 2.2f)), 3.0f);
            Col m = shade(mix(fill, rimCol, style == 2 ? 0.25f : 0.1f), k);
            if (style == 1) {  // wood grain running down the walls
                // The lengths are multiplied by scale so that the grain keeps its look in larger
                // and smaller pictures. The shading it gives stays between 0.84 and 1.
                const float g = std::sin(y / (9 * scale) + std::sin(x / (5 * scale)) * 1.8f);
                m = shade(m, 0.92f + 0.08f * g);
            }
            return withAlpha(m, 1.0f);
        });
    // Glass catches the light in two streaks.
    if (style == 0) {
        c.fill(
            all,
            [&](float x, float y) {
                return roundedBox({x, y}, {cx - inner * 0.62f, (top + floorY) * 0.48f}, {inner * 0.11f, (floorY - top) * 0.36f},
                                  inner * 0.11f);
            },
            rgb(255, 255, 255, 0.5f), 1.5f);
        c.fill(
            all,
            [&](float x, float y) {
                return roundedBox({x, y}, {cx + inner * 0.7f, (top + floorY) * 0.42f}, {inner * 0.05f, (floorY - top) * 0.22f},
                                  inner * 0.05f);
            },
            rgb(255, 255, 255, 0.3f), 1.5f);
    } else {
        c.fill(
            all,
            [&](float x, float y) {
                return roundedBox({x, y}, {cx - outer + wall * 0.45f, (top + floorY) * 0.5f},
                                  {wall * 0.16f, (floorY - top) * 0.4f}, wall * 0.16f);
            },
            rgb(255, 255, 255, style == 2 ? 0.45f : 0.2f), 1.5f);
    }
    // The lip at the top.
    const float lipHalfW = std::min(outer + wall * 0.35f, w / 2.0f - 0.5f);
    // lipHalfW is held half a pixel inside the picture. With w = 100 the lip would like 47.5 + 3.3
    // on each side, which runs past the edge, so it gets 49.5.
    c.fill(
        all, [&](float x, float y) { return roundedBox({x, y}, {cx, lipH / 2 + 0.5f}, {lipHalfW, lipH / 2}, lipH / 2); },
        [&](float, float y) {
            // A glass lip is kept at least 85% opaque, so the rim can be seen even when the accent
            // is nearly clear.
            const Col r = style == 0 ? withAlpha(rimCol, std::max(rimCol.a, 0.85f)) : shade(rimCol, 1.0f);
            return y < lipH * 0.45f ? mix(r, rgb(255, 255, 255), 0.35f) : r;
        });
    return c.finish(tint);
}

// A vertical gradient with a soft pattern and a gentle light from the top, then sparkles or
// bubbles: made a slice at a time (a band of rows, a sparkle, a band of finished pixels), as the
// whole of a large one is more than a frame can spare.
class BackgroundPainting {
public:
    // Takes the values it needs and keeps no reference to the sprite, so the sprite need not
    // outlive the slices. The seed depends on the variant alone, so each pattern has its own
    // scatter, spread in proportion to the picture's size.
    BackgroundPainting(const Sprite& s, int w, int h, Color tint, float scale)
        : variant_(s.variant), w_(w), h_(h), tint_(tint), scale_(scale), top_(col(s.fill)), bottom_(col(s.accent)),
          canvas_(w, h, 0), seed_(0x9E3779B9u + static_cast<std::uint32_t>(s.variant)),
          // Bubbles on the bubble and wave patterns, sparkles on the others.
          bubbles_(s.variant == 2 || s.variant == 4), count_(s.variant == 2 ? 22 : s.variant == 4 ? 12 : 70) {}

    // One slice; true once the picture is whole.
    bool step() {
        // The stages run in a fixed order: gradient rows, sparkles, packing. The gradient
        // overwrites the pixels it sets, so it has to be complete before the first sparkle. A
        // picture 1000 rows high with 70 sparkles takes 63 + 70 + 16 = 149 calls.
        if (row_ < h_) {
            const int end = std::min(h_, row_ + kRowsPerSlice);
            for (; row_ < end; ++row_) gradientRow(row_);
        } else if (sparkle_ < count_) {
            drawSparkle();
            ++sparkle_;
        } else if (finished_ < h_) {
            if (finished_ == 0) out_ = canvas_.startPixmap();
            const int end = std::min(h_, finished_ + kFinishRowsPerSlice);
            canvas_.finishRows(out_, tint_, finished_, end);
            finished_ = end;
        }
        return done();
    }
    bool done() const { return finished_ >= h_; }
    // Moves the picture out, so it is to be called once, after step() has returned true.
    Pixmap take() { return std::move(out_); }

private:
    static constexpr int kRowsPerSlice = 16, kFinishRowsPerSlice = 64;

    void gradientRow(int y) {
        const int w = w_, h = h_;
        const float period = 90 * scale_;
        const float t = (y + 0.5f) / h;
        const Col row = mix(top_, bottom_, t);
        for (int x = 0; x < w; ++x) {
            const float nx = (x + 0.5f) / w - 0.5f, ny = t - 0.15f;
            // Strongest in the middle, 15% of the way down, where it mixes in 0.12 of white.
            float lift = 0.12f * std::exp(-(nx * nx * 3 + ny * ny * 6));  // glow near the top
            if (variant_ == 1) {  // broad diagonal bands
                // Adding 0.6 of y to x is what slants the bands. The first half of each cycle is
                // lit: at scale 1, a row has 90 pixels with light and then 90 without.
                const float u = std::fmod(x + y * 0.6f + 10000 * period, 2 * period) / period;  // 0..2
                lift += 0.035f * smooth(0.0f, 0.15f, u) * smooth(1.0f, 0.85f, u);
            } else if (variant_ == 3) {  // rays of light fanning down from above the top edge
                // The angle is 0 straight down and is measured from a point a quarter of the
                // height above the picture.
                const float angle = std::atan2(x + 0.5f - w / 2.0f, y + 0.5f + h * 0.25f);
                // Two units of u are 20 degrees, with light in the first nine. Angles left of the
                // middle are negative and fmod keeps the sign, so 100 is added; as a multiple of 2
                // it does not move the rays.
                const float u = std::fmod(angle * 18 / 3.14159265f + 100.0f, 2.0f);  // 0..2, 18 rays
                lift += 0.16f * smooth(0.0f, 0.25f, u) * smooth(0.9f, 0.65f, u) * (1 - t * 0.6f);
            } else if (variant_ == 4) {  // gentle rolling waves
                const float wave = std::sin((x / period) * 1.6f + std::sin(y / (3 * period)) * 2) * 0.25f * period;
                // Near the top edge the wave can push y below zero, so the large offset is needed
                // to keep u from going negative.
                const float u = std::fmod(y + wave + 10000 * period, 1.5f * period) / (1.5f * period);  // 0..1
                lift += 0.04f * smooth(0.0f, 0.12f, u) * smooth(0.45f, 0.3f, u);
            }
            const float edge = nx * nx * 0.5f;  // darker towards the sides
            canvas_.set(x, y, mix(mix(row, rgb(255, 255, 255), lift), rgb(0, 0, 0), edge));
        }
    }

    // From a fixed sequence, so every run looks the same.
    float rnd() {
        // A linear congruential step that wraps at 32 bits by unsigned arithmetic. The upper 24
        // bits are used, which a float holds exactly, so the result is at least 0 and always below
        // 1. One call more or fewer changes every sparkle after it.
        seed_ = seed_ * 1664525u + 1013904223u;
        return (seed_ >> 8) / 16777216.0f;
    }

    void drawSparkle() {
        Canvas& c = canvas_;
        const float scale = scale_;
        const float x = rnd() * w_, y = rnd() * h_;
        if (bubbles_) {
            const float r = (30 + rnd() * 130) * scale;
            const float a = 0.04f + rnd() * 0.05f;
            const Box b{x - r - 2, y - r - 2, x + r + 2, y + r + 2};
            c.fill(b, [&](float px, float py) { return len({px - x, py - y}) - r; }, rgb(255, 255, 255, a), 1.5f);
            c.fill(b, [&](float px, float py) { return std::fabs(len({px - x, py - y}) - r) - 1.2f * scale; },
                   rgb(255, 255, 255, a * 1.2f), 1.2f);
        } else {
            // The product of two draws favours small values, so large dots are rare. The radius
            // runs from 1.5 up to 7.5 times scale.
            const float r = (1.5f + rnd() * rnd() * 6) * scale;
            const float a = 0.1f + rnd() * 0.25f;
            const Box b{x - 4 * r, y - 4 * r, x + 4 * r, y + 4 * r};
            // With a blur as wide as the radius, the dot is at full strength out to half of r and
            // gone at 1.5 r.
            c.fill(b, [&](float px, float py) { return len({px - x, py - y}) - r; }, rgb(255, 255, 255, a), r);
            if (r > 5 * scale) {  // a four-pointed twinkle on the largest
                // The product of the two offsets is zero along both axes, so the arms run on to
                // the edge of the box; its 4 r is what sets their length.
                c.fill(b, [&](float px, float py) { return std::fabs(px - x) * std::fabs(py - y) - r * 0.25f; },
                       rgb(255, 255, 255, a * 0.7f), r * 0.5f);
            }
        }
    }

    int variant_, w_, h_;
    Color tint_;
    float scale_;
    Col top_, bottom_;
    Canvas canvas_;
    std::uint32_t seed_;
    bool bubbles_;
    int count_;
    int row_ = 0, sparkle_ = 0, finished_ = 0;
    Pixmap out_;
};

Pixmap renderBackground(const Sprite& s, int w, int h, Color tint, float scale) {
    BackgroundPainting painting(s, w, h, tint, scale);
    // Runs the same slices without a pause, so a background made here matches one made through
    // Painting.
    while (!painting.step()) {
    }
    return painting.take();
}

// Panels, buttons, badges and meters: rounded shapes with a lip, a gloss and a shadow.
Pixmap renderFlat(const Sprite& s, int w, int h, Color tint, float scale) {
    const Col fill = col(s.fill);
    // A plain white accent counts as none given, except on round shapes, where it is a real border
    // colour.
    const bool hasAccent = !isPlainWhite(s.accent) || s.variant == 2;
    const Col accent = col(s.accent);
    const bool solid = fill.a > 0.85f;
    // The shadow is drawn only under nearly opaque shapes, since it would show through a clearer
    // one. It falls partly outside the rectangle, which is what the pad is for: 6 pixels at scale
    // 0.5.
    const int pad = solid ? static_cast<int>(std::ceil(12 * scale)) : 0;
    Canvas c(w, h, pad);
    const Box all = c.all();
    const V2 mid{w / 2.0f, h / 2.0f}, half{w / 2.0f - 0.5f, h / 2.0f - 0.5f};
    const float shortSide = std::min(half.x, half.y);

    if (s.variant == 2) {  // round: a circle or a pill with a border
        const float r = shortSide;
        if (solid)
            c.fill(all, [&](float x, float y) { return roundedBox({x, y}, {mid.x, mid.y + 4 * scale}, half, r); },
                   rgb(0, 0, 0, 0.3f), 7 * scale);
        c.fill(all, [&](float x, float y) { return roundedBox({x, y}, mid, half, r); },
               [&](float, float y) { return mix(shade(fill, 1.08f), shade(fill, 0.9f), y / h); });
        const float bw = std::max(1.5f, shortSide * 0.12f);
        c.fill(all,
               [&](float x, float y) {
                   // Points less than bw inside the outline pass both tests, which leaves a band
                   // of that width. With a short half side of 50 the border is 6 pixels wide.
                   const float d = roundedBox({x, y}, mid, half, r);
                   return std::max(d, -(d + bw));
               },
               accent);
        c.fill(all,
               [&](float x, float y) {
                   return roundedBox({x, y}, {mid.x, mid.y - half.y * 0.45f}, {half.x * 0.62f, half.y * 0.3f}, half.y * 0.3f);
               },
               rgb(255, 255, 255, solid ? 0.28f : 0.12f), 2 * scale + 1);
        return c.finish(tint);
    }

    if (s.variant == 1) {  // a raised button: a darker lip under the face
        const float r = std::min(shortSide, 34 * scale);
        // The lip is 9% of the height within scaled limits: a button 100 pixels high at scale 1
        // gets 9 pixels, and so does a taller one.
        const float lip = std::clamp(h * 0.09f, 2 * scale, 9 * scale);
        const Col lipCol = hasAccent ? accent : shade(fill, 0.68f);
        if (solid)
            c.fill(all, [&](float x, float y) { return roundedBox({x, y}, {mid.x, mid.y + lip * 0.5f + 3 * scale}, half, r); },
                   rgb(0, 0, 0, 0.28f), 8 * scale);
        c.fill(all, [&](float x, float y) { return roundedBox({x, y}, mid, half, r); }, withAlpha(lipCol, fill.a));
        // The face shares the body's top edge but ends one lip higher at the bottom, so the darker
        // body painted before it shows only there.
        const V2 faceMid{mid.x, mid.y - lip / 2}, faceHalf{half.x, half.y - lip / 2};
        c.fill(all, [&](float x, float y) { return roundedBox({x, y}, faceMid, faceHalf, r); },
               [&](float, float y) { return mix(shade(fill, 1.1f), shade(fill, 0.95f), y / (h - lip)); });
        // The gloss covers the upper part of the face, fading from 0.24 of white at the top
        // towards nothing at half the height.
        c.fill(all,
               [&](float x, float y) {
                   return roundedBox({x, y}, {faceMid.x, faceMid.y - faceHalf.y * 0.5f},
                                     {faceHalf.x - std::max(3.0f, r * 0.35f), faceHalf.y * 0.36f}, r * 0.6f);
               },
               [&](float, float y) { return rgb(255, 255, 255, 0.24f * (1 - y / (h * 0.5f))); }, 1.5f);
        c.fill(all,
               [&](float x, float y) {
                   const float d = roundedBox({x, y}, mid, half, r);
                   return std::max(d, -(d + std::max(1.0f, 1.5f * scale)));
               },
               withAlpha(shade(lipCol, 0.8f), 0.6f * fill.a));
        return c.finish(tint);
    }

    // A panel: a soft shadow, the body, and a border when it has an accent.
    const float r = std::min(shortSide, 44 * scale);
    if (solid)
        c.fill(all, [&](float x, float y) { return roundedBox({x, y}, {mid.x, mid.y + 7 * scale}, half, r); },
               rgb(0, 0, 0, 0.3f), 12 * scale);
    c.fill(all, [&](float x, float y) { return roundedBox({x, y}, mid, half, r); },
           [&](float, float y) { return mix(shade(fill, 1.03f), shade(fill, 0.97f), y / h); });
    if (hasAccent) {
        const float bw = std::max(2.0f, 6 * scale);
        c.fill(all,
               [&](float x, float y) {
                   const float d = roundedBox({x, y}, mid, half, r);
                   return std::max(d, -(d + bw));
               },
               accent);
        // A thin light line just inside the border: the same outline drawn in by bw, with the
        // corner radius cut by as much so that the curves stay parallel.
        c.fill(all,
               [&](float x, float y) {
                   const float d = roundedBox({x, y}, mid, {half.x - bw, half.y - bw}, std::max(1.0f, r - bw));
                   return std::max(d, -(d + std::max(1.0f, 2 * scale)));
               },
               rgb(255, 255, 255, 0.45f));
    }
    return c.finish(tint);
}

// The pictograms drawn in one ink, which the tint colours: their shape, or nothing for the
// few that carry colours of their own.
std::optional<Shape> inkShape(Icon icon) {
    // An icon without a case here has to be handled by paintColoured(); otherwise renderIcon()
    // gives back an empty picture.
    switch (icon) {
    case Icon::Undo:
        // The head sits at the arc's 180 degree end and points down, which is where the
        // counter-clockwise sweep is heading there.
        return unite({arc({0.05f, -0.12f}, 0.52f, -50, 180, 0.13f), arrowHead({-0.47f, -0.1f}, {0, -1}, 0.4f, 0.3f)});
    case Icon::Restart:
        // The sweep covers 290 degrees and ends at 370, which is the same place as 10. (-sin, cos)
        // of that angle is the direction of travel, so the head carries on along the circle.
        return unite({arc({0, 0}, 0.56f, 80, 370, 0.13f), arrowHead(polar(0.56f, 370), {-std::sin(370 * kPi / 180), std::cos(370 * kPi / 180)}, 0.4f, 0.3f)});
    case Icon::PlusBowl: {
        const Shape bowl = unite({minus(unite({rbox({0, 0.1f}, {0.4f, 0.55f}), circle({0, -0.45f}, 0.4f)}),
                                        unite({rbox({0, 0.25f}, {0.25f, 0.6f}), circle({0, -0.45f}, 0.25f)})),
                                  rbox({0, 0.68f}, {0.52f, 0.08f}, 0.04f), circle({0, -0.45f}, 0.17f)});
        const Shape plus = unite({rbox({0.58f, 0.5f}, {0.34f, 0.1f}, 0.05f), rbox({0.58f, 0.5f}, {0.1f, 0.34f}, 0.05f)});
        // The plus is grown by 0.14 before it is cut out of the bowl. That leaves a clear gap
        // between the two, without which they would run together in a single ink.
        return unite({minus(moved(scaled(bowl, 0.85f), {-0.28f, -0.12f}), grown(plus, 0.14f)), plus});
    }
    case Icon::Sound:
        return unite({rbox({-0.52f, 0}, {0.17f, 0.24f}, 0.05f), polygon({{-0.42f, 0.24f}, {0.02f, 0.58f}, {0.02f, -0.58f}, {-0.42f, -0.24f}}, 0.04f),
                      arc({0.08f, 0}, 0.36f, -45, 45, 0.08f), arc({0.08f, 0}, 0.64f, -45, 45, 0.08f)});
    case Icon::Vibrate:
        return unite({minus(rbox({0, 0}, {0.32f, 0.6f}, 0.12f), rbox({0, 0.04f}, {0.2f, 0.4f}, 0.04f)), circle({0, -0.5f}, 0.05f),
                      arc({0, 0}, 0.55f, 150, 210, 0.06f), arc({0, 0}, 0.75f, 155, 205, 0.06f), arc({0, 0}, 0.55f, -30, 30, 0.06f),
                      arc({0, 0}, 0.75f, -25, 25, 0.06f)});
    case Icon::Menu: {
        std::vector<Shape> cells;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j) cells.push_back(rbox({i * 0.56f, j * 0.56f}, {0.2f, 0.2f}, 0.07f));
        return unite(std::move(cells));
    }
    case Icon::Shop:
        return unite({minus(polygon({{-0.62f, 0.25f}, {0.62f, 0.25f}, {0.52f, -0.72f}, {-0.52f, -0.72f}}, 0.08f),
                            unite({circle({-0.3f, 0.02f}, 0.07f), circle({0.3f, 0.02f}, 0.07f)})),
                      arc({0, 0.3f}, 0.3f, 0, 180, 0.08f)});
    case Icon::Next:
        return unite({capsule({-0.6f, 0}, {0.1f, 0}, 0.15f), arrowHead({0.02f, 0}, {1, 0}, 0.6f, 0.5f)});
    case Icon::Star: return star(0.9f, 0.42f, 0.06f);
    case Icon::Close:
        return unite({capsule({-0.55f, 0.55f}, {0.55f, -0.55f}, 0.16f), capsule({-0.55f, -0.55f}, {0.55f, 0.55f}, 0.16f)});
    case Icon::Back:
        return unite({capsule({0.25f, 0.6f}, {-0.3f, 0}, 0.16f), capsule({-0.3f, 0}, {0.25f, -0.6f}, 0.16f)});
    case Icon::Forward:
        return unite({capsule({-0.25f, 0.6f}, {0.3f, 0}, 0.16f), capsule({0.3f, 0}, {-0.25f, -0.6f}, 0.16f)});
    case Icon::Home:
        return minus(unite({polygon({{0, 0.84f}, {0.88f, 0.02f}, {-0.88f, 0.02f}}, 0.05f), rbox({0, -0.36f}, {0.58f, 0.44f}, 0.06f)}),
                     rbox({0, -0.52f}, {0.16f, 0.3f}, 0.05f));
    case Icon::Ball: return minus(circle({0, 0}, 0.78f), circle({-0.3f, 0.3f}, 0.16f));
    case Icon::Bowl:
        return unite({minus(unite({rbox({0, 0.1f}, {0.42f, 0.58f}), circle({0, -0.48f}, 0.42f)}),
                            unite({rbox({0, 0.25f}, {0.27f, 0.6f}), circle({0, -0.48f}, 0.27f)})),
                      rbox({0, 0.7f}, {0.55f, 0.09f}, 0.04f), circle({0, -0.48f}, 0.19f), circle({0, -0.02f}, 0.19f)});
    case Icon::Picture:
        return unite({minus(rbox({0, 0}, {0.86f, 0.68f}, 0.1f), rbox({0, 0}, {0.7f, 0.52f}, 0.02f)),
                      polygon({{-0.7f, -0.52f}, {-0.22f, 0.16f}, {0.08f, -0.18f}, {0.34f, 0.06f}, {0.7f, -0.3f}, {0.7f, -0.52f}}),
                      circle({0.36f, 0.28f}, 0.12f)});
    case Icon::Dice:
        return minus(rbox({0, 0}, {0.74f, 0.74f}, 0.2f),
                     unite({circle({-0.36f, 0.36f}, 0.13f), circle({0.36f, -0.36f}, 0.13f), circle({0, 0}, 0.13f),
                            circle({0.36f, 0.36f}, 0.13f), circle({-0.36f, -0.36f}, 0.13f)}));
    case Icon::Check:
        return unite({capsule({-0.6f, 0.02f}, {-0.18f, -0.45f}, 0.16f), capsule({-0.18f, -0.45f}, {0.64f, 0.5f}, 0.16f)});
    case Icon::Play: return polygon({{-0.4f, 0.62f}, {0.62f, 0}, {-0.4f, -0.62f}}, 0.1f);
    case Icon::Bulb:
        return unite({circle({0, 0.22f}, 0.5f), rbox({0, -0.38f}, {0.24f, 0.16f}, 0.05f),
                      rbox({0, -0.66f}, {0.16f, 0.07f}, 0.04f)});
    case Icon::Symbols:  // three ball symbols: a triangle over a circle and a square
        return unite({polygon({{0, 0.8f}, {0.36f, 0.18f}, {-0.36f, 0.18f}}, 0.04f), circle({-0.42f, -0.4f}, 0.3f),
                      rbox({0.42f, -0.4f}, {0.27f, 0.27f}, 0.05f)});
    case Icon::Chart:  // three bars on a base line, rising
        return unite({rbox({-0.45f, -0.3f}, {0.15f, 0.3f}, 0.05f), rbox({0, -0.1f}, {0.15f, 0.5f}, 0.05f),
                      rbox({0.45f, 0.1f}, {0.15f, 0.7f}, 0.05f), rbox({0, -0.7f}, {0.72f, 0.07f}, 0.04f)});
    case Icon::Gear: {  // eight teeth round a wheel with a hole
        std::vector<Shape> teeth{circle({0, 0}, 0.6f)};
        for (int i = 0; i < 8; ++i) {
            // Each tooth starts at 0.5, inside the wheel's radius of 0.6, so no gap shows at its
            // root.
            teeth.push_back(capsule(polar(0.5f, i * 45.0f), polar(0.74f, i * 45.0f), 0.14f));
        }
        return minus(unite(std::move(teeth)), circle({0, 0}, 0.24f));
    }
    default: return std::nullopt;
    }
}

// The pictograms that carry their own colours (coin, lock, gift, ad badge, off mark, the hand's
// outline) because that colour is what they mean.
void paintCoin(Canvas& c, const Design& d) {
    const Shape outer = circle({0, 0}, 0.9f);
    shadow(c, d, outer, 0.3f);
    paint(c, d, outer, rgb(214, 132, 0));
    // The face is centred 0.04 higher than the rim, so the rim shows 0.14 wide at the bottom and
    // 0.06 at the top and the coin looks thick.
    paint(c, d, circle({0, 0.04f}, 0.8f), rgb(255, 196, 36));
    paint(c, d, ring({0, 0.02f}, 0.62f, 0.05f), rgb(232, 150, 8));
    paint(c, d, rbox({0, 0.02f}, {0.13f, 0.36f}, 0.12f), rgb(224, 140, 0));
    paint(c, d, arc({0, 0.04f}, 0.7f, 105, 165, 0.06f), rgb(255, 255, 255, 0.75f));
}

// Draws only the slash, with no pictogram under it. The white copy, 0.07 wider all round, goes
// down first and becomes the outline.
void paintOffMark(Canvas& c, const Design& d) {
    const Shape slash = capsule({-0.72f, 0.72f}, {0.72f, -0.72f}, 0.12f);
    shadow(c, d, grown(slash, 0.07f));
    paint(c, d, grown(slash, 0.07f), rgb(255, 255, 255));
    paint(c, d, slash, rgb(229, 40, 40));
}

void paintLock(Canvas& c, const Design& d) {
    // The legs run down to -0.05, below the body's top edge at 0.1, so the body painted over them
    // hides their ends.
    const Shape shackle = unite({arc({0, 0.22f}, 0.32f, 0, 180, 0.1f), capsule({-0.32f, 0.22f}, {-0.32f, -0.05f}, 0.1f),
                                 capsule({0.32f, 0.22f}, {0.32f, -0.05f}, 0.1f)});
    const Shape body = rbox({0, -0.34f}, {0.58f, 0.44f}, 0.14f);
    shadow(c, d, unite({shackle, body}), 0.35f);
    paint(c, d, shackle, rgb(176, 190, 197));
    paint(c, d, body, rgb(255, 179, 0));
    paint(c, d, minus(body, grown(body, -0.08f)), rgb(214, 132, 0));
    paint(c, d, unite({circle({0, -0.26f}, 0.11f), rbox({0, -0.45f}, {0.05f, 0.14f}, 0.04f)}), rgb(109, 60, 0));
}

void paintGift(Canvas& c, const Design& d) {
    const Shape body = rbox({0, -0.34f}, {0.62f, 0.46f}, 0.06f), lid = rbox({0, 0.18f}, {0.74f, 0.16f}, 0.06f);
    const Shape bow = unite({circle({-0.24f, 0.5f}, 0.2f), circle({0.24f, 0.5f}, 0.2f)});
    shadow(c, d, unite({body, lid, bow}), 0.35f);
    paint(c, d, ring({-0.24f, 0.5f}, 0.15f, 0.07f), rgb(255, 193, 7));
    paint(c, d, ring({0.24f, 0.5f}, 0.15f, 0.07f), rgb(255, 193, 7));
    paint(c, d, body, rgb(220, 50, 60));
    paint(c, d, lid, rgb(240, 80, 90));
    // The upright ribbon goes on last because it crosses both body and lid. It runs from the
    // body's foot at -0.8 up to 0.52, ending between the loops of the bow.
    paint(c, d, rbox({0, -0.14f}, {0.12f, 0.66f}, 0.02f), rgb(255, 193, 7));
}

void paintAdBadge(Canvas& c, const Design& d) {
    const Shape disc = circle({0, 0}, 0.9f);
    shadow(c, d, disc, 0.3f);
    paint(c, d, disc, rgb(255, 255, 255));
    paint(c, d, circle({0, 0}, 0.76f), rgb(255, 87, 34));
    paint(c, d, polygon({{-0.22f, 0.36f}, {0.4f, 0}, {-0.22f, -0.36f}}, 0.05f), rgb(255, 255, 255));
}

void paintHand(Canvas& c, const Design& d, Col ink) {
    // A white glove pointing down, outlined so it reads over bowls and balls alike.
    const Shape hand = unite({capsule({-0.14f, 0.05f}, {-0.14f, -0.82f}, 0.15f), rbox({0.1f, 0.28f}, {0.42f, 0.32f}, 0.2f),
                              capsule({-0.3f, 0.34f}, {-0.52f, 0.02f}, 0.12f), circle({0.16f, -0.02f}, 0.15f),
                              circle({0.4f, 0.02f}, 0.14f), rbox({0.1f, 0.74f}, {0.34f, 0.13f}, 0.05f)});
    shadow(c, d, grown(hand, 0.08f), 0.4f);
    paint(c, d, grown(hand, 0.08f), rgb(62, 39, 35));
    // Only the glove takes the sprite's ink. The outline and the finger's crease have fixed
    // colours, though the tint still multiplies them when the pixels are packed.
    paint(c, d, hand, ink);
    paint(c, d, capsule({-0.14f, -0.05f}, {-0.14f, -0.18f}, 0.02f), rgb(62, 39, 35, 0.5f));
}

// The result says whether the icon was painted; on false nothing has been drawn and renderIcon()
// turns to inkShape().
bool paintColoured(Canvas& c, const Design& d, Icon icon, Col ink) {
    switch (icon) {
    case Icon::Coin: paintCoin(c, d); return true;
    case Icon::OffMark: paintOffMark(c, d); return true;
    case Icon::Lock: paintLock(c, d); return true;
    case Icon::Gift: paintGift(c, d); return true;
    case Icon::AdBadge: paintAdBadge(c, d); return true;
    case Icon::Hand: paintHand(c, d, ink); return true;
    default: return false;
    }
}

// The pictograms. White ones take the tint; a few carry their own colours.
Pixmap renderIcon(const Sprite& s, int w, int h, Color tint) {
    Canvas c(w, h, 0);
    // The factor 0.92 leaves a margin round the design square, as this canvas has no pad for a
    // shadow to spill into.
    const Design d{w / 2.0f, h / 2.0f, std::min(w, h) / 2.0f * 0.92f};
    const Icon icon = static_cast<Icon>(s.variant);
    const Col ink = col(s.fill);
    if (!paintColoured(c, d, icon, ink))
        if (const std::optional<Shape> shape = inkShape(icon)) {
            shadow(c, d, *shape);
            paint(c, d, *shape, ink);
        }
    return c.finish(tint);
}

}  // namespace

Pixmap render(const Sprite& sprite, int w, int h, Color tint, float scale) {
    // Sizes of zero or less become one pixel and the scale stays above zero, because the painters
    // divide by them.
    w = std::max(1, w);
    h = std::max(1, h);
    scale = std::max(0.05f, scale);
    switch (sprite.kind) {
    case SpriteKind::Ball: return renderBall(sprite, w, h, tint);
    case SpriteKind::Bowl: return renderBowl(sprite, w, h, tint, scale);
    case SpriteKind::Background: return renderBackground(sprite, w, h, tint, scale);
    case SpriteKind::Icon: return renderIcon(sprite, w, h, tint);
    case SpriteKind::Flat: return renderFlat(sprite, w, h, tint, scale);
    case SpriteKind::Sheet: return renderSheet(sprite, w, h, tint);
    }
    // Reached only by a kind value that matches no case above; the result is a default Pixmap.
    return {};
}

// --- pictures in slices ----------------------------------------------------------------------

struct Painting::Work {
    // A copy rather than a reference, as the work may be spread over many calls to paint().
    Sprite sprite;
    int w, h;
    Color tint;
    float scale;
    std::optional<BackgroundPainting> backdrop;
    Pixmap picture;
    bool done = false;
};

// Applies the same limits as render(), because a background goes straight to its painter without
// passing through there. Work is filled by position, so its members and this list must keep the
// same order.
Painting::Painting(const Sprite& sprite, int w, int h, Color tint, float scale)
    : work_(std::make_unique<Work>(Work{sprite, std::max(1, w), std::max(1, h), tint, std::max(0.05f, scale), {}, {}, false})) {
    if (sprite.kind == SpriteKind::Background) work_->backdrop.emplace(sprite, work_->w, work_->h, tint, work_->scale);
}
// The destructor and the moves are defined here, where Work is a complete type, as destroying it
// requires. A Painting that has been moved from no longer has a Work and may only be destroyed or
// assigned to.
Painting::~Painting() = default;
Painting::Painting(Painting&&) noexcept = default;
Painting& Painting::operator=(Painting&&) noexcept = default;

// moreTime is asked only between slices, so each call does at least one and the work moves on even
// when there is no time to spare. Kinds other than backgrounds never ask it.
bool Painting::paint(const std::function<bool()>& moreTime) {
    Work& k = *work_;
    if (k.done) return true;
    if (!k.backdrop) {  // small enough to draw whole
        k.picture = render(k.sprite, k.w, k.h, k.tint, k.scale);
        return k.done = true;
    }
    while (!k.backdrop->step())
        if (!moreTime()) return false;
    k.picture = k.backdrop->take();
    // Frees the float canvas at once; at four floats a pixel it is four times the size of the
    // finished pixels.
    k.backdrop.reset();
    return k.done = true;
}

bool Painting::done() const { return work_->done; }
// The picture is empty until done() is true and is moved out here while done() stays true, so it
// can be taken only once.
Pixmap Painting::take() { return std::move(work_->picture); }

const std::vector<std::string>& symbolNames() { return ballSymbolNames(); }

}  // namespace bowlful::app::art
