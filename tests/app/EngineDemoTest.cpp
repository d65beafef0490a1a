// The engine demo built headless, played as a person would: wait for the button to pop in,
// tap it, and see the label count, hear the chime and the world drawn and moving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/EngineDemo.h"
#include "engine/audio/Audio.h"
#include "engine/core/Simulation.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"

namespace {

class EngineDemoTest : public ::testing::Test {
protected:
    EngineDemoTest() {
        flonkit::BuildEngineDemo(sim.GetEngine());
        sim.RunFor(1.5);  // past the panel's slide and the button's pop
    }

    engine::GameObject& Find(const char* path) {
        engine::GameObject* o = sim.GetScene().Find(path);
        if (!o) ADD_FAILURE() << "missing " << path;
        return *o;
    }
    std::string LabelText() { return Find("DemoCanvas/Panel/Label").GetComponent<engine::UiText>()->Text(); }
    engine::UiBounds ButtonRect() {
        return Find("DemoCanvas/Panel/Button").GetComponent<engine::UiRect>()->PixelRect();
    }
    engine::AudioSource& Speaker() { return *Find("Main Camera").GetComponent<engine::AudioSource>(); }
    void TapAt(engine::Vector2 pixels) {
        sim.Tap(pixels);
        sim.Step(3);
    }

    engine::Simulation sim;
};

TEST_F(EngineDemoTest, TappingTheButtonCountsOnTheLabelAndChimes) {
    engine::UiBounds rect = ButtonRect();
    ASSERT_FALSE(rect.Empty());
    // At rest after its entrance, the button sits inside the screen.
    EXPECT_GE(rect.min.x, 0);
    EXPECT_LE(rect.max.x, 540);
    EXPECT_GE(rect.min.y, 0);
    const std::string before = LabelText();

    auto& audio = sim.GetEngine().SystemOf<engine::AudioSystem>();
    audio.StartCapture();
    TapAt(rect.Center());
    EXPECT_EQ(LabelText(), "Clicked 1 time");
    EXPECT_EQ(Speaker().OneShotCount(), 1);
    sim.Step(2);
    const auto& pcm = audio.Capture();
    float peak = 0;
    for (float s : pcm) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.05f) << "the chime was not heard";

    TapAt(rect.Center());
    // Off centre still counts (the held button shrinks a little, so not at its very edge).
    TapAt({rect.min.x + rect.Size().x * 0.2f, rect.min.y + rect.Size().y * 0.3f});
    EXPECT_EQ(LabelText(), "Clicked 3 times");
    EXPECT_NE(LabelText(), before);
}

TEST_F(EngineDemoTest, TapsBesideTheButtonDoNothing) {
    engine::UiBounds rect = ButtonRect();
    const std::string before = LabelText();
    for (engine::Vector2 p : {engine::Vector2{rect.min.x - 20, rect.Center().y}, {rect.Center().x, rect.max.y + 20},
                              engine::Vector2{270, 700}}) {
        TapAt(p);
    }
    EXPECT_EQ(LabelText(), before);
    EXPECT_EQ(Speaker().OneShotCount(), 0);
}

TEST_F(EngineDemoTest, DrawsTheLitWorldAndTheUiAndKeepsMoving) {
    auto& renderer = sim.GetEngine().SystemOf<engine::Renderer>();
    sim.Step(1);
    EXPECT_GT(renderer.DrawCallCount(), 0);
    const engine::RenderFrame& frame = renderer.LastFrame();
    int lit = 0, textured = 0;
    for (const engine::DrawItem& item : frame.items) {
        lit += item.kind == engine::ShaderKind::Lit;
        textured += item.kind == engine::ShaderKind::Lit && item.texture != nullptr;
    }
    EXPECT_GE(lit, 4);  // floor, sphere, box, torus
    EXPECT_EQ(textured, lit);
    EXPECT_FALSE(frame.overlayBatches.empty()) << "the UI is not drawn";
    EXPECT_TRUE(frame.hasCamera);

    engine::GameObject& torus = Find("Torus");
    engine::Quaternion was = torus.GetTransform().Rotation();
    sim.Step(10);
    EXPECT_GT(engine::Angle(was, torus.GetTransform().Rotation()), 1.0f) << "the torus does not spin";

    // The burst comes back every couple of seconds.
    auto* sparks = Find("Torus/Sparks").GetComponent<engine::ParticleSystem>();
    int bursts = 0;
    bool wasAlive = sparks->ParticleCount() > 0;
    for (int i = 0; i < 600; ++i) {  // five seconds at 120 frames per second
        sim.Step(1);
        bool alive = sparks->ParticleCount() > 0;
        bursts += alive && !wasAlive;
        wasAlive = alive;
    }
    EXPECT_GE(bursts, 2);
}

}  // namespace
