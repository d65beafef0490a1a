#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>
#include <thread>

#include "engine/core/Simulation.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

namespace {
using namespace engine;

struct TwoRenderers {
    Simulation sim;
    MaterialRef shared = MakeMaterial(ShaderKind::Lit, Color::White(), "shared");
    MeshRenderer* a;
    MeshRenderer* b;
    TwoRenderers() {
        auto mesh = meshes::Box();
        a = &sim.GetScene().CreateObject("a").AddComponent<MeshRenderer>(mesh, shared);
        b = &sim.GetScene().CreateObject("b").AddComponent<MeshRenderer>(mesh, shared);
    }
};

TEST(Materials, OwnCopyIsolatesAColourChange) {
    TwoRenderers t;
    const MaterialRef& own = t.a->Material();
    own->SetColor("_Color", Color{1, 0, 0, 1});
    EXPECT_EQ(t.a->Material().get(), own.get()) << "the copy is made once";
    EXPECT_NE(own.get(), t.shared.get());
    EXPECT_EQ(t.b->SharedMaterial()->GetColor("_Color"), Color::White());
    EXPECT_EQ(t.shared->GetColor("_Color"), Color::White());
}

TEST(Materials, SharedChangeReachesEveryUser) {
    TwoRenderers t;
    t.a->SharedMaterial()->SetColor("_TintColor", Color{0, 1, 0, 0.5f});
    EXPECT_EQ(t.b->SharedMaterial()->GetColor("_TintColor"), (Color{0, 1, 0, 0.5f}));
}

TEST(Materials, ColourPropertiesDefaultToWhiteAndMultiply) {
    Material m(ShaderKind::Additive);
    EXPECT_FALSE(m.HasColor("_TintColor"));
    EXPECT_EQ(m.GetColor("_TintColor"), Color::White());
    m.SetColor("_Color", Color{0.5f, 1, 1, 1});
    m.SetColor("_TintColor", Color{1, 0.5f, 1, 0.5f});
    EXPECT_EQ(m.EffectiveColor(), (Color{0.5f, 0.5f, 1, 0.5f}));
    EXPECT_TRUE(m.IsTransparent());
    EXPECT_FALSE(Material(ShaderKind::Lit).IsTransparent());
}

TEST(Materials, ClonedTemplateSharesItsMaterialUntilAskedForACopy) {
    Simulation sim;
    auto& tmpl = sim.GetScene().CreateTemplate("laser");
    auto mat = MakeMaterial(ShaderKind::Additive);
    tmpl.AddComponent<LineRenderer>().SetSharedMaterial(mat);
    auto& one = sim.GetScene().Instantiate(tmpl);
    auto& two = sim.GetScene().Instantiate(tmpl);
    auto* lineOne = one.GetComponent<LineRenderer>();
    auto* lineTwo = two.GetComponent<LineRenderer>();
    ASSERT_TRUE(lineOne && lineTwo);
    EXPECT_EQ(lineOne->SharedMaterial(), mat);
    Color faded = lineOne->Material()->GetColor("_TintColor");
    faded.a -= 0.75f;
    lineOne->Material()->SetColor("_TintColor", faded);
    EXPECT_FLOAT_EQ(lineTwo->SharedMaterial()->GetColor("_TintColor").a, 1.0f);
    EXPECT_FLOAT_EQ(lineOne->SharedMaterial()->GetColor("_TintColor").a, 0.25f);
}

}  // namespace

namespace {
Image Gradient(int size) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) img.Set(x, y, Color{x / float(size), y / float(size), 0.5f, 1});
    return img;
}
}  // namespace

TEST(Textures, LazyPaintingWaitsForTheFirstUseAndRunsOnce) {
    int paints = 0;
    Texture lazy([&] { ++paints; return Gradient(8); }, "lazy");
    EXPECT_FALSE(lazy.Painted());
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(lazy.Width(), 8);
    lazy.Pixels();
    EXPECT_TRUE(lazy.Painted());
    EXPECT_EQ(paints, 1);
}

TEST(Textures, PaintingInTheBackgroundGivesTheSamePixels) {
    std::atomic<int> paints = 0;
    Texture background([&] { ++paints; return Gradient(64); }, "background");
    background.PaintInBackground();
    background.PaintInBackground();  // a second call has nothing left to start
    EXPECT_FALSE(background.Painted()) << "not painted until its pixels are taken";
    EXPECT_EQ(background.Pixels().rgba, Gradient(64).rgba);
    EXPECT_TRUE(background.Painted());
    EXPECT_EQ(paints.load(), 1);
}

