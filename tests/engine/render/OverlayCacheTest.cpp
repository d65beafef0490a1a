// A layer of the overlay kept drawn in a picture of its own: drawn again into it only once its quads
// have changed and then stood still for a frame, shown from it while they stay as they are, and
// shown in parts that cover what its quads drew, opaque where an opaque panel lies. Headless: the
// frames the renderer hands its backend are read.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Simulation.h"
#include "engine/render/OverlayCache.h"
#include "engine/render/Renderer.h"

namespace {
using namespace engine;

class Screen final : public OverlayProvider {
public:
    std::vector<Quad2D> below, layer;
    OverlayCache cache, inner;
    Vector2 areaMin{40, 100}, areaMax{500, 820};
    bool drawn = true;
    bool nested = false;  // the second and third quads in a layer of their own inside
    void DrawOverlay(Overlay2D& overlay) override {
        if (!drawn) return;
        for (const Quad2D& q : below) overlay.DrawQuad(q);
        overlay.BeginLayer(cache, areaMin, areaMax);
        for (std::size_t i = 0; i < layer.size(); ++i) {
            if (nested && i == 1) overlay.BeginLayer(inner, areaMin, areaMax);
            Quad2D q = layer[i];
            q.clipMin = areaMin;
            q.clipMax = areaMax;
            overlay.DrawQuad(q);
            if (nested && i == 2) overlay.EndLayer();
        }
        overlay.EndLayer();
    }
};

Quad2D QuadAt(Vector2 min, Vector2 size, Color color, const Texture* texture = nullptr, float radius = 0) {
    Quad2D q;
    q.min = min;
    q.max = min + size;
    q.color = color;
    q.texture = texture;
    q.cornerRadius = radius;
    return q;
}

struct Kept {
    Simulation sim;
    Renderer& renderer = sim.GetEngine().SystemOf<Renderer>();
    Screen screen;
    TextureRef icon = std::make_shared<Texture>(Image(64, 64, Color{1, 0, 0, 0.5f}), "icon");
    Kept() {
        icon->repeat = false;
        screen.below.push_back(QuadAt({20, 60}, {500, 800}, {0.1f, 0.12f, 0.22f, 0.94f}, nullptr, 36));
        for (int i = 0; i < 9; ++i) {
            const Vector2 at{50.0f + (i % 3) * 152, 500.0f - (i / 3) * 184};
            screen.layer.push_back(QuadAt(at, {140, 172}, {0.22f, 0.27f, 0.43f, 1}, nullptr, 24));
            screen.layer.push_back(QuadAt(at + Vector2{6, 40}, {128, 128}, Color::White(), icon.get()));
        }
        renderer.AddOverlayProvider(&screen);
    }
    ~Kept() { renderer.RemoveOverlayProvider(&screen); }
    // One frame: whether the picture was drawn again and whether it was shown.
    std::pair<bool, bool> Frame() {
        sim.Step();
        const RenderFrame& f = renderer.LastFrame();
        bool shown = false;
        for (const OverlayBatch& b : f.overlayBatches) shown = shown || b.texture == screen.cache.picture.get();
        return {!f.overlayLayerDraws.empty(), shown && screen.cache.picture};
    }
};

TEST(OverlayCache, IsDrawnAgainOnlyOnceItsQuadsHaveChangedAndStoodStill) {
    struct Case {
        const char* change;
        std::function<void(Kept&)> make;
        bool shownMeanwhile;  // a small change: the picture shown around it while it changes
    };
    const Case cases[] = {
        {"a colour", [](Kept& k) { k.screen.layer[0].color.g += 0.1f; }, true},
        {"a place (a scroll)", [](Kept& k) {
             for (Quad2D& q : k.screen.layer) q.min.y += 3, q.max.y += 3;
         }, false},
        {"the pixels of a picture (in every window)", [](Kept& k) { k.icon->SetPixels(Image(64, 64, Color{0, 1, 0, 0.5f})); },
         false},
        {"a quad more", [](Kept& k) { k.screen.layer.push_back(QuadAt({60, 200}, {30, 30}, {1, 1, 1, 0.5f})); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Kept k;
        EXPECT_EQ(k.Frame(), std::pair(false, false)) << "the first frame has nothing to compare with";
        EXPECT_EQ(k.Frame(), std::pair(true, true)) << "stood still: drawn into the picture and shown";
        for (int i = 0; i < 3; ++i) EXPECT_EQ(k.Frame(), std::pair(false, true)) << "held";
        c.make(k);
        EXPECT_EQ(k.Frame(), std::pair(false, c.shownMeanwhile)) << "changed: drawn as it comes";
        EXPECT_EQ(k.Frame(), std::pair(true, true)) << "stood still again";
        EXPECT_EQ(k.Frame(), std::pair(false, true));
        EXPECT_EQ(k.screen.cache.redraws, 2);
    }
}

// A window of the grid pressed (it shrinks and darkens for a few frames, as a button does): the
// picture is shown but where the window was and is, and there the quads are drawn as they come,
// frame after frame, without the picture being drawn again until they stand still.
TEST(OverlayCache, ASmallChangeIsDrawnAsItComesWhereItIsAndThePictureShowsTheRest) {
    Kept k;
    k.Frame();
    k.Frame();
    const Quad2D was = k.screen.layer[8];  // the middle window's panel
    const Color pressed{0.15f, 0.2f, 0.35f, 1};
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        Quad2D& panel = k.screen.layer[8];
        panel.min = was.min + Vector2{2.5f * step, 3.0f * step};
        panel.max = was.max - Vector2{2.5f * step, 3.0f * step};
        panel.color = pressed;
        ASSERT_EQ(k.Frame(), std::pair(false, true));
        const RenderFrame& f = k.renderer.LastFrame();
        auto within = [](const OverlayVertex* v, Vector2 min, Vector2 max) {  // the piece meets the rectangle
            return v[0].position[0] < max.x && v[2].position[0] > min.x && v[0].position[1] < max.y &&
                   v[2].position[1] > min.y;
        };
        float pressedArea = 0, otherPanels = 0;
        for (const OverlayBatch& b : f.overlayBatches)
            for (std::uint32_t i = b.firstVertex; i < b.firstVertex + b.vertexCount; i += 6) {
                const OverlayVertex* v = &f.overlayVertices[i];
                const float area = (v[2].position[0] - v[0].position[0]) * (v[2].position[1] - v[0].position[1]);
                if (b.texture == k.screen.cache.picture.get()) {
                    EXPECT_FALSE(within(v, was.min, was.max)) << "the picture shows where the window was";
                    continue;
                }
                const bool sameColour = v[0].color[0] == was.color.r && v[0].color[1] == was.color.g &&
                                        v[0].color[2] == was.color.b;
                if (sameColour) otherPanels += area;
                if (v[0].color[0] == pressed.r && v[0].color[2] == pressed.b) pressedArea += area;
            }
        EXPECT_GT(pressedArea, 0.9f * (panel.max.x - panel.min.x) * (panel.max.y - panel.min.y))
            << "the pressed window is not drawn as it comes";
        EXPECT_EQ(otherPanels, 0) << "the other windows are drawn as they come, not shown from the picture";
    }
    EXPECT_EQ(k.screen.cache.redraws, 1);
    EXPECT_EQ(k.Frame(), std::pair(true, true)) << "stood still: drawn again";
}

// A grid whose last window is still popping in as it first shows: once the rest stands still
// from one frame to the next, the picture is drawn, and the window goes on as it comes over it.
TEST(OverlayCache, ALayerSettlingInASmallPartIsDrawnOnceAndShownAroundThatPart) {
    Kept k;
    auto pop = [&](int step) {
        Quad2D& panel = k.screen.layer[16];
        panel.min.y = 132.0f + 4 * step;
        panel.max.y = panel.min.y + 172;
        panel.color.a = std::min(1.0f, 0.5f + 0.1f * step);
    };
    pop(0);
    EXPECT_EQ(k.Frame(), std::pair(false, false)) << "the first frame has nothing to compare with";
    pop(1);
    EXPECT_EQ(k.Frame(), std::pair(true, true)) << "the rest stood still: drawn, the window too as it was";
    for (int step = 2; step < 6; ++step) {
        pop(step);
        EXPECT_EQ(k.Frame(), std::pair(false, true)) << "step " << step << ": shown around the window";
    }
    EXPECT_EQ(k.screen.cache.redraws, 1);
    EXPECT_EQ(k.Frame(), std::pair(true, true)) << "the window in its place: drawn again";
    EXPECT_EQ(k.Frame(), std::pair(false, true));
}

TEST(OverlayCache, ALayerInsideAnotherIsPartOfTheOuterOne) {
    Kept k;
    k.screen.nested = true;
    EXPECT_EQ(k.Frame(), std::pair(false, false));
    EXPECT_EQ(k.Frame(), std::pair(true, true));
    EXPECT_EQ(k.Frame(), std::pair(false, true));
    EXPECT_EQ(k.screen.cache.held.size(), k.screen.layer.size()) << "the quads after the inner layer's end";
    EXPECT_EQ(k.screen.inner.redraws, 0);
    EXPECT_TRUE(k.screen.inner.last.empty());
}

TEST(OverlayCache, ChangedAndBackAgainShowsThePictureHeldWithoutDrawingIt) {
    Kept k;
    k.Frame();
    k.Frame();
    const Color was = k.screen.layer[0].color;
    k.screen.layer[0].color.r = 0.9f;  // a button held down for a frame
    EXPECT_EQ(k.Frame(), std::pair(false, true)) << "shown around the button";
    k.screen.layer[0].color = was;
    EXPECT_EQ(k.Frame(), std::pair(false, true));
    EXPECT_EQ(k.screen.cache.redraws, 1);
}

TEST(OverlayCache, APictureNotShownForAWhileIsDrawnAgain) {
    Kept k;
    k.Frame();
    k.Frame();
    k.screen.drawn = false;
    for (int i = 0; i < 200; ++i) k.Frame();  // the backend may have let go of it
    k.screen.drawn = true;
    EXPECT_EQ(k.Frame(), std::pair(false, false));
    EXPECT_EQ(k.Frame(), std::pair(true, true));
}

// The parts shown cover what the quads drew, each pixel once, on the rasteriser's blocks of four
// pixels; the opaque ones lie inside the opaque panels, are the occluders' first batch and cut the
// card under them.
TEST(OverlayCache, ItsPartsCoverWhatItsQuadsDrewOpaqueInsideThePanels) {
    Kept k;
    k.Frame();
    k.Frame();
    const OverlayCache& cache = k.screen.cache;
    auto area = [](const std::vector<OverlayCache::Part>& parts) {
        float a = 0;
        for (const auto& p : parts) a += (p.x1 - p.x0) * (p.y1 - p.y0);
        return a;
    };
    // The layer's own pixels: its nine panels (the icons lie inside them), each in one part, the
    // parts apart from each other; the opaque ones inside the panels, most of them.
    std::vector<OverlayCache::Part> parts = cache.opaque;
    parts.insert(parts.end(), cache.blended.begin(), cache.blended.end());
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            const auto &p = parts[i], &o = parts[j];
            EXPECT_FALSE(p.x0 < o.x1 && o.x0 < p.x1 && p.y0 < o.y1 && o.y0 < p.y1)
                << "parts " << i << " and " << j << " overlap";
        }
    const float panels = 9 * 140 * 172.0f;
    for (int i = 0; i < 18; i += 2) {
        const Quad2D& panel = k.screen.layer[static_cast<std::size_t>(i)];
        for (float y = panel.min.y + 0.5f; y < panel.max.y; y += 3)
            for (float x = panel.min.x + 0.5f; x < panel.max.x; x += 3) {
                int in = 0;
                for (const auto& p : parts) in += x - 40 > p.x0 && x - 40 < p.x1 && y - 100 > p.y0 && y - 100 < p.y1;
                ASSERT_EQ(in, 1) << "the pixel at " << x << ", " << y << " is not in one part";
            }
    }
    EXPECT_GT(area(cache.opaque), 0.8f * panels) << "the panels' insides are not opaque";
    EXPECT_LT(area(cache.blended), 0.2f * panels) << "more is blended than the panels' edges and what is outside them";
    for (const auto& p : cache.opaque) {
        SCOPED_TRACE(testing::Message() << "opaque part at " << p.x0 << ", " << p.y0);
        bool inside = false;
        for (int i = 0; i < 18; i += 2) {  // into the screen's pixels, then against each panel
            const Quad2D& panel = k.screen.layer[static_cast<std::size_t>(i)];
            inside = inside || (p.x0 + 40 >= panel.min.x && p.x1 + 40 <= panel.max.x && p.y0 + 100 >= panel.min.y &&
                                p.y1 + 100 <= panel.max.y);
        }
        EXPECT_TRUE(inside);
        EXPECT_EQ(std::fmod(p.x0 + 40, 4.0f), 0) << "off the rasteriser's blocks";
        EXPECT_EQ(std::fmod(p.y1 + 100, 4.0f), 0) << "off the rasteriser's blocks";
    }
    const RenderFrame& f = k.renderer.LastFrame();
    ASSERT_FALSE(f.overlayLayerOccluderBatches.empty());
    EXPECT_EQ(f.overlayLayerOccluderBatches.front().texture, cache.picture.get());
    EXPECT_EQ(f.overlayLayerOccluders.size(), cache.opaque.size() * 6);
    // The card's pieces leave out the opaque parts (those on whole blocks of four pixels, not thin).
    float card = 0;
    for (const OverlayBatch& b : f.overlayBatches) {
        if (b.texture == cache.picture.get()) continue;
        for (std::uint32_t v = b.firstVertex; v < b.firstVertex + b.vertexCount; v += 6)
            card += (f.overlayVertices[v + 2].position[0] - f.overlayVertices[v].position[0]) *
                    (f.overlayVertices[v + 2].position[1] - f.overlayVertices[v].position[1]);
    }
    EXPECT_LT(card, 500 * 800 - 0.7f * area(cache.opaque)) << "the card is drawn under the opaque parts";
}

}  // namespace
