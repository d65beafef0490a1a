#include <gtest/gtest.h>

#include "engine/core/Simulation.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"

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
