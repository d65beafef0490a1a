// Painting helpers behind UiArt: signed distances of flat shapes (negative inside, in the
// picture's own units), their antialiased coverage, straight-alpha layering, and the colour
// bleed that keeps transparent pixels from darkening the edges of smaller mipmap levels.
// Internal to game/art.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"
#include "engine/render/Image.h"

namespace flonkit::art::paint {

using engine::Color;
using V2 = engine::Vector2;

inline float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float SmoothStep(float a, float b, float x) {
    float t = engine::Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
inline Color Mix(Color a, Color b, float t) {
    t = engine::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
inline constexpr Color Rgb(float r, float g, float b) { return {r, g, b, 1}; }

// How much of a pixel `px` wide a shape covers at signed distance d.
inline float Cov(float d, float px) { return engine::Clamp01(0.5f - d / px); }
// `src` laid over `dst` where it covers `coverage` of the pixel, straight alpha in and out.
// Where nothing is covered the colour of `src` is kept, so the edges bleed the right colour.
inline Color Over(Color dst, Color src, float coverage) {
    float sa = src.a * engine::Clamp01(coverage);
    float a = sa + dst.a * (1 - sa);
    if (a <= 1e-6f) return {src.r, src.g, src.b, 0};
    float k = dst.a * (1 - sa);
    return {(src.r * sa + dst.r * k) / a, (src.g * sa + dst.g * k) / a, (src.b * sa + dst.b * k) / a, a};
}

// ---- Distances ----
inline float Circle(V2 p, V2 c, float r) { return (p - c).Length() - r; }
// A box centred on c with half extents `half` (its outer size) and corners of radius r.
inline float Box(V2 p, V2 c, V2 half, float r = 0) {
    float qx = std::fabs(p.x - c.x) - half.x + r, qy = std::fabs(p.y - c.y) - half.y + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}
// A stroke from a to b, `halfWidth` each side, with round ends.
inline float Segment(V2 p, V2 a, V2 b, float halfWidth) {
    V2 pa = p - a, ba = b - a;
    float h = engine::Clamp01(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-9f));
    return (pa - ba * h).Length() - halfWidth;
}
// A stroke along the circle round c of `radius` from angle a0 counter-clockwise to a1
// (radians, a1 > a0), round ends.
inline float Arc(V2 p, V2 c, float radius, float a0, float a1, float halfWidth) {
    V2 o = p - c;
    float t = std::atan2(o.y, o.x) - a0;
    t -= std::floor(t / (2 * engine::kPi)) * 2 * engine::kPi;
    if (t <= a1 - a0) return std::fabs(o.Length() - radius) - halfWidth;
    V2 e0{c.x + std::cos(a0) * radius, c.y + std::sin(a0) * radius};
    V2 e1{c.x + std::cos(a1) * radius, c.y + std::sin(a1) * radius};
    return std::min((p - e0).Length(), (p - e1).Length()) - halfWidth;
}
inline float Ring(V2 p, V2 c, float radius, float halfWidth) { return std::fabs((p - c).Length() - radius) - halfWidth; }
// Any simple polygon, vertices in order.
inline float Polygon(V2 p, const V2* v, std::size_t n) {
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        V2 e = v[j] - v[i], w = p - v[i];
        V2 b = w - e * engine::Clamp01(Dot(w, e) / Dot(e, e));
        d = std::min(d, Dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
inline float Polygon(V2 p, std::initializer_list<V2> v) { return Polygon(p, v.begin(), v.size()); }
inline float Union(float a, float b) { return std::min(a, b); }
inline float Cut(float a, float b) { return std::max(a, -b); }
inline float Intersect(float a, float b) { return std::max(a, b); }

// p turned by -angle about c: a shape drawn at p turns by +angle.
inline V2 Turned(V2 p, V2 c, float angle) {
    float cs = std::cos(angle), sn = std::sin(angle);
    V2 o = p - c;
    return {c.x + o.x * cs + o.y * sn, c.y - o.x * sn + o.y * cs};
}

// ---- Painting ----
// Paints a picture pixel by pixel: `colour(p, px)` for p in the picture's units (y up, the
// height spanning -1..1, the width -aspect..aspect) and px one pixel in those units.
template <class Fn>
engine::Image PaintUnits(int width, int height, Fn&& colour) {
    engine::Image img(std::max(width, 1), std::max(height, 1));
    const float px = 2.0f / static_cast<float>(img.height);
    const float aspect = static_cast<float>(img.width) / static_cast<float>(img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            V2 p{(static_cast<float>(x) + 0.5f) * px - aspect, 1 - (static_cast<float>(y) + 0.5f) * px};
            img.Set(x, y, colour(p, px));
        }
    return img;
}

// Gives fully transparent pixels the mean colour of their painted neighbours, `passes` rings
// deep, so that filtering and mipmaps blend an edge with its own colour rather than with black.
void BleedEdges(engine::Image& img, int passes = 4);

}  // namespace flonkit::art::paint
