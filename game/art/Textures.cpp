/*
 * Computes ball skins, the eye overlay and the effect textures pixel by pixel from formulas. A
 * skin is a function from a unit direction on the ball to a colour, and PaintBall calls it for
 * each pixel, so patterns are laid out in 3D rather than in texture coordinates. Skins build their
 * colour in layers, where a later mix covers an earlier one, so the order of the mixes matters. A
 * costume id selects a paint function and its name from two parallel tables. Flat textures go
 * through PaintFlat instead, and the noise and jitter use fixed seeds.
 */
#include "game/art/Textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "game/art/BallLayout.h"
#include "game/art/Noise.h"

namespace flonkit::art {
namespace {
using engine::Clamp01;
using engine::Color;
using engine::Image;
using engine::kPi;
using engine::Vector3;

// Clamped cubic step from 0 at a to 1 at b, flat at both ends; a and b must differ.
// SmoothStep(0.5, 0.65, 0.575) gives t = 0.5 and returns 0.5.
float SmoothStep(float a, float b, float x) {
    float t = Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
// Clamps t, so callers can pass weights outside 0..1. Alpha is blended as well, which the bubble's
// highlights rely on to become more opaque than the film.
Color Mix(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Leaves alpha alone and does not clamp: a factor above 1 brightens and may push a channel past 1.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
constexpr Color Rgb(float r, float g, float b) { return {r, g, b, 1}; }
// Coverage of a shape at a signed distance (negative inside), with an edge `aa` wide.
float Inside(float signedDistance, float aa) { return Clamp01(0.5f - signedDistance / aa); }
// Rounding can leave a component of a unit vector just beyond 1, where asin would return NaN,
// hence the clamp.
float Asin(float v) { return std::asin(std::clamp(v, -1.0f, 1.0f)); }

// Paints a ball skin: `paint(direction, aa)` gives the colour seen at a unit direction from the
// ball's centre; aa is about one pixel's angle, for soft edges.
template <class Paint>
Image PaintBall(int width, Paint&& paint) {
    // The floor of 8 keeps the height above zero and the division for aa valid. Height is half the
    // width because the width spans a full turn and the height half a turn.
    width = std::max(width, 8);
    int height = width / 2;
    Image img(width, height);
    // One and a half pixels of angle at the equator, in radians: a width of 1024 gives about
    // 0.0092.
    float aa = 2 * kPi / static_cast<float>(width) * 1.5f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.Set(x, y, paint(BallDirectionAtPixel(x, y, width, height), aa));
    return img;
}

// Calls paint(u, v) at pixel centres, so neither coordinate reaches 0 or 1: with 64 columns u runs
// from 0.0078 to 0.992.
template <class Paint>
Image PaintFlat(int width, int height, Paint&& paint) {
    Image img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.Set(x, y,
                    paint((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                          (static_cast<float>(y) + 0.5f) / static_cast<float>(height)));
    return img;
}

// A tangent frame at a point of the sphere: right and up as seen from outside.
struct Tangent {
    Vector3 right, up;
};
Tangent TangentAt(Vector3 c) {
    // A normalised vector has squared length 1, so a tiny one here means c lies on the y axis and
    // the cross product had no direction; +x then serves as right.
    Vector3 right = Vector3{0, 1, 0}.Cross(c).Normalized();
    if (right.SqrLength() < 1e-6f) right = {1, 0, 0};
    // Seen from outside the sphere, looking along -c: at the front, right is +x and up is +y.
    return {right, c.Cross(right).Normalized()};
}
// Coordinates of d in the tangent plane at c (small-angle approximation of the surface).
engine::Vector2 Local(Vector3 d, Vector3 c, const Tangent& t) {
    // The part of the offset along c is dropped, so lengths are sines of the angle from c: 0.3 rad
    // comes out as 0.2955. A point on the far side of the ball can land on the same coordinates,
    // so callers test closeness to c first.
    Vector3 o = d - c;
    return {o.Dot(t.right), o.Dot(t.up)};
}

// The face seen from the front: the ball's own x (viewer's right) and y, for d.z > 0.
bool Front(Vector3 d) { return d.z > 0.05f; }

// Distance from (fx, fy) to the centre line of an arc; callers subtract half the stroke width.
// Angles are compared with atan2 results, so a0 < a1 must both lie in -pi..pi and the arc may not
// cross the negative x axis.
float RoundedArc(float fx, float fy, float cx, float cy, float radius, float a0, float a1) {
    float dx = fx - cx, dy = fy - cy;
    float ang = std::atan2(dy, dx);
    // Within the arc's angles the nearest point lies straight along the radius. Elsewhere it is
    // one of the two ends, which gives the stroke its round caps.
    if (ang >= a0 && ang <= a1) return std::fabs(std::sqrt(dx * dx + dy * dy) - radius);
    float e0x = cx + std::cos(a0) * radius, e0y = cy + std::sin(a0) * radius;
    float e1x = cx + std::cos(a1) * radius, e1y = cy + std::sin(a1) * radius;
    return std::min(std::hypot(fx - e0x, fy - e0y), std::hypot(fx - e1x, fy - e1y));
}

// Points spread evenly over the sphere (a Fibonacci spiral), jittered deterministically.
std::vector<Vector3> SpherePoints(int count, float jitter, std::uint64_t seed) {
    std::vector<Vector3> pts;
    engine::Random rng(seed);
    // The golden angle, about 2.4 rad: successive points turn by it and so do not line up in
    // columns.
    const float golden = kPi * (3 - std::sqrt(5.0f));
    for (int i = 0; i < count; ++i) {
        // Equal steps in y cut the sphere into bands of equal area, which keeps the density even.
        // With 64 points y runs from 0.984 down to -0.984, so no point starts exactly on a pole.
        float y = 1 - (static_cast<float>(i) + 0.5f) * 2 / static_cast<float>(count);
        float r = std::sqrt(std::max(0.0f, 1 - y * y));
        float a = golden * static_cast<float>(i);
        Vector3 p{std::cos(a) * r, y, std::sin(a) * r};
        // Braced initialisers are evaluated left to right, so the three draws go to x, y and z in
        // a fixed order and a seed repeats its points. The jitter moves p off the sphere, and
        // normalising brings it back.
        p += Vector3{rng.Range(-jitter, jitter), rng.Range(-jitter, jitter), rng.Range(-jitter, jitter)};
        pts.push_back(p.Normalized());
    }
    return pts;
}

// ---- Skins ----

Color Basketball(Vector3 d, float aa) {
    float pebble = ValueNoise(d * 60.0f, 3);
    Color base = Mix(Rgb(0.93f, 0.47f, 0.14f), Rgb(0.80f, 0.36f, 0.09f), pebble * 0.7f);
    float ax = Asin(d.x);
    // Angular distance to the nearest seam: the great circles x = 0 and y = 0, and two smaller
    // circles 0.8 rad either side of x = 0. At ax = 0.81 the last term is 0.01, less than the
    // half-width of 0.022, so the point is on a seam.
    float seam = std::min({std::fabs(ax), std::fabs(Asin(d.y)), std::fabs(std::fabs(ax) - 0.8f)});
    return Mix(base, Rgb(0.09f, 0.05f, 0.04f), Inside(seam - 0.022f, aa));
}

// The truncated icosahedron of a football: a pentagon around each of the icosahedron's 12
// vertices, the hexagons' seams along the middle thirds of its edges.
struct FootballGeometry {
    std::array<Vector3, 12> vertex;
    // Indices into vertex, sorted by angle around the vertex, so that consecutive entries, with
    // the last followed by the first, span one triangle of the icosahedron.
    std::array<std::array<int, 5>, 12> neighbour;
    std::array<std::array<Vector3, 5>, 12> edgeNormal;  // pentagon sides, pointing inwards
    FootballGeometry() {
        const float p = (1 + std::sqrt(5.0f)) / 2;
        const float raw[12][3] = {{0, 1, p},  {0, -1, p},  {0, 1, -p},  {0, -1, -p}, {1, p, 0},  {-1, p, 0},
                                  {1, -p, 0}, {-1, -p, 0}, {p, 0, 1},   {-p, 0, 1},  {p, 0, -1}, {-p, 0, -1}};
        // Turn the ball so that a pentagon looks at the camera.
        float tilt = std::atan2(1.0f, p);
        // This rotation about x takes raw[0], (0, 1, p), onto +z: its new y is proportional to 1 *
        // p - p * 1 = 0.
        float c = std::cos(tilt), s = std::sin(tilt);
        for (int i = 0; i < 12; ++i) {
            Vector3 v = Vector3{raw[i][0], raw[i][1], raw[i][2]}.Normalized();
            vertex[i] = {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
        }
        for (int i = 0; i < 12; ++i) {
            int n = 0;
            // Between unit vertices of an icosahedron the dot product is 0.447 for neighbours and
            // -0.447 or -1 for the rest, so a threshold of 0.4 finds exactly five.
            for (int j = 0; j < 12 && n < 5; ++j)
                if (j != i && vertex[i].Dot(vertex[j]) > 0.4f) neighbour[i][n++] = j;
            // Order the neighbours around the vertex.
            Tangent t = TangentAt(vertex[i]);
            // Without this order, consecutive neighbours need not be adjacent and the sides built
            // below would cut through the pentagon.
            std::sort(neighbour[i].begin(), neighbour[i].end(), [&](int a, int b) {
                return std::atan2(vertex[a].Dot(t.up), vertex[a].Dot(t.right)) <
                       std::atan2(vertex[b].Dot(t.up), vertex[b].Dot(t.right));
            });
            for (int k = 0; k < 5; ++k) {
                // 2v + w points to a third of the way from v to w, where a pentagon corner sits.
                // The side between two corners lies in the plane through a, b and the ball's
                // centre; (k + 1) % 5 joins the last corner to the first.
                Vector3 a = (vertex[i] * 2 + vertex[neighbour[i][k]]).Normalized();
                Vector3 b = (vertex[i] * 2 + vertex[neighbour[i][(k + 1) % 5]]).Normalized();
                Vector3 nrm = a.Cross(b).Normalized();
                // The cross product's sign depends on the direction of travel around the vertex,
                // so it is flipped where needed to give a positive dot product inside the
                // pentagon.
                if (nrm.Dot(vertex[i]) < 0) nrm = nrm * -1.0f;
                edgeNormal[i][k] = nrm;
            }
        }
    }
};

// Builds the geometry once, on the first call, and then paints the pentagon of the nearest vertex
// followed by the seams leaving it.
Color Football(Vector3 d, float aa) {
    static const FootballGeometry g;
    int best = 0;
    for (int i = 1; i < 12; ++i)
        if (d.Dot(g.vertex[i]) > d.Dot(g.vertex[best])) best = i;
    float outside = -1;  // largest distance outside any pentagon side
    // The dot product is positive on the inner side, so each negated angle is negative there. The
    // maximum is negative only when d is inside all five sides.
    for (const Vector3& n : g.edgeNormal[best]) outside = std::max(outside, -Asin(d.Dot(n)));
    Color c = Mix(Rgb(0.97f, 0.97f, 0.95f), Rgb(0.08f, 0.08f, 0.09f), Inside(outside, aa));
    Vector3 v = g.vertex[best];
    for (int w : g.neighbour[best]) {
        Vector3 other = g.vertex[w];
        // The seam follows the great circle through v and other: plane is that circle's normal,
        // and along is the direction from v towards other at right angles to v.
        Vector3 plane = v.Cross(other).Normalized();
        Vector3 along = (other - v * other.Dot(v)).Normalized();
        Vector3 third = (v * 2 + other).Normalized();
        // Skips points that have not passed the pentagon's corner (0.343 measured along the edge),
        // since otherwise grey lines would cross the black patch. The far half of the seam is
        // painted when the other vertex is the nearest one.
        if (d.Dot(along) <= third.Dot(along)) continue;
        float dist = std::fabs(Asin(d.Dot(plane)));
        c = Mix(c, Rgb(0.55f, 0.55f, 0.56f), Inside(dist - 0.008f, aa) * 0.9f);
    }
    return c;
}

Color Smiley(Vector3 d, float aa) {
    Color c = Mix(Rgb(1.0f, 0.80f, 0.06f), Rgb(1.0f, 0.70f, 0.05f), ValueNoise(d * 8.0f, 5) * 0.4f);
    // The features below use x and y alone, which are the same in front and behind, so without
    // this exit the face would also appear on the back.
    if (!Front(d)) return c;
    for (float side : {-1.0f, 1.0f}) {
        float r = std::hypot(d.x - side * 0.46f, d.y + 0.2f);
        // A Gaussian blush with no edge to soften: its weight is 0.7 at the centre and about 0.42
        // at r = 0.075.
        c = Mix(c, Rgb(1.0f, 0.52f, 0.42f), 0.7f * std::exp(-r * r / (2 * 0.075f * 0.075f)));
    }
    // The angles add up to -3.14, which makes the arc symmetric about x = 0. It hangs below its
    // centre: the lowest point is at y = -0.36 and the ends are at about -0.17, so it smiles.
    float mouth = RoundedArc(d.x, d.y, 0, 0.06f, 0.42f, -2.55f, -0.59f);
    return Mix(c, Rgb(0.38f, 0.13f, 0.05f), Inside(mouth - 0.04f, aa));
}

Color NinjaTurtle(Vector3 d, float aa) {
    float spots = Fbm(d * 5.0f, 3, 7);
    Color c = Mix(Rgb(0.38f, 0.70f, 0.25f), Rgb(0.26f, 0.54f, 0.18f), SmoothStep(0.5f, 0.65f, spots));
    // Taking the height from EyeDirection keeps the mask level with the eyes, which EyesOpen
    // places from the same function.
    float eyeY = EyeDirection(false).y;
    float wave = (ValueNoise(d * 6.0f, 9) - 0.5f) * 0.04f;
    // Negative within 0.16 of the eye height; wave shifts the whole band by at most 0.02 so that
    // its edges are uneven.
    float band = std::fabs(d.y - eyeY - wave) - 0.16f;
    Color mask = Rgb(0.14f, 0.36f, 0.88f);
    c = Mix(c, mask, Inside(band, aa));
    // The knot's two tails fly out at the back.
    for (float side : {-1.0f, 1.0f}) {
        Vector3 tail = Vector3{side * 0.35f, eyeY - 0.25f, -0.9f}.Normalized();
        float dist = (d - tail).Length() - 0.16f;
        c = Mix(c, Shade(mask, 0.85f), Inside(dist, aa));
    }
    if (Front(d)) {
        float mouth = RoundedArc(d.x, d.y, 0, -0.05f, 0.3f, -2.3f, -0.84f);
        c = Mix(c, Rgb(0.12f, 0.3f, 0.08f), Inside(mouth - 0.025f, aa));
    }
    return c;
}

Color Golfball(Vector3 d, float /*aa*/) {
    const float spacing = 0.15f, radius = 0.062f;
    const Vector3 light = Vector3{-0.5f, 0.7f, 0.5f}.Normalized();
    float lat = Asin(d.y), lon = std::atan2(d.z, d.x);
    int row0 = static_cast<int>(std::floor(lat / spacing));
    float bestDist = 10;
    Vector3 bestCentre;
    // The dent centres lie on rows of latitude, and d falls between row0 and the row above, so
    // these two are searched.
    for (int row = row0; row <= row0 + 1; ++row) {
        float rlat = static_cast<float>(row) * spacing;
        // Rows past a pole do not exist: row 10 lies at 1.5 rad and is kept, while row 11 at 1.65
        // exceeds pi / 2.
        if (std::fabs(rlat) > kPi / 2) continue;
        // The count shrinks with the row's circumference to keep the dents evenly spaced: 42 at
        // the equator, 3 in row 10.
        int n = std::max(1, static_cast<int>(std::lround(2 * kPi * std::cos(rlat) / spacing)));
        float offset = (row & 1) ? 0.5f : 0.0f;
        float col = std::round(lon / (2 * kPi) * static_cast<float>(n) - offset);
        // No wrap is needed where k runs below 0 or past n - 1, because the sine and cosine repeat
        // after a full turn.
        for (float k = col - 1; k <= col + 1; k += 1) {
            float clon = (k + offset) * 2 * kPi / static_cast<float>(n);
            Vector3 centre{std::cos(rlat) * std::cos(clon), std::sin(rlat), std::cos(rlat) * std::sin(clon)};
            float dist = (d - centre).Length();
            if (dist < bestDist) bestDist = dist, bestCentre = centre;
        }
    }
    float v = 0.96f;
    if (bestDist < radius) {
        Vector3 o = d - bestCentre;
        // Depth is 1 at the middle of the dent and 0 at its rim, giving a brightness of 0.8 at the
        // middle before slope matters. At the rim nearest the light the slope term alone gives 0.9
        // - 0.12 = 0.78.
        float depth = 1 - (bestDist / radius) * (bestDist / radius);
        // The side of a dent nearest the light faces away from it.
        v = 0.9f - 0.1f * depth - 0.12f * o.Dot(light) / radius;
    }
    return Rgb(v, v, v * 0.98f);
}

Color Ball8(Vector3 d, float aa) {
    Color c = Rgb(0.04f, 0.04f, 0.06f);
    Vector3 centre = Vector3{0, -0.32f, 0.95f}.Normalized();
    float dist = (d - centre).Length();
    c = Mix(c, Rgb(0.97f, 0.97f, 0.95f), Inside(dist - 0.3f, aa));
    // Slightly wider than the white disc, so its soft edge is covered too. It also keeps out the
    // far side of the ball, which Local would project onto the same digit.
    if (dist < 0.32f) {
        engine::Vector2 p = Local(d, centre, TangentAt(centre));
        float top = std::fabs(std::hypot(p.x, p.y - 0.085f) - 0.062f);
        float bottom = std::fabs(std::hypot(p.x, p.y + 0.078f) - 0.078f);
        // Taking the smaller distance joins the two rings into one figure. Their centre lines are
        // 0.023 apart where they are closest, and with strokes of half-width 0.019 they overlap
        // there.
        c = Mix(c, Rgb(0.04f, 0.04f, 0.06f), Inside(std::min(top, bottom) - 0.019f, aa));
    }
    return c;
}

Color Military(Vector3 d, float aa) {
    // Different seeds and scales keep the three layers' patches from following one another. Each
    // colour appears where its noise exceeds a threshold, and the later layers cover the earlier
    // ones.
    float a = Fbm(d * 2.3f, 4, 21), b = Fbm(d * 2.9f + Vector3{5, 1, 3}, 4, 22), e = Fbm(d * 3.4f, 3, 23);
    float soft = aa * 0.4f;  // edges in noise units
    Color c = Rgb(0.74f, 0.68f, 0.48f);
    c = Mix(c, Rgb(0.44f, 0.49f, 0.27f), Inside(0.5f - a, soft));
    c = Mix(c, Rgb(0.40f, 0.29f, 0.19f), Inside(0.55f - b, soft));
    c = Mix(c, Rgb(0.20f, 0.27f, 0.15f), Inside(0.6f - e, soft));
    return c;
}

Color Rainbow(Vector3 d, float aa) {
    static constexpr std::array<Color, 7> bands = {Rgb(0.93f, 0.20f, 0.22f), Rgb(1.0f, 0.55f, 0.12f),
                                                   Rgb(1.0f, 0.87f, 0.18f), Rgb(0.32f, 0.76f, 0.30f),
                                                   Rgb(0.20f, 0.55f, 0.95f), Rgb(0.30f, 0.32f, 0.78f),
                                                   Rgb(0.62f, 0.32f, 0.80f)};
    float t = (0.5f - Asin(d.y) / kPi) * 7;  // 0 at the top pole
    // At the bottom pole t reaches 7, one past the last band, so the index is clamped.
    int i = std::clamp(static_cast<int>(t), 0, 6);
    float frac = t - static_cast<float>(i);
    float edge = aa * 7 / kPi;
    Color c = bands[i];
    // Both sides of a border must agree on it: at frac = 1 this step gives 0.5, and at frac = 0 in
    // the next band the line below gives 0.5 as well, so the colours meet without a jump.
    if (i < 6) c = Mix(c, bands[i + 1], SmoothStep(1 - edge, 1 + edge, frac));
    if (i > 0) c = Mix(bands[i - 1], c, SmoothStep(-edge, edge, frac));
    return c;
}

Color Ninja(Vector3 d, float aa) {
    float cloth = ValueNoise(d * 30.0f, 31);
    Color c = Mix(Rgb(0.17f, 0.17f, 0.22f), Rgb(0.12f, 0.12f, 0.16f), cloth);
    float eyeY = EyeDirection(false).y;
    // Red headband above the eyes, knotted at the back.
    c = Mix(c, Rgb(0.80f, 0.12f, 0.12f), Inside(std::fabs(d.y - eyeY - 0.3f) - 0.06f, aa));
    for (float side : {-1.0f, 1.0f}) {
        Vector3 tail = Vector3{side * 0.3f, eyeY + 0.05f, -0.95f}.Normalized();
        c = Mix(c, Rgb(0.72f, 0.10f, 0.10f), Inside((d - tail).Length() - 0.12f, aa));
    }
    if (d.z > 0.2f) {
        // Distance beyond a horizontal segment reaching 0.42 to each side. Subtracting 0.15 gives
        // a slit with round ends, whose top at eyeY + 0.15 stays clear of the headband's lower
        // edge at eyeY + 0.24.
        float dx = std::max(std::fabs(d.x) - 0.42f, 0.0f), dy = d.y - eyeY;
        float slit = std::hypot(dx, dy) - 0.15f;
        c = Mix(c, Rgb(0.96f, 0.76f, 0.60f), Inside(slit, aa));
    }
    return c;
}

Color Discoball(Vector3 d, float /*aa*/) {
    const float spacing = 0.1f;
    // Adding pi makes the longitude run from 0 to a full turn, so the integer casts below round
    // down as a floor would.
    float lat = Asin(d.y), lon = std::atan2(d.z, d.x) + kPi;
    float rowF = (lat + kPi / 2) / spacing;
    int row = static_cast<int>(rowF);
    float rlat = (static_cast<float>(row) + 0.5f) * spacing - kPi / 2;
    // The top row's middle can lie past the pole: row 31 gives 3.15 - 1.571 = 1.579, where the
    // cosine is slightly negative. The minimum of 4 keeps the count positive.
    int n = std::max(4, static_cast<int>(std::lround(2 * kPi * std::cos(rlat) / spacing)));
    float colF = lon / (2 * kPi) * static_cast<float>(n);
    int col = static_cast<int>(colF);
    float fu = colF - static_cast<float>(col), fv = rowF - static_cast<float>(row);
    // A gap is drawn on the low side of each tile only; the next tile supplies the gap on the
    // other side.
    if (fu < 0.09f || fv < 0.09f) return Rgb(0.22f, 0.22f, 0.25f);
    // Hashing the tile's indices rather than d gives all pixels of a mirror the same brightness.
    float h = Hash01(row, col, 0, 41);
    float grey = 0.45f + 0.5f * h;
    Color c = Rgb(grey, grey, grey * 1.03f);
    float tint = Hash01(row, col, 1, 42);
    if (tint > 0.93f) c = Rgb(1, 1, 1);
    else if (tint > 0.87f) c = Rgb(0.7f, 0.85f, 1.0f);
    else if (tint > 0.82f) c = Rgb(1.0f, 0.78f, 0.9f);
    // Each mirror catches the light a little more along one diagonal.
    return Shade(c, 0.88f + 0.18f * (fu + fv) * 0.5f);
}

Color Beachball(Vector3 d, float aa) {
    static constexpr std::array<Color, 6> segments = {Rgb(0.93f, 0.16f, 0.18f), Rgb(0.98f, 0.98f, 0.96f),
                                                      Rgb(0.14f, 0.42f, 0.92f), Rgb(1.0f, 0.84f, 0.12f),
                                                      Rgb(0.98f, 0.98f, 0.96f), Rgb(0.18f, 0.70f, 0.36f)};
    float lon = std::atan2(d.x, d.z) + kPi / 6;  // the red panel faces the camera
    float t = (lon + kPi) / (kPi / 3);
    int i = static_cast<int>(std::floor(t));
    float frac = t - static_cast<float>(i);
    // The offset added to the longitude carries t up to 6.5, so i can be 6, which wraps round to
    // panel 0.
    i = ((i % 6) + 6) % 6;
    // Panels narrow towards the poles, so an edge of fixed angle takes up a larger share of a
    // panel there. The lower limit of 0.05 prevents a division by zero at the pole itself.
    float ring = std::max(std::sqrt(std::max(0.0f, 1 - d.y * d.y)), 0.05f);
    float edge = aa / (kPi / 3) / ring;
    Color c = segments[i];
    c = Mix(c, segments[(i + 1) % 6], SmoothStep(1 - edge, 1 + edge, frac));
    c = Mix(segments[(i + 5) % 6], c, SmoothStep(-edge, edge, frac));
    float cap = std::fabs(d.y);
    // Near a pole y changes slowly with angle, by about 0.37 per radian at 0.93 and 0.17 at 0.985,
    // so the edge widths are scaled down to match. The smaller red cap must follow the white one
    // to stay visible.
    c = Mix(c, Rgb(0.98f, 0.98f, 0.96f), Inside(0.93f - cap, aa * 0.4f));
    return Mix(c, Rgb(0.9f, 0.2f, 0.2f), Inside(0.985f - cap, aa * 0.2f));
}

Color Earth(Vector3 d, float aa) {
    // One noise field sets both sea depth and land height, with the coast at 0.54. At n = 0.6 the
    // sea colour is fully shallow, and the ground is halfway between its two greens.
    float n = Fbm(d * 1.7f + Vector3{3.1f, 0.4f, 7.7f}, 5, 51);
    Color deep = Rgb(0.08f, 0.28f, 0.68f), shallow = Rgb(0.20f, 0.52f, 0.86f);
    Color c = Mix(deep, shallow, SmoothStep(0.42f, 0.54f, n));
    float land = Inside(0.54f - n, aa * 0.3f);
    Color ground = Mix(Rgb(0.28f, 0.60f, 0.22f), Rgb(0.18f, 0.45f, 0.15f), SmoothStep(0.57f, 0.63f, n));
    ground = Mix(ground, Rgb(0.58f, 0.47f, 0.28f), SmoothStep(0.64f, 0.69f, n));
    c = Mix(c, ground, land);
    // The noise moves the ice edge by up to 0.04 in height; the ice is mixed last so that it
    // covers land and sea alike.
    float ice = std::fabs(d.y) + (ValueNoise(d * 9.0f, 52) - 0.5f) * 0.08f;
    return Mix(c, Rgb(0.95f, 0.97f, 1.0f), Inside(0.9f - ice, aa));
}

Color Cow(Vector3 d, float aa) {
    float n = Fbm(d * 2.4f + Vector3{1.5f, 2.5f, 0.5f}, 4, 61);
    // Dark patches lie where the noise exceeds 0.6, so raising that threshold shrinks them.
    return Mix(Rgb(0.97f, 0.96f, 0.93f), Rgb(0.08f, 0.07f, 0.07f), Inside(0.6f - n, aa * 0.3f));
}

Color Ladybug(Vector3 d, float aa) {
    Color red = Mix(Rgb(0.88f, 0.10f, 0.08f), Rgb(0.75f, 0.06f, 0.05f), ValueNoise(d * 7.0f, 71) * 0.6f);
    Color black = Rgb(0.06f, 0.05f, 0.05f);
    // Three mirrored pairs and one dot on the centre line, normalised once on the first call.
    static const std::array<Vector3, 7> dots = {
        Vector3{0.62f, 0.55f, 0.05f}.Normalized(),  Vector3{-0.62f, 0.55f, 0.05f}.Normalized(),
        Vector3{0.85f, -0.2f, -0.3f}.Normalized(),  Vector3{-0.85f, -0.2f, -0.3f}.Normalized(),
        Vector3{0.45f, 0.45f, -0.75f}.Normalized(), Vector3{-0.45f, 0.45f, -0.75f}.Normalized(),
        Vector3{0.0f, 0.95f, -0.3f}.Normalized()};
    Color c = red;
    for (const Vector3& dot : dots) c = Mix(c, black, Inside((d - dot).Length() - 0.19f, aa));
    // The split between the wing cases runs over the back.
    if (d.z < 0.5f && d.y > -0.6f) c = Mix(c, black, Inside(std::fabs(d.x) - 0.018f, aa));
    // Black head on the face, with two white spots beside the eyes.
    c = Mix(c, black, Inside(0.6f - d.z, aa));
    // Painted after the black head, which would otherwise hide these spots.
    for (float side : {-1.0f, 1.0f}) {
        Vector3 spot = Vector3{side * 0.62f, -0.05f, 0.78f}.Normalized();
        c = Mix(c, Rgb(0.96f, 0.96f, 0.92f), Inside((d - spot).Length() - 0.06f, aa));
    }
    return c;
}

Color Panda(Vector3 d, float aa) {
    Color c = Mix(Rgb(0.97f, 0.97f, 0.96f), Rgb(0.90f, 0.90f, 0.89f), ValueNoise(d * 25.0f, 81) * 0.5f);
    Color black = Rgb(0.09f, 0.09f, 0.10f);
    if (Front(d))
        for (bool right : {false, true}) {
            Vector3 e = EyeDirection(right);
            float side = right ? 1.0f : -1.0f;
            float px = d.x - (e.x + side * 0.06f), py = d.y - (e.y - 0.1f);
            // A drop that leans outwards and down.
            float a = side * 0.55f;
            // Rotates the offset into the patch's own axes. The angle changes sign with the side,
            // so the two patches mirror each other.
            float rx = px * std::cos(a) + py * std::sin(a), ry = -px * std::sin(a) + py * std::cos(a);
            float r = std::hypot(rx / 0.25f, ry / 0.34f);
            // r is 1 on the ellipse's outline, and the factor 0.2 turns the ratio r - 1 into a
            // rough distance that Inside can compare with aa.
            c = Mix(c, black, Inside((r - 1) * 0.2f, aa));
        }
    return Mix(c, black, Inside(d.y + 0.8f, aa));
}

Color Bird(Vector3 d, float aa) {
    Color blue = Rgb(0.22f, 0.52f, 0.92f);
    float lat = Asin(d.y), lon = std::atan2(d.z, d.x) + kPi;
    const float rowSize = 0.2f;
    float rowF = (lat + kPi / 2) / rowSize;
    int row = static_cast<int>(rowF);
    float rlat = (static_cast<float>(row) + 0.5f) * rowSize - kPi / 2;
    int n = std::max(3, static_cast<int>(std::lround(2 * kPi * std::cos(rlat) / rowSize)));
    // n is whole, so the feathers close up around the ball; odd rows are shifted by half a
    // feather.
    float colF = lon / (2 * kPi) * static_cast<float>(n) + ((row & 1) ? 0.5f : 0.0f);
    float fu = colF - std::floor(colF), fv = rowF - static_cast<float>(row);
    // A scalloped edge at the lower rim of each feather.
    float curve = 0.2f + 0.55f * (1 - (2 * fu - 1) * (2 * fu - 1));
    // Measured in fractions of a row, not in angle: the curve lies at 0.2 at the feather's sides
    // and 0.75 in its middle. The outline's softness of 0.05 uses the same units and does not
    // depend on the texture width.
    float line = std::fabs(fv - curve);
    Color c = Mix(blue, Rgb(0.12f, 0.34f, 0.72f), Inside(line - 0.07f, 0.05f) * 0.8f);
    c = Mix(c, Rgb(0.38f, 0.66f, 0.98f), SmoothStep(0.4f, 1.0f, fv) * 0.35f);
    // Cosine of the angle to a point low on the front; the yellow belly reaches to 0.62, about 52
    // degrees from it.
    float belly = d.Dot(Vector3{0, -0.45f, 0.89f}.Normalized());
    return Mix(c, Rgb(1.0f, 0.88f, 0.42f), Inside(0.62f - belly, aa));
}

Color Giraffe(Vector3 d, float aa) {
    // Built on the first call and reused for later pixels, since each pixel searches all 64 cells.
    static const std::vector<Vector3> cells = SpherePoints(64, 0.12f, 91);
    float f1 = 10, f2 = 10;
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        float dist = (d - cells[i]).Length();
        // The old nearest distance must move to f2 before f1 is overwritten, or the second nearest
        // would be lost.
        if (dist < f1) f2 = f1, f1 = dist, nearest = i;
        else if (dist < f2) f2 = dist;
    }
    float wobble = (ValueNoise(d * 14.0f, 92) - 0.5f) * 0.03f;
    // Half the difference approximates the distance to the border between two cells. With f1 =
    // 0.10 and f2 = 0.20 and no wobble this is 0.05 - 0.035 = 0.015, so the point is in a patch;
    // negative values form the pale lines.
    float gap = (f2 - f1) * 0.5f + wobble - 0.035f;
    // Hashing the cell's index gives each patch one brightness, from 0.85 to 1.10.
    float tone = 0.85f + 0.25f * Hash01(static_cast<std::int32_t>(nearest), 0, 0, 93);
    Color patch = Shade(Rgb(0.64f, 0.36f, 0.12f), tone);
    return Mix(Rgb(0.98f, 0.84f, 0.45f), patch, Inside(-gap, aa));
}

Color Pig(Vector3 d, float /*aa*/) {
    Color c = Mix(Rgb(1.0f, 0.71f, 0.75f), Rgb(0.96f, 0.62f, 0.68f), Fbm(d * 4.0f, 3, 101));
    if (Front(d))
        for (float side : {-1.0f, 1.0f}) {
            float r = std::hypot(d.x - side * 0.5f, d.y + 0.18f);
            // The weight falls from 0.55 at the cheek's centre to about 0.33 at r = 0.09.
            c = Mix(c, Rgb(1.0f, 0.5f, 0.58f), 0.55f * std::exp(-r * r / (2 * 0.09f * 0.09f)));
        }
    return c;
}

Color Duck(Vector3 d, float aa) {
    Color c = Mix(Rgb(1.0f, 0.93f, 0.45f), Rgb(0.98f, 0.86f, 0.32f), Fbm(d * 6.0f, 3, 111));
    // Downy tuft on the crown.
    float tuft = d.y + (ValueNoise(d * 18.0f, 112) - 0.5f) * 0.1f;
    // The noise moves the crown's edge between y = 0.85 and 0.95.
    c = Mix(c, Rgb(1.0f, 0.97f, 0.72f), Inside(0.9f - tuft, aa));
    return c;
}

Color Sealion(Vector3 d, float aa) {
    float sheen = Fbm(d * 5.0f, 3, 121);
    Color top = Rgb(0.36f, 0.29f, 0.24f), side = Rgb(0.47f, 0.39f, 0.32f), front = Rgb(0.62f, 0.53f, 0.43f);
    Color c = Mix(side, top, SmoothStep(0.2f, 0.9f, d.y));
    c = Shade(c, 0.92f + 0.16f * sheen);
    float face = d.Dot(Vector3{0, -0.3f, 0.95f}.Normalized());
    // An edge six times the usual width lets the muzzle colour fade into the fur.
    return Mix(c, front, Inside(0.72f - face, aa * 6));
}

Color Electroshock(Vector3 d, float aa) {
    float char1 = Fbm(d * 3.5f, 4, 131);
    float grey = 0.1f + 0.28f * SmoothStep(0.3f, 0.75f, char1);
    Color c = Rgb(grey, grey * 0.96f, grey * 0.92f);
    float soot = Fbm(d * 9.0f, 2, 132);
    c = Shade(c, 0.75f + 0.4f * soot);
    // Points where the noise passes through 0.5 form thin winding lines, and the distance from 0.5
    // gives their width. The wide orange glow is mixed first so that the narrower pale core stays
    // on top.
    float crack = std::fabs(Fbm(d * 2.6f + Vector3{2, 9, 4}, 4, 133) - 0.5f);
    c = Mix(c, Rgb(1.0f, 0.55f, 0.12f), Inside(crack - 0.03f, aa * 0.4f) * 0.7f);
    return Mix(c, Rgb(1.0f, 0.97f, 0.7f), Inside(crack - 0.011f, aa * 0.15f));
}

Color EyesOpen(Vector3 d, float aa) {
    Color c = Rgb(0.98f, 0.98f, 0.97f);
    for (bool right : {false, true}) {
        Vector3 e = EyeDirection(right);
        // Only directions within about 37 degrees of this eye go on, because Local ignores depth
        // and would map the back of the ball onto the eye too.
        if (d.Dot(e) < 0.8f) continue;
        Tangent t = TangentAt(e);
        engine::Vector2 p = Local(d, e, t);
        float radius = EyeAngularRadius();
        float edge = std::hypot(p.x, p.y);
        if (edge > radius * 1.2f) continue;  // the eyes are close: paint only this one's disc
        // The pupils look a little inwards and down, at the player.
        engine::Vector2 pupil{(right ? -0.03f : 0.03f) * radius / 0.22f, -0.03f * radius / 0.22f};
        float dp = std::hypot(p.x - pupil.x, p.y - pupil.y);
        c = Mix(c, Rgb(0.82f, 0.84f, 0.88f), SmoothStep(radius * 0.82f, radius * 1.0f, edge));
        // The pupil's radius is half the eye's, and its offset scales with the eye as well, so a
        // change to EyeAngularRadius keeps the proportions.
        c = Mix(c, Rgb(0.05f, 0.05f, 0.08f), Inside(dp - radius * 0.5f, aa));
        // The highlight sits up and to the left of both pupils rather than being mirrored, as if
        // one light lit both eyes. It is painted after the pupil, which it partly overlaps.
        float hx = p.x - (pupil.x - radius * 0.17f), hy = p.y - (pupil.y + radius * 0.2f);
        c = Mix(c, Rgb(1, 1, 1), Inside(std::hypot(hx, hy) - radius * 0.15f, aa));
    }
    return c;
}

using SkinPaint = Color (*)(Vector3, float);
// In costume order: id n uses entry n - 1. An entry that is moved or inserted needs the same
// change in kSkinNames and in the numbered functions below.
constexpr std::array<SkinPaint, 21> kSkins = {
    Basketball, Football, Smiley,  NinjaTurtle, Golfball, Ball8, Military, Rainbow, Ninja,    Discoball,   Beachball,
    Earth,      Cow,      Ladybug, Panda,       Bird,     Giraffe, Pig,    Duck,    Sealion, Electroshock};
constexpr std::array<std::string_view, 21> kSkinNames = {
    "basketballTex", "footballTex", "smileyTex",  "ninjaTurtleTex", "golfballTex", "ball8Tex",   "militaryTex",
    "rainbowTex",    "ninjaTex",    "discoballTex", "beachballTex", "earthTex",   "cowTex",      "ladybugTex",
    "pandaTex",      "birdTex",     "giraffeTex", "pigTex",         "duckTex",     "sealionTex", "electroshockTex"};

}  // namespace

// Returns a default-constructed image for an id outside the range; this check must come before the
// table is indexed.
engine::Image MakeCostumeTexture(int costumeId, int width) {
    if (costumeId < kFirstCostume || costumeId > kLastCostume) return {};
    return PaintBall(width, kSkins[static_cast<std::size_t>(costumeId - 1)]);
}

// The view refers to a string literal, so it stays valid for the whole run; an id out of range
// gives an empty view.
std::string_view CostumeTextureName(int costumeId) {
    if (costumeId < kFirstCostume || costumeId > kLastCostume) return {};
    return kSkinNames[static_cast<std::size_t>(costumeId - 1)];
}

// These functions fix the ids by table position: 13, for instance, reads kSkins[12], the cow.
engine::Image BasketballTexture(int width) { return MakeCostumeTexture(1, width); }
engine::Image FootballTexture(int width) { return MakeCostumeTexture(2, width); }
engine::Image SmileyTexture(int width) { return MakeCostumeTexture(3, width); }
engine::Image NinjaTurtleTexture(int width) { return MakeCostumeTexture(4, width); }
engine::Image GolfballTexture(int width) { return MakeCostumeTexture(5, width); }
engine::Image Ball8Texture(int width) { return MakeCostumeTexture(6, width); }
engine::Image MilitaryTexture(int width) { return MakeCostumeTexture(7, width); }
engine::Image RainbowTexture(int width) { return MakeCostumeTexture(8, width); }
engine::Image NinjaTexture(int width) { return MakeCostumeTexture(9, width); }
engine::Image DiscoballTexture(int width) { return MakeCostumeTexture(10, width); }
engine::Image BeachballTexture(int width) { return MakeCostumeTexture(11, width); }
engine::Image EarthTexture(int width) { return MakeCostumeTexture(12, width); }
engine::Image CowTexture(int width) { return MakeCostumeTexture(13, width); }
engine::Image LadybugTexture(int width) { return MakeCostumeTexture(14, width); }
engine::Image PandaTexture(int width) { return MakeCostumeTexture(15, width); }
engine::Image BirdTexture(int width) { return MakeCostumeTexture(16, width); }
engine::Image GiraffeTexture(int width) { return MakeCostumeTexture(17, width); }
engine::Image PigTexture(int width) { return MakeCostumeTexture(18, width); }
engine::Image DuckTexture(int width) { return MakeCostumeTexture(19, width); }
engine::Image SealionTexture(int width) { return MakeCostumeTexture(20, width); }
engine::Image ElectroshockTexture(int width) { return MakeCostumeTexture(21, width); }

// Not part of the costume tables, so no costume id leads to it. The image is opaque and near white
// wherever no eye detail is painted.
engine::Image EyesOpenTexture(int width) { return PaintBall(width, EyesOpen); }

engine::Image LaserTexture() {
    return PaintFlat(64, 32, [](float /*u*/, float v) {
        float across = std::fabs(v - 0.5f) * 2;  // 0 at the core, 1 at the edges
        float core = 1 - SmoothStep(0.0f, 0.25f, across);
        // The Gaussian alone would still be about 0.007 at the edge, so the second factor brings
        // it down to zero there.
        float glow = std::exp(-across * across * 5) * (1 - SmoothStep(0.8f, 1.0f, across));
        float a = Clamp01(core + glow * 0.8f);
        float w = 0.55f + 0.45f * core;
        return Color{w, w, w, a};
    });
}

engine::Image GemSparkleTexture() {
    return PaintFlat(64, 64, [](float u, float v) {
        float x = (u - 0.5f) * 2, y = (v - 0.5f) * 2;
        float r = std::hypot(x, y);
        // Each product is a streak that is thin across one axis and fades along the other. The
        // vertical one drops to about 0.17 of its strength at x = 0.1.
        float rays = std::exp(-std::fabs(x) * 18) * (1 - SmoothStep(0.3f, 1.0f, std::fabs(y))) +
                     std::exp(-std::fabs(y) * 18) * (1 - SmoothStep(0.3f, 1.0f, std::fabs(x)));
        float halo = std::exp(-r * r * 9);
        // The last factor reaches zero at r = 1, so the corners are transparent and the sprite's
        // square outline does not show.
        float a = Clamp01(rays + halo) * (1 - SmoothStep(0.9f, 1.0f, r));
        return Color{1, 1, 1, a};
    });
}

engine::Image SoftParticleTexture() {
    return PaintFlat(64, 64, [](float u, float v) {
        float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
        // Halfway out the Gaussian gives about 0.42; the fade from 0.85 to 1 removes what is left
        // before the border.
        float a = std::exp(-r * r * 3.5f) * (1 - SmoothStep(0.85f, 1.0f, r));
        return Color{1, 1, 1, a};
    });
}

engine::Image LeafTexture() {
    return PaintFlat(128, 128, [](float u, float v) {
        float x = (u - 0.5f) * 2, z = (v - 0.5f) * 2;
        float r = std::hypot(x, z);
        float a = std::atan2(z, x);
        Color c = Mix(Rgb(0.20f, 0.52f, 0.18f), Rgb(0.34f, 0.66f, 0.24f), Fbm({x * 4, z * 4, 0.5f}, 3, 141));
        c = Mix(c, Rgb(0.42f, 0.72f, 0.30f), SmoothStep(0.82f, 0.98f, r));
        // Zero at 18 angles, one every 20 degrees, which become the veins. They are faded in
        // between r = 0.1 and 0.3 because they would merge into a blot at the centre.
        float veins = std::fabs(std::sin(a * 9)) ;
        c = Mix(c, Rgb(0.50f, 0.78f, 0.36f), (1 - SmoothStep(0.0f, 0.12f, veins)) * SmoothStep(0.1f, 0.3f, r) * 0.8f);
        return c;
    });
}

engine::Image NetTexture() {
    return PaintFlat(128, 64, [](float u, float v) {
        // Diamonds: two families of diagonal strings.
        float a = u * 12 + v * 4, b = u * 12 - v * 4;
        // Distance to the nearest whole number, where a string runs: at u = 0.25 and v = 0 both a
        // and b are 3, so two strings cross there. The whole factors 12 and 4 make the strings
        // meet up when the texture repeats.
        float da = std::fabs(a - std::round(a)), db = std::fabs(b - std::round(b));
        float line = 1 - SmoothStep(0.05f, 0.11f, std::min(da, db));
        float top = 1 - SmoothStep(0.0f, 0.08f, v);  // the band tied to the rim
        float alpha = Clamp01(line + top);
        return Color{0.97f, 0.97f, 0.97f, alpha};
    });
}

engine::Image BubbleTexture() {
    return PaintBall(256, [](Vector3 d, float aa) {
        float hue = Fbm(d * 2.0f, 3, 151);
        // Scaling by 2.5 spreads the noise over more of the colour circle and fmod wraps it: 0.6
        // becomes 1.5 and then a hue of 0.5.
        Color film = Color::FromHSV(std::fmod(hue * 2.5f, 1.0f), 0.35f, 1.0f);
        Color c{film.r, film.g, film.b, 0.22f};
        Vector3 spot = Vector3{-0.45f, 0.5f, 0.74f}.Normalized();
        float ds = (d - spot).Length();
        // This mix raises alpha from 0.22 towards 0.95 along with the colour, so the highlight
        // stands out from the thin film.
        c = Mix(c, Color{1, 1, 1, 0.95f}, Inside(ds - 0.13f, aa * 3));
        Vector3 small = Vector3{-0.2f, 0.62f, 0.76f}.Normalized();
        return Mix(c, Color{1, 1, 1, 0.9f}, Inside((d - small).Length() - 0.05f, aa * 2));
    });
}

}  // namespace flonkit::art
