/*
 * Paints the interface's pictures from formulas, with no source images. A shape is a function of a
 * point that returns a signed distance, negative inside; Cov turns that distance and the pixel
 * size px into edge coverage, and Over lays colours on top of one another from back to front. Most
 * pictures hand PaintUnits a lambda that colours one point, with y running up from -1 to 1 and x
 * spanning the aspect ratio; the rounded panel loops over pixels itself. Painters that build up
 * from transparent black finish with BleedEdges, which must come last because it reads the final
 * alpha.
 */
#include "game/art/UiArt.h"

#include <array>
#include <cmath>
#include <vector>

#include "game/art/UiPaint.h"

namespace flonkit::art {
using namespace paint;
using engine::kPi;

namespace {

// Every glyph is drawn in -1..1 (y up) inside a margin that leaves room for its shadow; lines
// share one weight so that a row of buttons reads as one set.
constexpr float kLine = 0.1f;  // half the stroke width

// The point is brought into the triangle's own units and the distance is multiplied back by size,
// so that Cov still sees the caller's units. Without that, edges would blur or harden with the
// size.
float PlayTriangle(V2 p, V2 c, float size) {
    V2 q = (p - c) / size;
    // Subtracting 0.1 grows the outline and rounds its corners, so the tip reaches 0.58 + 0.1 =
    // 0.68 of size. For the Play icon that is 0.04 + 0.68 * 1.15 = 0.82, inside the square.
    return (Polygon(q, {V2{-0.36f, 0.52f}, V2{-0.36f, -0.52f}, V2{0.58f, 0}}) - 0.1f) * size;
}

// A small back box flaring into a cone, drawn as one polygon and rounded by 0.06. The sound icons
// shift the point before calling this, to make room for the waves or the cross on the right.
float Speaker(V2 p) {
    return Polygon(p, {V2{-0.68f, 0.2f}, V2{-0.42f, 0.2f}, V2{-0.1f, 0.5f}, V2{-0.1f, -0.5f}, V2{-0.42f, -0.2f},
                       V2{-0.68f, -0.2f}}) -
           0.06f;
}

// `reach` is how far the stroke centres go along each axis from c; the strokes end halfWidth
// further out.
float Cross(V2 p, V2 c, float reach, float halfWidth) {
    return Union(Segment(p, c + V2{-reach, reach}, c + V2{reach, -reach}, halfWidth),
                 Segment(p, c + V2{-reach, -reach}, c + V2{reach, reach}, halfWidth));
}

// `size` scales the corner points only. halfWidth stays in the caller's units, so a larger tick
// doesn't get a thicker stroke by itself.
float CheckMark(V2 p, V2 c, float size, float halfWidth) {
    V2 a = c + V2{-0.55f, 0.02f} * size, b = c + V2{-0.16f, -0.38f} * size, e = c + V2{0.58f, 0.42f} * size;
    return Union(Segment(p, a, b, halfWidth), Segment(p, b, e, halfWidth));
}

// Ten corners, 36 degrees apart starting at the top, alternate between the outer and inner radius.
float Star(V2 p, V2 c, float outer, float inner, float rounding) {
    std::array<V2, 10> v;
    for (int i = 0; i < 10; ++i) {
        float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
        // The corners are pulled in by `rounding` and the finished polygon is grown by the same
        // amount, so rounding the points doesn't lengthen them. For the Rate icon the tips are
        // placed at 0.78 - 0.08 = 0.70 and end at 0.78 again.
        float r = (i % 2 == 0 ? outer : inner) - rounding;
        v[static_cast<std::size_t>(i)] = c + V2{std::cos(a) * r, std::sin(a) * r};
    }
    return Polygon(p, v.data(), v.size()) - rounding;
}

// A cut gem seen from the side: flat table, pointed pavilion.
float GemShape(V2 p, V2 c, float size) {
    // Worked in the gem's own units; the final multiplication by size restores the caller's
    // distances.
    V2 q = (p - c) / size;
    float body = Polygon(q, {V2{-0.66f, 0.2f}, V2{-0.38f, 0.54f}, V2{0.38f, 0.54f}, V2{0.66f, 0.2f}, V2{0, -0.64f}}) -
                 0.04f;
    // The facet lines are cut out of the body as gaps, not painted on it. The ends of the
    // horizontal one lie at 0.7, where the grown outline ends (0.66 + 0.04), so with its own width
    // the gap runs clean through both sides.
    float facets = Union(Segment(q, {-0.7f, 0.2f}, {0.7f, 0.2f}, 0.045f),
                         Union(Segment(q, {-0.2f, 0.2f}, {0, -0.7f}, 0.04f), Segment(q, {0.2f, 0.2f}, {0, -0.7f}, 0.04f)));
    facets = Union(facets, Union(Segment(q, {-0.2f, 0.2f}, {-0.08f, 0.6f}, 0.04f),
                                 Segment(q, {0.2f, 0.2f}, {0.08f, 0.6f}, 0.04f)));
    return Cut(body, facets) * size;
}

// The heart of iq's well-known construction: tip at the origin, lobes up to y = 1.1.
float Heart(V2 p, V2 tip, float size) {
    V2 q = (p - tip) / size;
    // The heart is symmetric, so only its right half is worked out.
    q.x = std::fabs(q.x);
    float d;
    if (q.y + q.x > 1) {
        // Beyond the line x + y = 1 the nearest edge is the lobe, a circle round (0.25, 0.75) of
        // radius 0.354, which gives the top at about 1.10.
        d = (q - V2{0.25f, 0.75f}).Length() - std::sqrt(2.0f) / 4;
    } else {
        // m is the nearest point on the straight side, the diagonal x = y. The clamp at 0 makes
        // points below the tip measure to the tip itself and not to a line running on past it.
        V2 m = V2{0.5f, 0.5f} * std::max(q.x + q.y, 0.0f);
        // The nearer of the notch at (0, 1) and the straight side gives the distance; a point with
        // x greater than y lies outside the side, hence the positive sign.
        d = std::sqrt(std::min(Dot(q - V2{0, 1}, q - V2{0, 1}), Dot(q - m, q - m))) * (q.x - q.y > 0 ? 1.0f : -1.0f);
    }
    return d * size;
}

float Gear(V2 p) {
    float body = Circle(p, {0, 0}, 0.5f);
    constexpr int kTeeth = 8;
    float a = std::atan2(p.y, p.x);
    float step = 2 * kPi / kTeeth;
    // The angle snaps to the nearest of the eight tooth directions and the point is turned by it,
    // so one tooth drawn along +x serves for all. A point at 50 degrees snaps to 45 and is tested
    // 5 degrees off the tooth's axis.
    float snapped = std::round(a / step) * step;
    V2 q = Turned(p, {0, 0}, snapped);
    // The tooth spans 0.43 to 0.77 from the centre. Starting inside the body's 0.5 radius keeps it
    // joined to the disc.
    float tooth = Box(q, {0.6f, 0}, {0.17f, 0.15f}, 0.05f);
    return Cut(Union(body, tooth), Circle(p, {0, 0}, 0.2f));
}

// Gives the signed distance to an icon's white shape at p; details such as holes and doors are cut
// out, so they show whatever lies behind the icon. A value that matches no case gets 10, far
// outside, and so paints nothing.
float Glyph(Icon icon, V2 p) {
    switch (icon) {
        case Icon::Play: return PlayTriangle(p, {0.04f, 0}, 1.15f);
        case Icon::Pause:
            return Union(Box(p, {-0.27f, 0}, {0.15f, 0.56f}, 0.08f), Box(p, {0.27f, 0}, {0.15f, 0.56f}, 0.08f));
        case Icon::Resume:
            return Union(Ring(p, {0, 0}, 0.68f, kLine), PlayTriangle(p, {0.05f, 0}, 0.62f));
        case Icon::SoundOn: {
            // Adding to the point moves the drawing the other way: the speaker sits 0.08 further
            // left, which balances the waves on its right.
            V2 q = p + V2{0.08f, 0};
            return Union(Speaker(q), Union(Arc(q, {-0.1f, 0}, 0.36f, -0.8f, 0.8f, kLine * 0.85f),
                                           Arc(q, {-0.1f, 0}, 0.66f, -0.85f, 0.85f, kLine * 0.85f)));
        }
        case Icon::SoundOff: {
            V2 q = p + V2{0.1f, 0};
            return Union(Speaker(q), Cross(q, {0.46f, 0}, 0.24f, kLine * 0.9f));
        }
        case Icon::Shop: {
            float bag = Polygon(p, {V2{-0.54f, 0.22f}, V2{0.54f, 0.22f}, V2{0.62f, -0.64f}, V2{-0.62f, -0.64f}}) - 0.06f;
            float handle = Arc(p, {0, 0.26f}, 0.28f, 0, kPi, kLine * 0.8f);
            float holes = Union(Circle(p, {-0.28f, 0.04f}, 0.075f), Circle(p, {0.28f, 0.04f}, 0.075f));
            return Cut(Union(bag, handle), holes);
        }
        case Icon::Leaderboard: {
            float bars = Union(Box(p, {0, -0.24f}, {0.19f, 0.42f}, 0.06f),
                               Union(Box(p, {-0.45f, -0.36f}, {0.19f, 0.3f}, 0.06f),
                                     Box(p, {0.45f, -0.46f}, {0.19f, 0.2f}, 0.06f)));
            return Union(bars, Star(p, {0, 0.5f}, 0.25f, 0.11f, 0.03f));
        }
        case Icon::Achievements: {
            // The half-plane keeps only the part of the circle below y = 0.5. The box in the next
            // step covers that flat cut, from 0.36 to 0.68, and forms the straight lip.
            float bowl = Intersect(Circle(p, {0, 0.3f}, 0.42f), p.y - 0.5f);
            float cup = Union(bowl, Box(p, {0, 0.52f}, {0.42f, 0.16f}, 0.04f));
            float handles = Union(Arc(p, {0.4f, 0.36f}, 0.2f, -kPi / 2, kPi / 2, kLine * 0.7f),
                                  Arc(p, {-0.4f, 0.36f}, 0.2f, kPi / 2, 3 * kPi / 2, kLine * 0.7f));
            float stem = Box(p, {0, -0.2f}, {0.08f, 0.18f});
            float base = Union(Box(p, {0, -0.56f}, {0.36f, 0.12f}, 0.05f), Box(p, {0, -0.38f}, {0.2f, 0.07f}, 0.03f));
            return Union(Union(cup, handles), Union(stem, base));
        }
        case Icon::Share: {
            V2 a{0.4f, 0.5f}, b{-0.42f, 0}, c{0.4f, -0.5f};
            float dots = Union(Circle(p, a, 0.2f), Union(Circle(p, b, 0.2f), Circle(p, c, 0.2f)));
            return Union(dots, Union(Segment(p, a, b, kLine * 0.65f), Segment(p, b, c, kLine * 0.65f)));
        }
        case Icon::Replay: {
            constexpr float kGap0 = 0.3f, kGap1 = 1.35f;  // the open part, top right
            // The arc runs anticlockwise from 1.35 rad (77 degrees) to 0.3 rad (17 degrees) one
            // turn later. The 2 * kPi keeps the end above the start, so the long way round is
            // drawn and not the 60-degree gap.
            float ring = Arc(p, {0, 0}, 0.52f, kGap1, kGap0 + 2 * kPi, kLine);
            V2 at{std::cos(kGap1) * 0.52f, std::sin(kGap1) * 0.52f};
            // `out` points away from the centre and `back` is the clockwise tangent, so the
            // arrowhead sits across the end of the ring and points into the gap.
            V2 out{std::cos(kGap1), std::sin(kGap1)}, back{std::sin(kGap1), -std::cos(kGap1)};
            float head = Polygon(p, {at + out * 0.27f, at - out * 0.27f, at + back * 0.3f}) - 0.03f;
            return Union(ring, head);
        }
        case Icon::Home: {
            float house = Polygon(p, {V2{-0.66f, 0.02f}, V2{0, 0.62f}, V2{0.66f, 0.02f}, V2{0.5f, 0.02f},
                                      V2{0.5f, -0.64f}, V2{-0.5f, -0.64f}, V2{-0.5f, 0.02f}}) -
                          0.05f;
            float chimney = Box(p, {0.36f, 0.44f}, {0.09f, 0.2f}, 0.03f);
            // The door reaches down to -0.72, past the house's lower edge at -0.69, so it opens at
            // the bottom and leaves no thin sill.
            return Cut(Union(house, chimney), Box(p, {0, -0.44f}, {0.15f, 0.28f}, 0.06f));
        }
        case Icon::ExtraLife: {
            float heart = Heart(p, {0, -0.62f}, 1.18f);
            float plus = Union(Box(p, {0, 0.04f}, {0.26f, 0.08f}, 0.03f), Box(p, {0, 0.04f}, {0.08f, 0.26f}, 0.03f));
            return Cut(heart, plus);
        }
        case Icon::EarnGems: {
            V2 badge{0.4f, -0.4f};
            // The gem loses a circle of 0.44 while the badge itself is 0.34, which leaves a clear
            // ring 0.1 wide between the two white shapes.
            float gem = Cut(GemShape(p, {-0.14f, 0.14f}, 0.92f), Circle(p, badge, 0.44f));
            float mark = Cut(Circle(p, badge, 0.34f), PlayTriangle(p, badge + V2{0.02f, 0}, 0.34f));
            return Union(gem, mark);
        }
        case Icon::Gift: {
            float box = Union(Box(p, {0, -0.3f}, {0.52f, 0.36f}, 0.06f), Box(p, {0, 0.17f}, {0.62f, 0.15f}, 0.05f));
            // Two thin gaps cut through box and lid; the white strip left between them reads as
            // the ribbon.
            float ribbonEdges = Union(Box(p, {-0.13f, -0.2f}, {0.035f, 0.6f}), Box(p, {0.13f, -0.2f}, {0.035f, 0.6f}));
            float bow = Union(Ring(p, {-0.19f, 0.49f}, 0.13f, kLine * 0.65f), Ring(p, {0.19f, 0.49f}, 0.13f, kLine * 0.65f));
            return Union(Cut(box, ribbonEdges), bow);
        }
        case Icon::MoreGames: {
            // Starts far outside everything, so the first tile replaces it in the union.
            float d = 10;
            for (float x : {-0.32f, 0.32f})
                for (float y : {-0.32f, 0.32f}) d = Union(d, Box(p, {x, y}, {0.26f, 0.26f}, 0.09f));
            return d;
        }
        case Icon::Rate: return Star(p, {0, -0.04f}, 0.78f, 0.34f, 0.08f);
        case Icon::Options: return Gear(p);
        case Icon::Close: return Cross(p, {0, 0}, 0.46f, kLine * 1.25f);
        case Icon::Ok: return Cut(Circle(p, {0, 0}, 0.74f), CheckMark(p, {0.02f, -0.02f}, 0.72f, kLine * 0.95f));
        case Icon::Gem: return GemShape(p, {0, 0.04f}, 1.08f);
        case Icon::Check: return CheckMark(p, {0.02f, 0}, 1.05f, kLine * 1.3f);
        case Icon::Lock: {
            float body = Box(p, {0, -0.28f}, {0.5f, 0.38f}, 0.1f);
            // The legs run down to y = 0, below the body's top edge at 0.1, so the shackle and the
            // body join without a seam.
            float shackle = Union(Arc(p, {0, 0.2f}, 0.29f, 0, kPi, kLine),
                                  Union(Segment(p, {-0.29f, 0.2f}, {-0.29f, 0}, kLine), Segment(p, {0.29f, 0.2f}, {0.29f, 0}, kLine)));
            float keyhole = Union(Circle(p, {0, -0.2f}, 0.1f), Box(p, {0, -0.36f}, {0.045f, 0.14f}));
            return Cut(Union(body, shackle), keyhole);
        }
        case Icon::Tutorial: {
            constexpr float kHook0 = -kPi / 3, kHook1 = kPi * 0.93f;
            V2 c{0, 0.3f};
            // The point where the hook's arc ends, about (0.15, 0.04). The next stroke starts
            // exactly there, so it must be derived from the same angle and radius as the arc.
            V2 end = c + V2{std::cos(kHook0), std::sin(kHook0)} * 0.3f;
            float hook = Union(Arc(p, c, 0.3f, kHook0, kHook1, kLine * 1.2f),
                               Union(Segment(p, end, {0, -0.1f}, kLine * 1.2f), Segment(p, {0, -0.1f}, {0, -0.18f}, kLine * 1.2f)));
            return Union(hook, Circle(p, {0, -0.56f}, 0.13f));
        }
    }
    return 10;
}

}  // namespace

// Looks the name up by the enum's value, so the table must stay in Icon's order: adding or moving
// an icon means changing both. A value past the table gives an empty string, not a null pointer.
const char* IconName(Icon icon) {
    static constexpr std::array<const char*, kIconCount> kNames = {
        "play",     "pause",    "resume",   "soundOn",   "soundOff",  "shop", "leaderboard", "achievements",
        "share",    "replay",   "home",     "extraLife", "earnGems",  "gift", "moreGames",   "rate",
        "options",  "close",    "ok",       "gem",       "check",     "lock", "tutorial"};
    auto i = static_cast<std::size_t>(icon);
    return i < kNames.size() ? kNames[i] : "";
}

engine::Image IconImage(Icon icon, int pixels) {
    pixels = std::max(pixels, 8);
    // The glyph shrinks a little so that its shadow, below it, stays inside the square.
    constexpr float kScale = 1.12f;
    // In glyph units. It is added to the sample point, so the shadow comes out lower than the
    // glyph, not higher.
    const V2 shadowOffset{0, 0.07f};
    engine::Image img = PaintUnits(pixels, pixels, [&](V2 p, float px) {
        V2 q = p * kScale;
        // Multiplying the point by 1.12 shrinks the glyph, and the distance is divided by the same
        // factor so that px still means one pixel.
        float d = Glyph(icon, q) / kScale;
        float shadow = Glyph(icon, q + shadowOffset) / kScale;
        // A pixel size 2.5 times too large widens the edge ramp; that is how shadows here get
        // their softness, with no blur pass.
        Color c = Over(Color{0, 0, 0, 0}, Color{0, 0, 0, 0.28f}, Cov(shadow, px * 2.5f));
        return Over(c, Color::White(), Cov(d, px));
    });
    // Pixels that nothing touched are still transparent black. Giving them the neighbouring colour
    // stops a filtered or scaled icon from picking up a dark fringe.
    BleedEdges(img);
    return img;
}

namespace {

struct Metal {
    Color light, base, dark, ribbon, stripe;
};
// The `light`, `base` and `dark` tones shade the disc and the star; `ribbon` and `stripe` colour
// the straps.
Metal MetalOf(Medal medal) {
    switch (medal) {
        case Medal::Bronze:
            return {Rgb(0.99f, 0.76f, 0.55f), Rgb(0.84f, 0.52f, 0.28f), Rgb(0.58f, 0.31f, 0.14f), Rgb(0.18f, 0.62f, 0.36f),
                    Rgb(0.9f, 0.97f, 0.9f)};
        case Medal::Silver:
            return {Rgb(0.97f, 0.98f, 1.0f), Rgb(0.76f, 0.79f, 0.86f), Rgb(0.5f, 0.54f, 0.63f), Rgb(0.2f, 0.45f, 0.9f),
                    Rgb(0.92f, 0.95f, 1.0f)};
        case Medal::Gold:
            return {Rgb(1.0f, 0.94f, 0.55f), Rgb(1.0f, 0.76f, 0.18f), Rgb(0.8f, 0.5f, 0.08f), Rgb(0.9f, 0.18f, 0.22f),
                    Rgb(1.0f, 0.92f, 0.9f)};
    }
    return {};
}

constexpr Color kShadow{0.05f, 0.07f, 0.16f, 0.3f};
constexpr Color kInk = Rgb(0.14f, 0.17f, 0.33f);  // outlines of the hand and the title

// One ribbon strap from the top edge down behind the medal, with a light stripe along it.
Color Strap(Color c, V2 p, float px, float side, const Metal& m) {
    // `side` is 1 or -1 and mirrors the strap. The upper end lies just above the picture, so the
    // picture's border cuts it; the lower corners cross the middle line and end at y = -0.1,
    // hidden behind the disc, whose top is at -0.3 + 0.62 = 0.32.
    V2 top0{side * 0.62f, 1.02f}, top1{side * 0.2f, 1.02f}, low0{side * -0.14f, -0.1f}, low1{side * 0.26f, -0.1f};
    float strap = Polygon(p, {top0, top1, low0, low1});
    float stripe = Segment(p, (top0 + top1) * 0.5f, (low0 + low1) * 0.5f, 0.045f);
    // The right strap is darker because the medal paints it first and the left one crosses over
    // it.
    Color ribbon = side > 0 ? Shade(m.ribbon, 0.82f) : m.ribbon;
    c = Over(c, ribbon, Cov(strap, px));
    // Limiting the stripe to the strap trims its round ends, which would otherwise stick out.
    return Over(c, m.stripe, Cov(Intersect(stripe, strap), px));
}

// A four-pointed sparkle.
float Sparkle(V2 p, V2 c, float size) {
    V2 q = (p - c) / size;
    float ax = std::fabs(q.x), ay = std::fabs(q.y);
    // Zero where sqrt|x| + sqrt|y| = 1: the arms reach the full size along the axes but only a
    // quarter of it each way on the diagonals, which makes the sides hollow. The outline is exact
    // but the value is only a rough distance, so keep it for small, crisp shapes and don't grow or
    // round it.
    return (std::pow(ax, 0.5f) + std::pow(ay, 0.5f) - 1) * size * 0.5f;
}

// The tutorial's hand in its own units: parts painted back to front, each with its outline.
Color Hand(V2 p, float px, V2 shift) {
    constexpr float kSize = 0.86f;
    p = (p - shift) / kSize;
    // px is scaled along with the point, so distances inside the hand can go straight to Cov
    // without being multiplied back.
    px /= kSize;
    const float outline = 0.055f;
    Color c{0, 0, 0, 0};
    // Each part paints its own ink outline before its fill. A later part therefore draws its line
    // over the earlier ones, and this is what separates the fingers; merging the parts into one
    // shape would lose those lines.
    auto part = [&](float d, Color fill) {
        c = Over(c, kInk, Cov(d - outline, px));
        c = Over(c, fill, Cov(d, px));
    };
    const Color skin = Rgb(1, 1, 1), shade = Rgb(0.86f, 0.89f, 0.96f);
    float palm = Box(p, {0.16f, -0.34f}, {0.36f, 0.34f}, 0.2f);
    float thumb = Segment(p, {-0.14f, -0.42f}, {-0.34f, -0.12f}, 0.12f);
    float sleeve = Box(p, {0.18f, -0.84f}, {0.33f, 0.13f}, 0.05f);
    part(sleeve, Rgb(0.25f, 0.55f, 0.95f));
    part(palm, skin);
    // The curled fingers go from right to left, at x = 0.38, 0.20 and 0.02, so each overlaps the
    // one to its right.
    for (int i = 2; i >= 0; --i) {
        float x = 0.02f + 0.18f * static_cast<float>(i);
        part(Segment(p, {x, -0.1f + 0.02f * static_cast<float>(i)}, {x + 0.06f, -0.14f}, 0.11f), skin);
    }
    part(thumb, skin);
    // The pointing finger is painted over the other parts. Its tip is at 0.6 + 0.13 = 0.73, and
    // HandImage relies on that point to place the hand, so the two must change together.
    part(Segment(p, {-0.2f, -0.2f}, {-0.2f, 0.6f}, 0.13f), skin);
    // A light nail-side highlight on the finger keeps it from looking flat.
    c = Over(c, shade, Cov(Box(p, {-0.15f, 0.2f}, {0.03f, 0.28f}, 0.03f), px) * 0.8f);
    return c;
}

// The word in the title's units: one stroke skeleton per letter; `ball` gets the "o"'s centre.
struct Lettering {
    float d;      // the letters but the ball
    float ball;   // the "o", a basketball
    V2 ballCentre;
    float ballRadius;
};
// The left edge is half a stroke before x = 0; the right edge is the end of the t's bar, 4.88 +
// 0.22 + 0.17 = 5.27. TitleImage centres and scales by these, so new widths or gaps in Word need
// new values here.
constexpr float kWordLeft = -0.17f, kWordRight = 5.27f;  // strokes included
// Walks the letters from left to right, with x at the centre of the current letter's first stroke.
// After each letter x moves on by its width, one full stroke and the gap: for the F, 0.42 + 0.34 +
// 0.13 = 0.89. The "o" is kept apart from the other letters because it is coloured as a ball.
Lettering Word(V2 p) {
    constexpr float s = 0.17f;  // half a stroke
    constexpr float base = -0.38f, xh = 0.24f, top = 0.7f, gap = 0.13f;
    constexpr float kReach = 0.6f;  // beyond its strokes a letter adds nothing worth its cost
    float x = 0, d = 10;
    // Whether the letter from x to x + width is near enough to p to count.
    auto near = [&](float width) { return p.x > x - s - kReach && p.x < x + width + s + kReach; };
    auto stroke = [&](V2 a, V2 b) { d = Union(d, Segment(p, a, b, s)); };
    // A point too far above or below the word skips all the letters. The constants repeat the
    // ball's centre and radius as worked out below (x = 1.36 + 0.48 - 0.17 = 1.67); callers divide
    // by the radius, so it must stay real even out here.
    if (std::fabs(p.y - 0.16f) > 0.54f + s + kReach) return {10, 10, {1.67f, -0.07f}, 0.48f};
    if (near(0.42f)) {  // F
        stroke({x, base}, {x, top});
        stroke({x, top}, {x + 0.42f, top});
        stroke({x, 0.2f}, {x + 0.32f, 0.2f});
    }
    x += 0.42f + 2 * s + gap;
    if (near(0)) stroke({x, base}, {x, top});  // l
    x += 2 * s + gap;
    // o
    const float r = (xh - base) / 2 + s;
    // r includes the half stroke, so the ball's left edge lines up with where a stroke's edge
    // would be at this x.
    V2 ballCentre{x + r - s, (xh + base) / 2};
    float ball = near(2 * r) ? Circle(p, ballCentre, r) : 10;
    x += 2 * r + gap;
    if (near(0.44f)) {  // n
        stroke({x, base}, {x, xh});
        d = Union(d, Arc(p, {x + 0.22f, xh - 0.2f}, 0.22f, 0, kPi, s));
        stroke({x + 0.44f, xh - 0.2f}, {x + 0.44f, base});
    }
    x += 0.44f + 2 * s + gap;
    if (near(0.38f)) {  // k
        stroke({x, base}, {x, top});
        stroke({x + 0.04f, -0.1f}, {x + 0.36f, xh});
        stroke({x + 0.12f, -0.02f}, {x + 0.38f, base});
    }
    x += 0.38f + 2 * s + gap;
    if (near(0)) {  // i
        stroke({x, base}, {x, xh});
        d = Union(d, Circle(p, {x, top - 0.06f}, s * 1.1f));
    }
    x += 2 * s + gap;
    // Extra room for the t's bar, which reaches 0.2 to the left of its stem.
    x += 0.2f;
    if (near(0.22f)) {  // t
        stroke({x, base}, {x, top - 0.06f});
        stroke({x - 0.2f, xh}, {x + 0.22f, xh});
    }
    return {d, ball, ballCentre, r};
}

}  // namespace

engine::Image MedalImage(Medal medal, int pixels) {
    pixels = std::max(pixels, 8);
    const Metal m = MetalOf(medal);
    const V2 centre{0, -0.3f};
    const float radius = 0.62f;
    engine::Image img = PaintUnits(pixels, pixels, [&](V2 p, float px) {
        Color c{0, 0, 0, 0};
        c = Strap(c, p, px, 1, m);
        c = Strap(c, p, px, -1, m);
        c = Over(c, kShadow, Cov(Circle(p, centre + V2{0.03f, -0.05f}, radius), px * 6));
        float disc = Circle(p, centre, radius);
        c = Over(c, m.dark, Cov(disc, px));
        // Face: lit from the upper left, inside a raised rim.
        V2 o = p - centre;
        // Brightness from the position on the disc: 0.5 at the centre, 0.98 at the top and 0.02 at
        // the bottom, with the left side brighter than the right.
        float light = engine::Clamp01(0.5f + (-o.x * 0.5f + o.y * 0.8f) / radius * 0.6f);
        // Adding 0.08 to the distance shrinks the disc, so a dark rim that wide is left from the
        // layer below.
        c = Over(c, Mix(m.base, m.light, light * 0.7f), Cov(disc + 0.08f, px));
        c = Over(c, m.dark, Cov(Ring(p, centre, radius - 0.17f, 0.025f), px) * 0.6f);
        // The star, raised: a dark edge below, a light one above.
        float star = Star(p, centre + V2{0, -0.02f}, 0.33f, 0.15f, 0.03f);
        c = Over(c, m.dark, Cov(Star(p, centre + V2{0.015f, -0.045f}, 0.33f, 0.15f, 0.03f), px));
        c = Over(c, Mix(m.base, m.light, 0.5f + light * 0.5f), Cov(star, px));
        // A glint across the upper left of the face.
        float glint = Intersect(Segment(p, centre + V2{-0.5f, 0.12f}, centre + V2{-0.12f, 0.5f}, 0.06f), disc + 0.08f);
        return Over(c, Color{1, 1, 1, 0.45f}, Cov(glint, px));
    });
    BleedEdges(img);
    return img;
}

engine::Image NewRecordBadgeImage(int width, int height) {
    width = std::max(width, 8);
    height = std::max(height, 4);
    // Widths are derived from the aspect ratio, while the notch, the overlap and the rim keep a
    // fixed size relative to the height, so a longer badge only gets a longer band.
    const float a = static_cast<float>(width) / static_cast<float>(height);
    const Color front0 = Rgb(1.0f, 0.36f, 0.34f), front1 = Rgb(0.86f, 0.12f, 0.2f);
    const Color tail = Rgb(0.72f, 0.08f, 0.16f), fold = Rgb(0.46f, 0.03f, 0.1f), rim = Rgb(1.0f, 0.84f, 0.3f);
    const float bandL = -a * 0.8f + 0.02f, bandR = -bandL, bandTop = 0.62f, bandBottom = -0.42f;
    // The tail runs 0.34 under the band's end. At 4:1 the band starts at -3.18 and the tail goes
    // from -3.9 to -2.84.
    const float tailIn = bandL + 0.34f, tailOut = -a + 0.1f, tailTop = 0.1f, tailBottom = -0.78f;
    engine::Image img = PaintUnits(width, height, [&](V2 p, float px) {
        Color c{0, 0, 0, 0};
        V2 m{-std::fabs(p.x), p.y};  // both ends alike
        float tails = Polygon(m, {V2{tailOut, tailTop}, V2{tailIn, tailTop}, V2{tailIn, tailBottom}, V2{tailOut, tailBottom},
                                  V2{tailOut + 0.28f, (tailTop + tailBottom) / 2}});
        float band = Box(p, {0, (bandTop + bandBottom) / 2}, {bandR, (bandTop - bandBottom) / 2}, 0.05f);
        // The tails and band repeated 0.08 lower, joined into one shape before shading: two
        // separate shadows would darken twice where they overlap.
        c = Over(c, kShadow, Cov(Union(Polygon(m - V2{0, -0.08f}, {V2{tailOut, tailTop}, V2{tailIn, tailTop}, V2{tailIn, tailBottom},
                                                                     V2{tailOut, tailBottom},
                                                                     V2{tailOut + 0.28f, (tailTop + tailBottom) / 2}}),
                                       Box(p, {0, (bandTop + bandBottom) / 2 - 0.08f}, {bandR, (bandTop - bandBottom) / 2}, 0.05f)),
                                 px * 4));
        c = Over(c, tail, Cov(tails, px));
        // The triangle of ribbon turning behind the band. It starts 0.02 above the band's lower
        // edge so that the band, painted afterwards, covers the joint.
        float foldShape = Polygon(m, {V2{bandL, bandBottom + 0.02f}, V2{tailIn, bandBottom + 0.02f}, V2{tailIn, tailBottom}});
        c = Over(c, fold, Cov(foldShape, px));
        float t = engine::Clamp01((bandTop - p.y) / (bandTop - bandBottom));
        c = Over(c, rim, Cov(band, px));
        // The band was just filled with the rim colour; shrinking it by 0.07 leaves that much gold
        // around the front.
        c = Over(c, Mix(front0, front1, t), Cov(band + 0.07f, px));
        // A soft light band across the top of the front.
        c = Over(c, Color{1, 1, 1, 0.22f}, Cov(Box(p, {0, bandTop - 0.2f}, {bandR - 0.12f, 0.09f}, 0.09f), px * 2));
        // These use p and not the mirrored point, so the sparkles are not the same at both ends.
        for (V2 at : {V2{bandL + 0.12f, bandTop + 0.04f}, V2{bandR - 0.16f, bandBottom + 0.06f}, V2{bandR - 0.02f, bandTop - 0.02f}})
            c = Over(c, Rgb(1, 0.97f, 0.8f), Cov(Sparkle(p, at, 0.26f), px));
        return c;
    });
    BleedEdges(img);
    return img;
}

// Odd frames press and even ones hover, so a caller can simply count up.
engine::Image HandImage(int frame, int pixels) {
    pixels = std::max(pixels, 8);
    const bool pressing = frame % 2 == 1;
    // The hand's own fingertip sits at (-0.2, 0.73); it is moved so that pressing puts it at kHandTip.
    const V2 tip{kHandTip.x * 2 - 1, 1 - kHandTip.y * 2};
    // 0.86 is Hand's own kSize and must match it, or the fingertip drifts off the rings. When not
    // pressing, the hand moves 0.06 right and 0.16 up, away from the target.
    const V2 shift = tip - V2{-0.2f, 0.73f} * 0.86f + (pressing ? V2{0, 0} : V2{0.06f, 0.16f});
    engine::Image img = PaintUnits(pixels, pixels, [&](V2 p, float px) {
        Color c{0, 0, 0, 0};
        if (pressing) {
            c = Over(c, Color{1, 1, 1, 0.9f}, Cov(Ring(p, tip, 0.24f, 0.035f), px));
            c = Over(c, Color{1, 1, 1, 0.45f}, Cov(Ring(p, tip, 0.36f, 0.025f), px));
        }
        // The whole hand is painted again, shifted right and down with soft edges, and only its
        // alpha is used as the shadow's shape.
        Color shadow = Hand(p - V2{0.05f, -0.06f}, px * 4, shift);
        // The shadow colour's own alpha is replaced by 1, so the strength is set only here: darker
        // while the hand is pressed down.
        c = Over(c, WithAlpha(kShadow, 1), shadow.a * (pressing ? 0.35f : 0.25f));
        Color hand = Hand(p, px, shift);
        return Over(c, hand, 1);
    });
    BleedEdges(img);
    return img;
}

engine::Image TitleImage(int width, int height) {
    width = std::max(width, 16);
    height = std::max(height, 8);
    const float a = static_cast<float>(width) / static_cast<float>(height);
    // The word fills the width or the height, whichever runs out first, a little above centre.
    constexpr float kWordWidth = kWordRight - kWordLeft;
    // 5.44 units of word plus 0.3 of margin must fit in 92% of the width. At 3:1 the scale is 5.52
    // / 5.74 = 0.96; from about 3.9:1 on, the cap of 1.25 takes over so that the height still
    // holds the word.
    const float scale = std::min(a * 1.84f / (kWordWidth + 0.3f), 1.25f);
    const V2 origin{-(kWordLeft + kWordRight) / 2 * scale, 0.08f};
    const Color fill0 = Rgb(1.0f, 0.92f, 0.34f), fill1 = Rgb(1.0f, 0.58f, 0.12f);
    const float outline = 0.085f;
    // The word's distances, worked out once a pixel on rows reaching past the top and bottom:
    // the drop under it and the rim along its top read them a few rows off.
    const float px = 2.0f / static_cast<float>(height);
    const float dropRows = 0.13f * scale / px, rimRows = 0.07f * scale / px;
    // One extra row on each side covers the blend between two rows. At a height of 256 and a scale
    // of 1.25 the offsets are 20.8 and 11.2 rows, so the field has 22 rows above, 13 below and 291
    // in all.
    const int above = static_cast<int>(std::ceil(dropRows)) + 1, below = static_cast<int>(std::ceil(rimRows)) + 1;
    const int rows = height + above + below;
    std::vector<Lettering> field(static_cast<std::size_t>(rows) * width);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            // The same pixel centres as in the picture, with row `above` of the field matching the
            // picture's row 0.
            V2 p{(static_cast<float>(x) + 0.5f) * px - a, 1 - (static_cast<float>(y - above) + 0.5f) * px};
            field[static_cast<std::size_t>(y) * width + x] = Word((p - origin) / scale);
        }
    // The word at column x, `row` rows down from the top of the picture (fractions blend).
    auto wordAt = [&](int x, float row) {
        // Rows beyond the field repeat its first or last row, so the offsets can never read
        // outside the vector.
        float r = std::clamp(row + static_cast<float>(above), 0.0f, static_cast<float>(rows - 1));
        int r0 = static_cast<int>(r), r1 = std::min(r0 + 1, rows - 1);
        float t = r - static_cast<float>(r0);
        const Lettering& l0 = field[static_cast<std::size_t>(r0) * width + x];
        const Lettering& l1 = field[static_cast<std::size_t>(r1) * width + x];
        // The ball's centre and radius are the same in every entry, so they are copied and not
        // blended.
        return Lettering{l0.d + (l1.d - l0.d) * t, l0.ball + (l1.ball - l0.ball) * t, l0.ballCentre, l0.ballRadius};
    };
    engine::Image img = PaintUnits(width, height, [&](V2 p, float) {
        V2 q = (p - origin) / scale;
        // Distances below are in word units, so the pixel size is converted to them once here.
        float u = px / scale;
        // Finds the pixel that p belongs to. A pixel centre comes out at x + 0.5 before the cut to
        // a whole number, which leaves half a pixel of slack for rounding errors.
        const int x = static_cast<int>((p.x + a) / px), y = static_cast<int>((1 - p.y) / px);
        Lettering w = field[static_cast<std::size_t>(y + above) * width + x];
        // Reads the word from higher up, which makes its copy appear lower down. Both the soft
        // shadow and the solid drop use it, so the letters are not worked out a second time.
        Lettering drop = wordAt(x, static_cast<float>(y) - dropRows);
        float all = Union(w.d, w.ball);
        Color c{0, 0, 0, 0};
        // The throw's swoosh under the word.
        float swoosh = Arc(q, {(kWordLeft + kWordRight) / 2, 3.2f}, 3.95f, -kPi / 2 - 0.5f, -kPi / 2 + 0.42f, 0.05f);
        c = Over(c, Color{1, 1, 1, 0.85f}, Cov(swoosh, u));
        c = Over(c, kShadow, Cov(Union(drop.d, drop.ball) - outline, u * 3));
        c = Over(c, Shade(kInk, 0.8f), Cov(Union(drop.d, drop.ball) - outline, u));
        c = Over(c, kInk, Cov(all - outline, u));
        // The fill runs from yellow at y = 0.7 down to orange at y = -0.4.
        float t = engine::Clamp01((0.7f - q.y) / 1.1f);
        c = Over(c, Mix(fill0, fill1, t), Cov(w.d, u));
        // A light rim along the top of every stroke.
        float rim = Intersect(w.d, -wordAt(x, static_cast<float>(y) + rimRows).d);
        c = Over(c, Color{1, 1, 1, 0.55f}, Cov(rim, u));
        // The "o": a basketball with its seams, lit from the upper left.
        V2 o = q - w.ballCentre;
        float r = w.ballRadius;
        float shade = engine::Clamp01(0.55f + (-o.x + o.y) / r * 0.35f);
        c = Over(c, Mix(Rgb(0.86f, 0.36f, 0.08f), Rgb(1.0f, 0.6f, 0.22f), shade), Cov(w.ball, u));
        // Two straight seams through the centre and two curved ones, which are rings centred
        // outside the ball and cross its middle line at 0.43 of the radius. The rings run on past
        // the ball, so they are intersected with it before painting.
        float seams = Union(Union(std::fabs(o.x) - 0.018f, std::fabs(o.y) - 0.018f),
                            Union(Ring(o, {-r * 1.25f, 0}, r * 0.82f, 0.018f), Ring(o, {r * 1.25f, 0}, r * 0.82f, 0.018f)));
        c = Over(c, kInk, Cov(Intersect(seams, w.ball), u));
        c = Over(c, Color{1, 1, 1, 0.5f}, Cov(Circle(o, {-r * 0.42f, r * 0.45f}, r * 0.16f), u));
        // Each sparkle reaches 0.22, so the 0.25 box test drops nothing visible and spares most
        // pixels the square roots.
        for (V2 at : {V2{kWordLeft - 0.15f, 0.8f}, V2{kWordRight + 0.05f, 0.86f}, V2{3.3f, 0.98f}})
            if (std::fabs(q.x - at.x) < 0.25f && std::fabs(q.y - at.y) < 0.25f)
                c = Over(c, Rgb(1, 1, 1), Cov(Sparkle(q, at, 0.22f), u));
        return c;
    });
    BleedEdges(img);
    return img;
}

