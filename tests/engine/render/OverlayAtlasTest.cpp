// The overlay's shared atlas: screens of labels, icons and panels batch into a handful of draw
// calls, in their order, and every quad still shows its own picture.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Simulation.h"
#include "engine/render/Renderer.h"

namespace {
using namespace engine;

// A picture no other has: a gradient keyed by `seed`.
TextureRef Picture(int w, int h, int seed) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Set(x, y, Color::FromBytes(static_cast<std::uint8_t>(seed * 37 + x), static_cast<std::uint8_t>(seed * 11 + y),
                                           static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(128 + seed % 128)));
    auto t = std::make_shared<Texture>(std::move(img));
    t->repeat = false;
    return t;
}

Quad2D QuadOf(const Texture* t, float x, float y, float w, float h) {
    Quad2D q;
    q.min = {x, y};
    q.max = {x + w, y + h};
    q.texture = t;
    if (!t) q.color.a = 0.5f;  // a see-through panel: it hides nothing under it
    return q;
}

class Screen final : public OverlayProvider {
public:
    std::vector<Quad2D> quads;
    void DrawOverlay(Overlay2D& overlay) override {
        for (const Quad2D& q : quads) overlay.DrawQuad(q);
    }
};

// Stands in for the GPU: keeps for each texture kept on the GPU alone what it was handed, as
// the GL's copy would be, and nothing else.
class GpuStandIn final : public RenderBackend {
public:
    bool Presents() const override { return false; }
    void Draw(const RenderFrame& frame) override {
        for (const OverlayBatch& b : frame.overlayBatches)
            if (b.texture && b.texture->KeptOnGpu()) Take(*b.texture);
    }
    const Image& CopyOf(const Texture& t) const { return copies_.at(t.Id()).image; }

private:
    struct Copy {
        std::uint64_t version = 0;
        Image image;
    };
    void Take(const Texture& t) {
        Copy& copy = copies_[t.Id()];
        if (copy.image.Empty() || t.ReplacedSince(copy.version)) copy.image = Image(t.Width(), t.Height());
        for (const Texture::Part& part : t.TakeParts())
            for (int y = 0; y < part.region.height; ++y)
                for (int x = 0; x < part.region.width; ++x)
                    copy.image.Set(part.region.x + x, part.region.y + y, part.pixels.At(x, y));
        copy.version = t.Version();
    }
    std::unordered_map<std::uint64_t, Copy> copies_;
};

struct Overlay {
    Simulation sim;
    Renderer& renderer = sim.GetEngine().AddSystem<Renderer>(sim.GetEngine(), std::make_unique<GpuStandIn>());
    Screen screen;
    Overlay() { renderer.AddOverlayProvider(&screen); }
    ~Overlay() { renderer.RemoveOverlayProvider(&screen); }
    const RenderFrame& Frame() {
        sim.Step();
        return renderer.LastFrame();
    }
    // The first of the six vertices that draw picture `i` whole (found by its corners, and a
    // picture's uvs span something, unlike a plain part there).
    std::size_t FirstVertexOf(std::size_t i) {
        const RenderFrame& f = renderer.LastFrame();
        const Quad2D& q = screen.quads[i];
        for (std::size_t v = 0; v + 5 < f.overlayVertices.size(); v += 6)
            if (f.overlayVertices[v].position[0] == q.min.x && f.overlayVertices[v].position[1] == q.min.y &&
                f.overlayVertices[v + 2].position[0] == q.max.x && f.overlayVertices[v + 2].position[1] == q.max.y &&
                f.overlayVertices[v].uv[0] != f.overlayVertices[v + 2].uv[0])
                return v;
        ADD_FAILURE() << "quad " << i << " not drawn whole";
        return 0;
    }
    // The batch that draws quad `i`.
    const OverlayBatch& BatchOf(std::size_t i) {
        const std::size_t v = FirstVertexOf(i);
        for (const OverlayBatch& b : renderer.LastFrame().overlayBatches)
            if (v >= b.firstVertex && v < b.firstVertex + b.vertexCount) return b;
        ADD_FAILURE() << "quad " << i << " in no batch";
        return renderer.LastFrame().overlayBatches.front();
    }
};

// What quad `i` shows, read back through its uvs from the texture its batch draws with.
Image Shown(Overlay& o, std::size_t i, int w, int h) {
    const RenderFrame& f = o.renderer.LastFrame();
    const Texture& tex = *o.BatchOf(i).texture;
    const std::size_t first = o.FirstVertexOf(i);
    const OverlayVertex& lo = f.overlayVertices[first];      // bottom-left corner
    const OverlayVertex& hi = f.overlayVertices[first + 2];  // top-right
    Image out(w, h);
    const Image& src = tex.KeptOnGpu() ? static_cast<const GpuStandIn&>(o.renderer.Backend()).CopyOf(tex) : tex.Pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = lo.uv[0] + (x + 0.5f) / w * (hi.uv[0] - lo.uv[0]);
            float v = lo.uv[1] + (1 - (y + 0.5f) / h) * (hi.uv[1] - lo.uv[1]);
            int sx = static_cast<int>(u * src.width), sy = static_cast<int>((1 - v) * src.height);
            out.Set(x, y, src.At(sx, sy));
        }
    return out;
}

