#include "game/art/GiftArt.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/art/UiPaint.h"

namespace flonkit::art {
using namespace paint;

namespace {

const Color kBox = Rgb(0.93f, 0.27f, 0.45f);
const Color kBoxDark = Rgb(0.70f, 0.14f, 0.32f);
const Color kRibbon = Rgb(1.00f, 0.82f, 0.22f);
const Color kRibbonDark = Rgb(0.86f, 0.58f, 0.10f);

// A cut gem: a crown over a point, centred on c, `size` across.
float Gem(V2 p, V2 c, float size) {
    V2 q = (p - c) / size;
    return Polygon(q, {V2{-0.5f, 0.18f}, V2{-0.28f, 0.42f}, V2{0.28f, 0.42f}, V2{0.5f, 0.18f}, V2{0, -0.5f}}) * size;
}

// One gem with its facets: a light crown, a darker side and a shine.
Color PaintGem(Color under, V2 p, V2 c, float size, Color colour, float px) {
    float d = Gem(p, c, size);
    if (d > px * 2) return under;
    V2 q = (p - c) / size;
    Color face = q.y > 0.18f ? Mix(colour, Color::White(), 0.35f) : (q.x < 0 ? colour : Shade(colour, 0.78f));
    Color out = Over(under, Shade(colour, 0.55f), Cov(d, px));
    out = Over(out, face, Cov(d + size * 0.04f, px));
    float shine = Circle(q, {-0.16f, 0.3f}, 0.07f) * size;
    return Over(out, Color{1, 1, 1, 0.85f}, Cov(shine, px));
}

// How a gift looks: how many gems, their colour, and a bigger one on top for the best.
struct GiftLook {
    int gems;
    Color colour;
};
const std::array<GiftLook, kGiftCount> kLooks = {{
    {1, Rgb(0.30f, 0.80f, 1.00f)},
    {1, Rgb(0.35f, 0.92f, 0.45f)},  // 75
    {2, Rgb(0.30f, 0.80f, 1.00f)},
    {2, Rgb(0.35f, 0.92f, 0.45f)},
    {2, Rgb(1.00f, 0.55f, 0.20f)},  // 100
    {3, Rgb(0.72f, 0.45f, 1.00f)},
    {3, Rgb(1.00f, 0.35f, 0.50f)},
    {3, Rgb(0.30f, 0.80f, 1.00f)},  // 125
    {4, Rgb(1.00f, 0.55f, 0.20f)},
    {4, Rgb(0.72f, 0.45f, 1.00f)},  // 150
    {5, Rgb(1.00f, 0.78f, 0.15f)},  // 200
}};

// Where the gems of a heap sit (centre and size), bottom row first.
struct Spot {
    V2 at;
    float size;
};
std::array<Spot, 5> Heap(int gems) {
    switch (gems) {
        case 1: return {{{{0, 0}, 1.2f}}};
        case 2: return {{{{-0.34f, -0.1f}, 0.85f}, {{0.34f, 0.05f}, 0.95f}}};
        case 3: return {{{{-0.45f, -0.3f}, 0.75f}, {{0.45f, -0.3f}, 0.75f}, {{0, 0.2f}, 0.9f}}};
        case 4: return {{{{-0.55f, -0.4f}, 0.65f}, {{0.55f, -0.4f}, 0.65f}, {{0, -0.35f}, 0.7f}, {{0, 0.25f}, 0.85f}}};
        default:
            return {{{{-0.58f, -0.42f}, 0.6f},
                     {{0.58f, -0.42f}, 0.6f},
                     {{-0.28f, 0.05f}, 0.66f},
                     {{0.28f, 0.05f}, 0.66f},
                     {{0, 0.45f}, 0.8f}}};
    }
}

// A four-pointed sparkle.
float Sparkle(V2 p, V2 c, float r) {
    V2 o = p - c;
    float ax = std::fabs(o.x), ay = std::fabs(o.y);
    return std::sqrt(ax) + std::sqrt(ay) - std::sqrt(r);
}

}  // namespace

engine::Image GiftImage(int index, int pixels) {
    index = std::clamp(index, 0, kGiftCount - 1);
    const GiftLook look = kLooks[static_cast<std::size_t>(index)];
    const auto heap = Heap(look.gems);
    pixels = std::max(pixels, 16);
    engine::Image img = PaintUnits(pixels, pixels, [&](V2 p, float px) {
        // A halo in the gift's colour behind the heap.
        float r = p.Length();
        Color out = WithAlpha(Mix(look.colour, Color::White(), 0.5f), 0.45f * std::exp(-r * r * 2.2f) * (1 - SmoothStep(0.55f, 0.98f, r)));
        for (int i = 0; i < look.gems; ++i) out = PaintGem(out, p, heap[i].at, heap[i].size, look.colour, px);
        // The richer gifts sparkle.
        if (look.gems >= 3) {
            out = Over(out, Color{1, 1, 1, 0.95f}, Cov(Sparkle(p, {0.62f, 0.62f}, 0.05f), px));
            out = Over(out, Color{1, 1, 1, 0.8f}, Cov(Sparkle(p, {-0.68f, 0.4f}, 0.03f), px));
        }
        return out;
    });
    BleedEdges(img);
    return img;
}

namespace {

Color PaintLid(Color out, V2 p, float px) {
    // The lid: a wide slab with rounded corners, just over the base's width.
    float lid = Box(p, {0, -0.02f}, {0.96f, 0.22f}, 0.08f);
    // The bow: two loops and a knot above the lid.
    float loops = Union(Circle(p, {-0.3f, 0.42f}, 0.22f), Circle(p, {0.3f, 0.42f}, 0.22f));
    float holes = Union(Circle(p, {-0.32f, 0.44f}, 0.09f), Circle(p, {0.32f, 0.44f}, 0.09f));
    float bow = Cut(loops, holes);
    float tails = Union(Segment(p, {0, 0.26f}, {-0.22f, 0.16f}, 0.06f), Segment(p, {0, 0.26f}, {0.22f, 0.16f}, 0.06f));
    out = Over(out, kRibbonDark, Cov(Union(bow, tails), px));
    out = Over(out, kRibbon, Cov(bow + 0.03f, px));
    out = Over(out, kBoxDark, Cov(lid, px));
    out = Over(out, kBox, Cov(Box(p, {0, 0.0f}, {0.93f, 0.18f}, 0.06f), px));
    // The ribbon down the middle of the lid, and the lid's lit top edge.
    out = Over(out, kRibbon, Cov(Intersect(lid, std::fabs(p.x) - 0.13f), px));
    out = Over(out, Color{1, 1, 1, 0.28f}, Cov(Intersect(lid + 0.03f, 0.1f - p.y), px));
    out = Over(out, kRibbonDark, Cov(Circle(p, {0, 0.27f}, 0.1f), px));
    return out;
}

Color PaintBase(Color out, V2 p, float px) {
    float base = Box(p, {0, -0.62f}, {0.82f, 0.38f}, 0.07f);
    out = Over(out, kBoxDark, Cov(base, px));
    // Lighter front face, a shadow under the lid.
    out = Over(out, Mix(kBox, kBoxDark, engine::Clamp01((-0.3f - p.y) * 1.2f)), Cov(base + 0.03f, px));
    out = Over(out, Color{0, 0, 0, 0.22f}, Cov(Intersect(base, p.y + 0.34f), px));
    out = Over(out, kRibbon, Cov(Intersect(base, std::fabs(p.x) - 0.13f), px));
    out = Over(out, kRibbonDark, Cov(Intersect(base, Intersect(std::fabs(p.x) - 0.13f, 0.1f - std::fabs(p.x))), px));
    return out;
}

template <class Fn>
engine::Image PaintBox(int width, Fn&& paint) {
    width = std::max(width, 16);
    engine::Image img = PaintUnits(width, width, [&](V2 p, float px) {
        return paint(Color{kBox.r, kBox.g, kBox.b, 0}, p, px);
    });
    BleedEdges(img);
    return img;
}

}  // namespace

engine::Image GiftLidImage(int width) { return PaintBox(width, PaintLid); }
engine::Image GiftBaseImage(int width) { return PaintBox(width, PaintBase); }
engine::Image GiftBoxImage(int width) {
    return PaintBox(width, [](Color out, V2 p, float px) { return PaintLid(PaintBase(out, p, px), p, px); });
}

}  // namespace flonkit::art