engine::Image ConfettiImage(int pixels) {
    pixels = std::max(pixels, 4);
    return PaintUnits(pixels, pixels, [](V2 p, float px) {
        // Turned by 0.35 rad, about 20 degrees. Shading and strip both use q, so the fold turns
        // with the paper.
        V2 q = Turned(p, {0, 0}, 0.35f);
        float strip = Box(q, {0, 0}, {0.7f, 0.36f}, 0.12f);
        // A fold across the middle: one half catches more light than the other.
        float light = q.x < 0 ? 1.0f : 0.8f;
        light -= 0.08f * SmoothStep(-0.36f, 0.36f, q.y);
        // Grey from 0.72 to 1, given to transparent pixels too; only the alpha follows the shape,
        // so no BleedEdges pass is needed.
        return Color{light, light, light, Cov(strip, px)};
    });
}

engine::Image RoundedPanelImage(int width, int height, int radius, engine::Color top, engine::Color bottom) {
    width = std::max(width, 2);
    height = std::max(height, 2);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // A radius above half the shorter side would make the corners overlap, so it is limited there;
    // a very large radius gives a pill shape, and a negative one square corners.
    const float r = std::clamp(static_cast<float>(radius), 0.0f, std::min(w, h) / 2);
    engine::Image img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixel units with y running down, unlike the other painters; a pixel is 1 wide, hence
            // the 1 passed to Cov.
            V2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            float d = Box(p, {w / 2, h / 2}, {w / 2, h / 2}, r);
            float t = p.y / h;
            Color c = Mix(top, bottom, t);
            // A lighter rim along the top edge and a darker lip along the bottom, a few pixels deep.
            float rimDepth = std::max(2.0f, h * 0.03f);
            // The same panel moved down by the rim depth. What lies outside the moved copy is the
            // strip along the top, and it follows the rounded corners. For a height of 100 the rim
            // is 3 pixels and the lip, made the same way upwards, 4.5.
            float upper = Box(p + V2{0, -rimDepth}, {w / 2, h / 2}, {w / 2, h / 2}, r);
            float lower = Box(p + V2{0, rimDepth * 1.5f}, {w / 2, h / 2}, {w / 2, h / 2}, r);
            // The white takes the panel's own alpha, so a translucent panel doesn't turn more
            // solid at its rim. The test on t keeps the rim out of the lower half.
            c = Mix(c, Mix(c, Color{1, 1, 1, c.a}, 0.35f), Cov(-upper, 1) * (t < 0.5f ? 1.0f : 0.0f));
            c = Mix(c, Shade(bottom, 0.72f), Cov(-lower, 1) * (t > 0.5f ? 1.0f : 0.0f));
            // Coverage multiplies the colour's alpha and leaves its RGB alone, so the corners fade
            // without darkening.
            img.Set(x, y, WithAlpha(c, c.a * Cov(d, 1)));
        }
    return img;
}