void ExpectShows(Overlay& o, std::size_t i, const Texture& picture) {
    SCOPED_TRACE(testing::Message() << "quad " << i);
    Image shown = Shown(o, i, picture.Width(), picture.Height());
    EXPECT_EQ(shown.rgba, picture.Pixels().rgba);
}

// What the backend uploads after changes: the rectangles changed since the version it holds,
// clipped to the picture, or the whole picture when they are not all known.
TEST(TextureRegions, TellTheRectanglesChangedSinceAVersion) {
    Texture t(Image(64, 64));
    std::vector<Texture::Region> regions;
    const std::uint64_t start = t.Version();
    t.SetRegion(60, -2, Image(10, 10, Color::White()));  // over the right and top edges
    ASSERT_TRUE(t.RegionsSince(start, regions));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ((std::vector<int>{regions[0].x, regions[0].y, regions[0].width, regions[0].height}),
              (std::vector<int>{60, 0, 4, 8}));
    EXPECT_EQ(t.Pixels().At(63, 7), Color::White());
    EXPECT_EQ(t.Pixels().At(59, 7), Color::Clear()) << "nothing outside the rectangle";
    ASSERT_TRUE(t.RegionsSince(t.Version(), regions));
    EXPECT_TRUE(regions.empty()) << "up to date";

    const std::uint64_t beforeMany = t.Version();
    for (int i = 0; i < 300; ++i) t.SetRegion(i % 60, 0, Image(2, 2, Color::White()));
    EXPECT_FALSE(t.RegionsSince(beforeMany, regions)) << "too many to keep: the whole picture";
    ASSERT_TRUE(t.RegionsSince(t.Version() - 10, regions));
    EXPECT_EQ(regions.size(), 10u);

    const std::uint64_t beforeWhole = t.Version();
    t.SetPixels(Image(8, 8));
    EXPECT_FALSE(t.RegionsSince(beforeWhole, regions)) << "replaced whole";
}

// A texture kept on the GPU alone (the atlas) hands each rectangle to the backend once, clipped
// to its size, in the order given, and holds none of them once handed over.
TEST(TextureKeptOnGpu, HandsEachRectangleOverOnceAndKeepsNoPixels) {
    Texture t(Texture::OnGpu{64, 64}, "kept");
    EXPECT_EQ(t.Width(), 64);
    EXPECT_TRUE(t.Pixels().Empty());
    const std::uint64_t start = t.Version();
    Image corner(3, 2);
    corner.Set(2, 1, Color::White());
    t.SetRegion(60, -2, Image(10, 10, Color{1, 0, 0, 1}));  // over the right and top edges
    t.SetRegion(0, 0, corner);
    t.SetRegion(70, 10, corner);  // wholly outside: nothing
    std::vector<Texture::Part> parts = t.TakeParts();
    ASSERT_EQ(parts.size(), 2u);
    const Texture::Region& r = parts[0].region;
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{60, 0, 4, 8}));
    EXPECT_EQ(parts[0].pixels.rgba, Image(4, 8, Color{1, 0, 0, 1}).rgba);
    EXPECT_EQ(parts[1].pixels.rgba, corner.rgba);
    EXPECT_EQ(parts[1].region.version, t.Version());
    EXPECT_TRUE(t.TakeParts().empty()) << "handed over once";
    EXPECT_FALSE(t.ReplacedSince(start));
    EXPECT_FALSE(t.HoldsPixels());

    t.SetRegion(0, 0, corner);
    const std::uint64_t beforeClear = t.Version();
    t.ClearOnGpu(128, 128);
    EXPECT_TRUE(t.ReplacedSince(beforeClear));
    EXPECT_TRUE(t.TakeParts().empty()) << "what waited went with the old contents";
    EXPECT_EQ(t.Width(), 128);
    t.SetRegion(100, 100, Image(40, 40));
    parts = t.TakeParts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].pixels.width, 28) << "clipped to the new size";
}