// Painted ahead, a picture waits packed; its pixels are unpacked when asked for and let go
// again once the backend or the atlas has them, as often as it takes, and never painted again.
TEST(Textures, APicturePaintedAheadWaitsPackedAndIsUnpackedOnlyWhenItsPixelsAreNeeded) {
    std::atomic<int> paints = 0;
    Texture t([&] { ++paints; return Gradient(64); }, "ahead");
    t.PaintInBackground();
    EXPECT_EQ(t.Width(), 64);
    EXPECT_EQ(t.Height(), 64);
    EXPECT_FALSE(t.HoldsPixels()) << "its size alone unpacks nothing";
    for (int use = 0; use < 3; ++use) {
        SCOPED_TRACE(testing::Message() << "use " << use);
        EXPECT_EQ(t.Pixels().rgba, Gradient(64).rgba);
        EXPECT_TRUE(t.HoldsPixels());
        t.LetGoOfPixels();
        EXPECT_FALSE(t.HoldsPixels());
        EXPECT_FALSE(t.Empty());
    }
    EXPECT_EQ(paints.load(), 1);
}

// A screen coming up unpacks its pictures ahead on a painter, only those not yet uploaded or
// copied anywhere: one already there would be held unpacked for nothing.
TEST(Textures, OnlyAPictureNotYetPlacedIsUnpackedAhead) {
    for (bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed before" : "not placed yet");
        Texture t([] { return Gradient(32); }, "ahead");
        t.PaintInBackground();
        t.Width();
        if (placed) {
            t.Pixels();
            t.LetGoOfPixels();
        }
        t.UnpackAhead();
        EXPECT_TRUE(t.Painted());
        EXPECT_EQ(t.Width(), 32);  // takes what was unpacked ahead, if anything
        EXPECT_EQ(t.HoldsPixels(), !placed);
        EXPECT_EQ(t.Pixels().rgba, Gradient(32).rgba);
    }
}

// Pixels that are a texture's only copy stay whoever lets go: made whole, painted where they
// were needed, or changed after they were packed.
TEST(Textures, PixelsThatAreTheOnlyCopyAreNeverLetGo) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Texture>()> make;
        Image expected;
    };
    Image changed = Gradient(16);
    changed.Set(1, 2, Color::White());
    Image patch(1, 1, Color::White());
    const std::vector<Case> cases = {
        {"made from an image", [] { return std::make_unique<Texture>(Gradient(16)); }, Gradient(16)},
        {"painted at its first use", [] { return std::make_unique<Texture>([] { return Gradient(16); }, "lazy"); },
         Gradient(16)},
        {"changed in part after packing",
         [&] {
             auto t = std::make_unique<Texture>([] { return Gradient(16); }, "ahead");
             t->PaintInBackground();
             t->SetRegion(1, 2, patch);
             return t;
         },
         changed},
        {"changed in part after it could be painted again",
         [&] {
             auto t = std::make_unique<Texture>(Image());
             t->SetPixels(Gradient(16), [] { return Gradient(16); });
             t->SetRegion(1, 2, patch);
             return t;
         },
         changed},
        {"replaced by pixels nothing paints again",
         [] {
             auto t = std::make_unique<Texture>(Image());
             t->SetPixels(Gradient(16), [] { return Gradient(16); });
             t->SetPixels(Gradient(8));
             return t;
         },
         Gradient(8)},
        {"replaced after packing",
         [] {
             auto t = std::make_unique<Texture>([] { return Gradient(16); }, "ahead");
             t->PaintInBackground();
             t->Width();
             t->SetPixels(Gradient(8));
             return t;
         },
         Gradient(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = c.make();
        t->Pixels();
        t->LetGoOfPixels();
        EXPECT_TRUE(t->HoldsPixels());
        EXPECT_EQ(t->Pixels().rgba, c.expected.rgba);
    }
}

// A label's pixels, once uploaded, are let go and painted again from its words when needed:
// the same pixels, at the same size, and nothing painted for the size alone.
TEST(Textures, PixelsThatCanBePaintedAgainAreLetGoAndComeBackTheSame) {
    int paints = 0;
    Texture t{Image()};
    t.SetPixels(Gradient(16), [&] {
        ++paints;
        return Gradient(16);
    });
    const std::uint64_t version = t.Version();
    t.LetGoOfPixels();
    EXPECT_FALSE(t.HoldsPixels());
    EXPECT_EQ(t.Width(), 16);
    EXPECT_EQ(t.Height(), 16);
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(t.Pixels().rgba, Gradient(16).rgba);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(t.Version(), version) << "painted again is not changed: nothing to upload";
}

TEST(Textures, NewPixelsWinOverAPaintStillRunning) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    Texture t([gate] { gate.wait(); return Gradient(16); }, "slow");
    t.PaintInBackground();
    std::thread opener([&] { release.set_value(); });
    t.SetPixels(Gradient(4));
    opener.join();
    EXPECT_EQ(t.Width(), 4);
    EXPECT_EQ(t.Version(), 2u);
}