engine::Image StageLightImage(int pixels) {
    pixels = std::max(pixels, 8);
    return PaintUnits(pixels, pixels, [](V2 p, float /*px*/) {
        float r = p.Length();
        float angle = std::atan2(p.y, p.x);
        // Ten beams, 36 degrees apart; squaring narrows them. The factor must be a whole number,
        // or a seam would show on the left where atan2 jumps from pi to -pi.
        float rays = 0.5f + 0.5f * std::cos(angle * 10);
        rays *= rays;
        float glow = std::exp(-r * r * 2.4f);
        float beams = rays * (1 - SmoothStep(0.2f, 0.95f, r));
        // The last factor brings the alpha to 0 at a radius of 1, so neither the glow nor the
        // beams are cut off at the square's border.
        float a = engine::Clamp01(glow * 0.7f + beams * 0.35f) * (1 - SmoothStep(0.75f, 1.0f, r));
        return Color{1, 1, 1, a};
    });
}

// Spreads colour from painted pixels into fully transparent ones, one pixel further in all eight
// directions per pass. The alpha is never changed, so the picture looks the same until it is
// filtered or scaled. A picture with no painted pixel stays as it was.
void paint::BleedEdges(engine::Image& img, int passes) {
    const int w = img.width, h = img.height;
    std::vector<std::uint8_t> known(static_cast<std::size_t>(w) * h), next;
    for (std::size_t i = 0; i < known.size(); ++i) known[i] = img.rgba[i * 4 + 3] != 0;
    std::vector<std::uint8_t> knownNext;
    for (int pass = 0; pass < passes; ++pass) {
        // Results go into copies while the neighbours are read from the old state. Writing in
        // place would let colour run along the scan direction within a single pass.
        next = img.rgba;
        knownNext = known;
        bool changed = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * w + x;
                if (known[at]) continue;
                int sum[3] = {0, 0, 0}, weight = 0;
                for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny)
                    for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                        const std::size_t n = static_cast<std::size_t>(ny) * w + nx;
                        // Skipping unfilled pixels keeps their meaningless black out of the
                        // average.
                        if (!known[n]) continue;
                        // A painted pixel counts by its alpha; one filled by an earlier pass a little.
                        int k = std::max<int>(img.rgba[n * 4 + 3], 1);
                        for (int c = 0; c < 3; ++c) sum[c] += img.rgba[n * 4 + c] * k;
                        weight += k;
                    }
                if (weight == 0) continue;
                for (int c = 0; c < 3; ++c) next[at * 4 + c] = static_cast<std::uint8_t>(sum[c] / weight);
                knownNext[at] = 1;
                changed = true;
            }
        img.rgba.swap(next);
        known.swap(knownNext);
        // Nothing was filled, so further passes would find nothing either.
        if (!changed) break;
    }
}

}  // namespace flonkit::art