TEST(OverlayBatching, AScreenOfPanelsLabelsAndIconsDrawsInOneCallInItsOrder) {
    Overlay o;
    std::vector<TextureRef> labels;
    TextureRef iconA = Picture(64, 64, 200), iconB = Picture(48, 48, 201);
    // Forty elements as a screen lays them out, overlapping: panel, icon, label, rounded button.
    for (int i = 0; i < 10; ++i) {
        float y = 900 - i * 80.0f;
        o.screen.quads.push_back(QuadOf(nullptr, 10, y - 10, 500, 70));
        o.screen.quads.push_back(QuadOf((i % 2 ? iconB : iconA).get(), 20, y, 48, 48));
        labels.push_back(Picture(120 + i * 7, 30, i));
        o.screen.quads.push_back(QuadOf(labels.back().get(), 80, y, 120.0f + i * 7, 30));
        Quad2D button = QuadOf(nullptr, 400, y, 100, 50);
        button.cornerRadius = 12;
        o.screen.quads.push_back(button);
    }
    o.Frame();
    EXPECT_EQ(static_cast<int>(o.renderer.LastFrame().overlayBatches.size()), 1);
    for (std::size_t i = 0; i < 40; ++i) {
        if (i % 4 == 2) ExpectShows(o, i, *labels[i / 4]);
        if (i % 4 == 1) ExpectShows(o, i, i % 8 == 5 ? *iconB : *iconA);
    }

    // A scroll view in the middle of it: its clip does not split the run.
    for (std::size_t i = 16; i < 24; ++i) {
        o.screen.quads[i].clipMin = {0, 0};
        o.screen.quads[i].clipMax = {540, 960};
    }
    o.Frame();
    EXPECT_EQ(static_cast<int>(o.renderer.LastFrame().overlayBatches.size()), 1);
}

TEST(OverlayBatching, PicturesTheAtlasCannotServeKeepTheirOwnTextureInPlace) {
    struct Case {
        const char* what;
        float drawnSize;  // of a 64 x 64 picture
        Vector2 uvMax;
        bool smooth, atlas;
    };
    const Case cases[] = {
        {"at its size", 64, {1, 1}, true, true},
        {"at half its size", 32, {1, 1}, true, true},
        {"much smaller, first seen: its own texture with its smaller levels", 20, {1, 1}, true, false},
        {"tiled past its edge", 64, {3, 1}, true, false},
        {"crisp pixels, pixel for pixel", 64, {1, 1}, false, true},
        {"crisp pixels, scaled", 48, {1, 1}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Overlay o;
        TextureRef picture = Picture(64, 64, 3);
        picture->smooth = c.smooth;
        Quad2D q = QuadOf(picture.get(), 100, 100, c.drawnSize, c.drawnSize);
        q.uvMax = c.uvMax;
        o.screen.quads = {QuadOf(nullptr, 0, 0, 300, 300), q, QuadOf(nullptr, 50, 50, 300, 300)};
        o.Frame();
        // Under the second panel: drawn between the two.
        EXPECT_EQ(static_cast<int>(o.renderer.LastFrame().overlayBatches.size()), c.atlas ? 1 : 3);
        EXPECT_EQ(o.BatchOf(1).texture == picture.get(), !c.atlas);
        if (c.uvMax.x <= 1) ExpectShows(o, 1, *picture);
    }
}

// An icon drawn at a quarter of its size keeps its own texture while it moves or changes; once it
// has been drawn the same, at the same place within a pixel, for a few frames running, the
// backend is asked once to draw it into a room of the atlas, and from then on it is shown from
// there in the run of its neighbours, each pixel's centre on its texel's centre. A place it was
// drawn at before is shown again from the copy kept for it; another place alike within a pixel
// is shown from the same copy.
TEST(OverlayBatching, AnIconDrawnMuchSmallerIsDrawnIntoTheAtlasOnceItStandsStill) {
    Overlay o;
    TextureRef icon = Picture(128, 128, 9);
    const Vector2 first{100.5f, 100.25f}, moved{100.75f, 100.25f}, elsewhere{300.5f, 160.25f}, third{200, 40.5f};
    constexpr int kWait = static_cast<int>(OverlayAtlas::kStillFrames) - 1;
    struct Step {
        const char* what;
        std::vector<Vector2> at;
        int frames;  // the checks are of the last
        std::size_t drawnIntoTheAtlas, batches;
    };
    const Step steps[] = {
        {"first seen, and until it has stood still long enough: its own texture", {first}, kWait, 0, 2},
        {"standing still: drawn into the atlas", {first}, 1, 1, 1},
        {"still: shown from its copy", {first}, 1, 0, 1},
        {"moved within a pixel: its own texture again", {moved}, kWait, 0, 2},
        {"still at its new place", {moved}, 1, 1, 1},
        {"back where it was: the copy kept for that place", {first}, 1, 0, 1},
        {"elsewhere too, at the same place within a pixel: the same copy", {first, elsewhere}, 1, 0, 1},
        {"and a third place, within a pixel as no other", {first, elsewhere, third}, kWait, 0, 2},
        {"the three standing still", {first, elsewhere, third}, 1, 1, 1},
    };
    const Texture& atlas = o.renderer.GetOverlayAtlas().GetTexture();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        o.screen.quads = {QuadOf(nullptr, 0, 0, 540, 300)};
        for (Vector2 a : step.at) o.screen.quads.push_back(QuadOf(icon.get(), a.x, a.y, 29, 29));
        for (int i = 1; i < step.frames; ++i) EXPECT_TRUE(o.Frame().overlayAtlasDraws.empty());
        const RenderFrame& f = o.Frame();
        ASSERT_EQ(f.overlayAtlasDraws.size(), step.drawnIntoTheAtlas);
        EXPECT_EQ(f.overlayBatches.size(), step.batches);
        for (const OverlayAtlasDraw& d : f.overlayAtlasDraws) {
            EXPECT_EQ(d.atlas, &atlas);
            EXPECT_EQ(d.picture, icon.get());
            EXPECT_EQ((std::vector<float>{d.uvMin[0], d.uvMin[1], d.uvMax[0], d.uvMax[1]}),
                      (std::vector<float>{0, 0, 1, 1}));
            EXPECT_EQ(d.targetWidth, 540);
            EXPECT_EQ(d.targetHeight, 960);
            // The pixels the quad touches, and one more all round, land inside the room.
            const int x0 = static_cast<int>(std::floor(d.min[0])) - 1, x1 = static_cast<int>(std::ceil(d.max[0])) + 1;
            const int y0 = static_cast<int>(std::floor(d.min[1])) - 1, y1 = static_cast<int>(std::ceil(d.max[1])) + 1;
            EXPECT_GE(x0 + d.shiftX, d.roomX);
            EXPECT_LE(x1 + d.shiftX, d.roomX + d.roomWidth);
            EXPECT_GE(y0 + d.shiftY, d.roomY);
            EXPECT_LE(y1 + d.shiftY, d.roomY + d.roomHeight);
            EXPECT_GE(d.roomX, 0);
            EXPECT_LE(d.roomY + d.roomHeight, atlas.Height());
        }
        if (step.batches != 1) continue;
        // Each icon's pixel centres fall on texel centres of its room: x + 0.5 on texel x + shift.
        for (std::size_t i = 1; i < o.screen.quads.size(); ++i) {
            const OverlayVertex& lo = f.overlayVertices[o.FirstVertexOf(i)];
            const OverlayVertex& hi = f.overlayVertices[o.FirstVertexOf(i) + 2];
            const float size = static_cast<float>(atlas.Width());
            const float perPixel = (hi.uv[0] - lo.uv[0]) * size / (hi.position[0] - lo.position[0]);
            EXPECT_FLOAT_EQ(perPixel, 1) << "a texel a pixel";
            const float texel = (lo.uv[0] + (std::floor(lo.position[0]) + 0.5f - lo.position[0]) / size) * size - 0.5f;
            EXPECT_FLOAT_EQ(texel, std::round(texel)) << "a pixel's centre on a texel's";
            // The icon just drawn into the atlas is shown from the very texels it was drawn on.
            for (const OverlayAtlasDraw& d : f.overlayAtlasDraws)
                if (d.min[0] == lo.position[0] && d.min[1] == lo.position[1]) {
                    EXPECT_FLOAT_EQ(texel, std::floor(lo.position[0]) + static_cast<float>(d.shiftX));
                }
        }
    }
}

// An icon whose button grows in steps shown for two or three frames each (an animation stepped at
// half or a third of the frame rate) is never copied on the way, only where it comes to rest.
TEST(OverlayBatching, AnIconGrowingInStepsIsCopiedOnlyWhereItComesToRest) {
    for (int shown : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "each step shown for " << shown << " frames");
        Overlay o;
        TextureRef icon = Picture(128, 128, 13);
        std::size_t copies = 0;
        for (int step = 0; step < 12; ++step)
            for (int frame = 0; frame < shown; ++frame) {
                const float side = 20 + step * 0.75f;
                o.screen.quads = {QuadOf(icon.get(), 100.3f, 100.3f, side, side)};
                copies += o.Frame().overlayAtlasDraws.size();
            }
        EXPECT_EQ(copies, 0u);
        for (std::uint64_t frame = 0; frame < OverlayAtlas::kStillFrames; ++frame)
            copies += o.Frame().overlayAtlasDraws.size();
        EXPECT_EQ(copies, 1u) << "at rest";
    }
}

// A copy not drawn for a while gives its room back, and a copy of about its size takes it.
TEST(OverlayBatching, ACopyNoLongerDrawnGivesItsRoomToAnother) {
    Overlay o;
    TextureRef a = Picture(128, 128, 11), b = Picture(128, 128, 12);
    auto show = [&](const TextureRef& t, float x) {
        o.screen.quads = {QuadOf(t.get(), x, 100, 30, 30)};
        std::vector<OverlayAtlasDraw> drawn;
        for (std::uint64_t frame = 0; frame < OverlayAtlas::kStillFrames; ++frame) {
            const auto& draws = o.Frame().overlayAtlasDraws;
            drawn.insert(drawn.end(), draws.begin(), draws.end());
        }
        return drawn;
    };
    const std::vector<OverlayAtlasDraw> drawn = show(a, 10.5f);
    ASSERT_EQ(drawn.size(), 1u);
    o.screen.quads.clear();
    for (std::uint64_t i = 0; i < 3 * OverlayAtlas::kCopyFrames; ++i) o.Frame();
    const std::vector<OverlayAtlasDraw> taken = show(b, 10.25f);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ((std::vector<int>{taken[0].roomX, taken[0].roomY}), (std::vector<int>{drawn[0].roomX, drawn[0].roomY}));
    EXPECT_EQ(taken[0].picture, b.get());
}

TEST(OverlayBatching, AChangedPictureIsShownAndAFullAtlasGrows) {
    Overlay o;
    TextureRef score = Picture(40, 30, 1);
    o.screen.quads = {QuadOf(score.get(), 10, 10, 40, 30)};
    o.Frame();
    ExpectShows(o, 0, *score);

    score->SetPixels(Picture(38, 30, 2)->Pixels());  // "12" becomes "13": the same place
    o.Frame();
    ExpectShows(o, 0, *score);
    score->SetPixels(Picture(90, 30, 3)->Pixels());  // "100": more room
    o.Frame();
    ExpectShows(o, 0, *score);

    // More than a 512 x 512 atlas holds: the overflow keeps its own textures for a frame, and
    // the atlas grows until one call draws them all; every frame shows every picture.
    std::vector<TextureRef> big;
    o.screen.quads.clear();
    for (int i = 0; i < 60; ++i) {
        big.push_back(Picture(200, 100, 10 + i));
        o.screen.quads.push_back(QuadOf(big.back().get(), 5.0f * i, 5.0f * i, 200, 100));
    }
    int calls = 0;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        o.Frame();
        calls = o.renderer.DrawCallCount();
        for (std::size_t i = 0; i < big.size(); ++i) ExpectShows(o, i, *big[i]);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(o.renderer.GetOverlayAtlas().Size(), 2048);
}

// Pictures painted ahead wait packed, and labels can be painted again from their words: once the
// atlas has copied them they hold no pixels of their own, and when it starts again (it grew) each
// is unpacked or painted again for its new place, the same pixels. What is painted ahead is
// never painted twice.
TEST(OverlayBatching, PicturesAreLetGoOnceInTheAtlasAndComeBackWhenItStartsAgain) {
    for (bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "painted ahead" : "painted again from their words");
        Overlay o;
        std::atomic<int> paints = 0;
        std::vector<TextureRef> pictures;
        for (int i = 0; i < 60; ++i) {
            auto paint = [&paints, i] {
                ++paints;
                return Picture(200, 100, 10 + i)->Pixels();
            };
            TextureRef t;
            if (ahead) {
                t = std::make_shared<Texture>(paint, "ahead");
                t->PaintInBackground();
            } else {
                t = std::make_shared<Texture>(Image(), "label");
                t->SetPixels(Picture(200, 100, 10 + i)->Pixels(), paint);
            }
            t->repeat = false;
            t->Width();  // as a UI image asks its size before it is drawn
            pictures.push_back(t);
            o.screen.quads.push_back(QuadOf(t.get(), 5.0f * i, 5.0f * i, 200, 100));
        }
        for (int frame = 0; frame < 4; ++frame) o.Frame();
        ASSERT_EQ(o.renderer.GetOverlayAtlas().Size(), 2048) << "the atlas started again as it grew";
        for (const TextureRef& t : pictures) EXPECT_FALSE(t->HoldsPixels());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "quad " << i);
            EXPECT_EQ(Shown(o, i, 200, 100).rgba, Picture(200, 100, 10 + static_cast<int>(i))->Pixels().rgba);
        }
        if (ahead) EXPECT_EQ(paints.load(), 60);
        else EXPECT_GT(paints.load(), 0) << "the atlas's first pictures came back for its new place";
    }
}

}  // namespace

namespace {

// The drawn area of the batches with `texture`, pixels.
float AreaDrawnWith(const RenderFrame& f, const Texture* texture) {
    float area = 0;
    for (const OverlayBatch& b : f.overlayBatches) {
        if (b.texture != texture) continue;
        for (std::uint32_t v = b.firstVertex; v < b.firstVertex + b.vertexCount; v += 6) {
            const OverlayVertex &lo = f.overlayVertices[v], &hi = f.overlayVertices[v + 2];
            area += (hi.position[0] - lo.position[0]) * (hi.position[1] - lo.position[1]);
        }
    }
    return area;
}

// A picture the atlas leaves in its own texture (too large to take in), so its batch can be told apart.
TextureRef OwnPicture(int seed) { return Picture(OverlayAtlas::kMaxPicture + 8, 40, seed); }

}  // namespace

TEST(OverlayBatching, AClippedQuadIsCutToItsClipInTheSameRun) {
    Overlay o;
    TextureRef label = Picture(100, 100, 4);
    Quad2D inside = QuadOf(label.get(), 0, 0, 100, 100);
    inside.clipMin = {50, 0};
    inside.clipMax = {200, 200};
    inside.cornerRadius = 20;
    Quad2D outside = QuadOf(label.get(), 300, 0, 100, 100);
    outside.clipMin = {0, 0};
    outside.clipMax = {200, 200};
    o.screen.quads = {QuadOf(nullptr, 0, 0, 540, 960), inside, outside};
    const RenderFrame& f = o.Frame();
    EXPECT_EQ(static_cast<int>(o.renderer.LastFrame().overlayBatches.size()), 1);
    ASSERT_EQ(f.overlayVertices.size(), 12u) << "the panel and the part inside; nothing of the quad outside";
    const OverlayVertex &lo = f.overlayVertices[6], &hi = f.overlayVertices[8];
    EXPECT_EQ(lo.position[0], 50);
    EXPECT_EQ(hi.position[0], 100);
    // The cut edge shows the picture's middle column, and the corners stay those of the whole quad.
    Quad2D whole = QuadOf(label.get(), 0, 0, 100, 100);
    Overlay unclipped;
    unclipped.screen.quads = {whole};
    const OverlayVertex& full = unclipped.Frame().overlayVertices[0];
    const float middleU = full.uv[0] + (unclipped.renderer.LastFrame().overlayVertices[2].uv[0] - full.uv[0]) * 0.5f;
    EXPECT_NEAR(lo.uv[0], middleU, 1e-6f);
    EXPECT_EQ(lo.centre[0], 50);
    EXPECT_EQ(lo.halfSize[0], 50);
}

TEST(OverlayBatching, WhatAnOpaquePlainQuadCoversIsNotDrawnUnderIt) {
    struct Case {
        const char* what;
        float alpha;
        bool textured;
        float pictureDrawn;  // of the picture's 40 x 40 pixels
    };
    const Case cases[] = {
        {"opaque: the half it covers is left out", 1, false, 800},
        {"see-through: drawn whole", 0.9f, false, 1600},
        {"a picture over it hides nothing (it may have holes)", 1, true, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Overlay o;
        TextureRef under = OwnPicture(5), over = Picture(64, 64, 6);
        Quad2D cover = QuadOf(c.textured ? over.get() : nullptr, 20, 0, 64, 64);
        cover.color.a = c.alpha;
        o.screen.quads = {QuadOf(under.get(), 0, 0, 40, 40), cover};
        EXPECT_EQ(AreaDrawnWith(o.Frame(), under.get()), c.pictureDrawn);
    }
}

TEST(OverlayBatching, PlainQuadsLaidOverEachOtherAreOneLayerOfTheirBlend) {
    Overlay o;
    Quad2D shade = QuadOf(nullptr, 0, 0, 540, 960);
    shade.color = {0, 0, 0.2f, 0.4f};
    Quad2D card = QuadOf(nullptr, 100, 100, 200, 200);
    card.color = {1, 1, 1, 0.5f};
    o.screen.quads = {shade, card};
    const RenderFrame& f = o.Frame();
    EXPECT_EQ(AreaDrawnWith(f, f.overlayBatches.front().texture), 540.0f * 960) << "every pixel shaded once";
    // Over a background b: the card over the shade, card.rgb * 0.5 + (shade.rgb * 0.4 + b * 0.6) * 0.5.
    bool found = false;
    for (std::size_t v = 0; v < f.overlayVertices.size(); v += 6)
        if (f.overlayVertices[v].position[0] == 100 && f.overlayVertices[v].position[1] == 100) {
            found = true;
            const float* c = f.overlayVertices[v].color;
            EXPECT_NEAR(c[3], 0.7f, 1e-6f);
            EXPECT_NEAR(c[0] * c[3], 0.5f, 1e-6f);
            EXPECT_NEAR(c[2] * c[3], 0.5f + 0.2f * 0.4f * 0.5f, 1e-6f);
        }
    EXPECT_TRUE(found) << "the card's place drawn as one layer";
}

TEST(OverlayBatching, PicturesWithTheirOwnTexturesGoTogetherUnlessSomethingBetweenOverlaps) {
    Overlay o;
    TextureRef icon = OwnPicture(7);
    std::vector<TextureRef> labels;
    // A row of buttons, each an icon then its label: nothing overlaps across buttons.
    for (int i = 0; i < 5; ++i) {
        labels.push_back(Picture(60, 20, 20 + i));
        o.screen.quads.push_back(QuadOf(icon.get(), 100.0f * i, 0, 40, 40));
        o.screen.quads.push_back(QuadOf(labels.back().get(), 100.0f * i, 50, 60, 20));
    }
    o.Frame();
    EXPECT_EQ(static_cast<int>(o.renderer.LastFrame().overlayBatches.size()), 2);
    // A label over one icon, under another at the same place: three runs, in that order.
    o.screen.quads = {QuadOf(icon.get(), 0, 0, 40, 40), QuadOf(labels[0].get(), 0, 0, 60, 20),
                      QuadOf(icon.get(), 10, 0, 40, 40)};
    const RenderFrame& f = o.Frame();
    ASSERT_EQ(f.overlayBatches.size(), 3u);
    EXPECT_EQ(f.overlayBatches[0].texture, icon.get());
    EXPECT_EQ(f.overlayBatches[1].texture, &o.renderer.GetOverlayAtlas().GetTexture());
    EXPECT_EQ(f.overlayBatches[2].texture, icon.get());
}

namespace {

// The pictures of a screen, by size: what the game's screens show at their size (cards, labels,
// icons), and an icon drawn much smaller, which the atlas copies once it stands still.
struct Pictures {
    int count, width, height;
};
struct ScreenOfPictures {
    const char* name;
    std::vector<Pictures> pictures;
};
// Each screen with home (faded out under it) fits a 1024 atlas; all four together do not.
const ScreenOfPictures kVisit[] = {
    {"home", {{4, 200, 40}, {2, 96, 96}}},
    {"shop", {{10, 192, 192}, {16, 128, 128}}},
    {"costumes", {{12, 160, 160}, {3, 200, 40}}},
    {"game over", {{8, 200, 100}}},
};

struct ShownScreen {
    std::vector<TextureRef> pictures;
    TextureRef icon;
};

// Labels are let go once copied and painted again from their words when needed again.
ShownScreen MakeScreen(const ScreenOfPictures& s, int seed, std::atomic<int>& paints) {
    ShownScreen out;
    for (const Pictures& p : s.pictures)
        for (int i = 0; i < p.count; ++i, ++seed) {
            auto t = std::make_shared<Texture>(Image(), "label");
            auto paint = [&paints, p, seed] {
                ++paints;
                return Picture(p.width, p.height, seed)->Pixels();
            };
            t->SetPixels(paint(), paint);
            t->repeat = false;
            out.pictures.push_back(t);
        }
    out.icon = Picture(128, 128, seed);
    return out;
}

// The quads of a screen, laid out in rows; the icon at a quarter of its size, last, at a place of
// the screen's own (`at`: its index).
void AddQuads(std::vector<Quad2D>& quads, const ShownScreen& s, std::size_t at) {
    float x = 0, y = 0, row = 0;
    for (const TextureRef& t : s.pictures) {
        const float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
        if (x + w > 540) x = 0, y += row, row = 0;
        quads.push_back(QuadOf(t.get(), x, y, w, h));
        x += w;
        row = std::max(row, h);
    }
    quads.push_back(QuadOf(s.icon.get(), 300.5f + 50.0f * static_cast<float>(at), 900.25f, 32, 32));
}

// The atlas's texels each quad drawn from it shows (a picture whole, or its copy's pixels).
struct TexelRect {
    const Texture* picture;
    float x0, y0, x1, y1;
};
std::vector<TexelRect> AtlasTexels(Overlay& o) {
    const RenderFrame& f = o.renderer.LastFrame();
    const Texture* atlas = &o.renderer.GetOverlayAtlas().GetTexture();
    const float size = static_cast<float>(atlas->Width());
    std::vector<TexelRect> out;
    for (std::size_t i = 0; i < o.screen.quads.size(); ++i) {
        if (o.BatchOf(i).texture != atlas) continue;
        const std::size_t v = o.FirstVertexOf(i);
        const OverlayVertex &lo = f.overlayVertices[v], &hi = f.overlayVertices[v + 2];
        out.push_back({o.screen.quads[i].texture, lo.uv[0] * size, lo.uv[1] * size, hi.uv[0] * size, hi.uv[1] * size});
    }
    return out;
}

}  // namespace

// A player goes from home to each screen and back, again and again: the pictures of a screen no
// longer shown give their rooms to the next screen's, which are packed into what is free, so the
// atlas stays at 1024 pixels a side and never starts again. Every frame every picture is drawn
// from the atlas, none on another's texels, each showing its own pixels, also those that gave
// their room back and came back. Only all the screens at once are more than it holds: then it grows.
TEST(OverlayBatching, ScreensShownInTurnShareTheAtlasWithoutItGrowing) {
    Overlay o;
    std::atomic<int> paints = 0;
    std::vector<ShownScreen> screens;
    for (std::size_t i = 0; i < std::size(kVisit); ++i)
        screens.push_back(MakeScreen(kVisit[i], 100 * static_cast<int>(i + 1), paints));
    const OverlayAtlas& atlas = o.renderer.GetOverlayAtlas();
    constexpr int kFade = 3, kShown = 20;
    // Home, then each other screen in turn with home faded out under it for its first frames.
    std::vector<std::size_t> order;
    for (int round = 0; round < 4; ++round)
        for (std::size_t s = 1; s < screens.size(); ++s) order.insert(order.end(), {0, s});
    std::size_t previous = 0;
    std::uint64_t settled = 0;
    int paintsAfterFirstRound = 0;
    for (std::size_t step = 0; step < order.size(); ++step) {
        const std::size_t s = order[step];
        SCOPED_TRACE(testing::Message() << "step " << step << ": " << kVisit[s].name);
        if (step == 2 * (screens.size() - 1)) {
            settled = atlas.GetTexture().Version();
            paintsAfterFirstRound = paints.load();
        }
        for (int frame = 0; frame < kShown; ++frame) {
            o.screen.quads.clear();
            if (frame < kFade && step > 0) AddQuads(o.screen.quads, screens[previous], previous);
            AddQuads(o.screen.quads, screens[s], s);
            o.Frame();
            ASSERT_LE(atlas.Size(), 1024) << "frame " << frame;
            if (step == 1 && frame == 0) continue;  // the shop is more than the first atlas holds: it grows to 1024
            const Texture* atlasTexture = &atlas.GetTexture();
            for (std::size_t i = 0; i < o.screen.quads.size(); ++i) {
                const Texture* t = o.screen.quads[i].texture;
                // An icon is copied once it has stood still for a few frames (counted again
                // when the atlas grew).
                const bool icon = t == screens[s].icon.get() || t == screens[previous].icon.get();
                const int still = static_cast<int>(OverlayAtlas::kStillFrames) + (step == 1);
                if (!icon || (t == screens[s].icon.get() && frame + 1 >= still)) {
                    EXPECT_EQ(o.BatchOf(i).texture, atlasTexture) << "frame " << frame << ", quad " << i;
                }
            }
            const std::vector<TexelRect> texels = AtlasTexels(o);
            for (std::size_t a = 0; a < texels.size(); ++a)
                for (std::size_t b = a + 1; b < texels.size(); ++b) {
                    const TexelRect &p = texels[a], &q = texels[b];
                    EXPECT_FALSE(p.picture != q.picture && p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1)
                        << "frame " << frame << ": two pictures on the same texels";
                }
        }
        for (std::size_t i = 0; i + 1 < o.screen.quads.size(); ++i) ExpectShows(o, i, *o.screen.quads[i].texture);
        previous = s;
    }
    EXPECT_FALSE(atlas.GetTexture().ReplacedSince(settled)) << "started again while the screens took turns";
    EXPECT_GT(paints.load(), paintsAfterFirstRound) << "labels that gave their room back came back painted again";

    o.screen.quads.clear();
    for (std::size_t s = 0; s < screens.size(); ++s) AddQuads(o.screen.quads, screens[s], s);
    for (int frame = 0; frame < 6; ++frame) o.Frame();
    EXPECT_EQ(atlas.Size(), 2048);
    EXPECT_EQ(o.renderer.DrawCallCount(), 1);
    for (std::size_t i = 0; i < o.screen.quads.size(); ++i)
        if (const Quad2D& q = o.screen.quads[i]; q.max.x - q.min.x == static_cast<float>(q.texture->Width()))
            ExpectShows(o, i, *q.texture);  // the icons' copies are a quarter of their size
}

// A screen of cards fills the atlas in rows; once only every other card of every other row is
// shown, the free space lies between them, too narrow for a large picture though they fill a
// quarter of the atlas. The atlas starts again at its size rather than growing, and the next
// frame draws them all from it.
TEST(OverlayBatching, PicturesLyingApartMakeTheAtlasStartAgainAtItsSize) {
    Overlay o;
    std::vector<TextureRef> cards;
    for (int i = 0; i < 49; ++i) {
        cards.push_back(Picture(128, 128, i));
        o.screen.quads.push_back(QuadOf(cards.back().get(), 8.0f * static_cast<float>(i), 15.0f * static_cast<float>(i), 128, 128));
    }
    const OverlayAtlas& atlas = o.renderer.GetOverlayAtlas();
    for (int frame = 0; frame < 3; ++frame) o.Frame();
    ASSERT_EQ(atlas.Size(), 1024);
    ASSERT_EQ(o.renderer.DrawCallCount(), 1);
    std::vector<Quad2D> apart;
    for (const TexelRect& r : AtlasTexels(o))
        if (static_cast<int>(r.x0) / 130 % 2 == 0 && static_cast<int>(r.y0) / 130 % 2 == 0)
            apart.push_back(QuadOf(r.picture, 20.0f * static_cast<float>(apart.size()), 0, 128, 128));
    ASSERT_GE(apart.size(), 12u);
    o.screen.quads = apart;
    for (std::uint64_t frame = 0; frame < OverlayAtlas::kCopyFrames; ++frame) o.Frame();  // it grew a while ago

    TextureRef large = Picture(480, 480, 99);
    o.screen.quads.push_back(QuadOf(large.get(), 20, 300, 480, 480));
    const std::uint64_t before = atlas.GetTexture().Version();
    o.Frame();
    ASSERT_NE(o.BatchOf(apart.size()).texture, &atlas.GetTexture()) << "no room between the cards";
    o.Frame();
    EXPECT_EQ(atlas.Size(), 1024);
    EXPECT_TRUE(atlas.GetTexture().ReplacedSince(before));
    EXPECT_EQ(o.renderer.DrawCallCount(), 1);
    for (std::size_t i = 0; i < o.screen.quads.size(); ++i) ExpectShows(o, i, *o.screen.quads[i].texture);
}
