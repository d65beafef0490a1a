#include <gtest/gtest.h>

#include "engine/core/Simulation.h"
#include "engine/render/Interpolate.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"

namespace {
using namespace engine;

// Moves its object one unit along x per physics step, as a body or the following camera does.
class StepMover final : public Behaviour {
public:
    void FixedUpdate() override { Step(GetTransform()); }
    static void Step(Transform& t) { t.SetPosition(t.Position() + Vector3{1, 0, 0}); }
};

// The same from a system's step, standing in for the physics world.
class StepMoverSystem final : public System {
public:
    explicit StepMoverSystem(Transform* t) : t_(t) {}
    void FixedStep(float) override { StepMover::Step(*t_); }

private:
    Transform* t_;
};

enum class Mover { Behaviour, SystemBeforeRenderer, SystemAfterRenderer };

TEST(Interpolation, BodyMovedInThePhysicsStepIsDrawnBetweenItsLastTwoPoses) {
    struct Case { Mover mover; float frameSeconds; };
    for (auto [mover, frameSeconds] : {Case{Mover::Behaviour, 1 / 120.0f}, Case{Mover::SystemBeforeRenderer, 1 / 120.0f},
                                       Case{Mover::SystemAfterRenderer, 1 / 120.0f}, Case{Mover::Behaviour, 0.05f},
                                       Case{Mover::SystemBeforeRenderer, 0.05f}, Case{Mover::SystemAfterRenderer, 0.05f}}) {
        SCOPED_TRACE(testing::Message() << "mover " << static_cast<int>(mover) << " frame " << frameSeconds);
        SimulationConfig config;
        config.frameSeconds = frameSeconds;
        Simulation sim(config);
        Engine& engine = sim.GetEngine();
        auto& body = sim.GetScene().CreateObject("body");
        auto& child = sim.GetScene().CreateObject("child", &body);
        child.GetTransform().SetLocalPosition({0, 2, 0});
        if (mover == Mover::SystemBeforeRenderer) engine.AddSystem<StepMoverSystem>(&body.GetTransform());
        auto& renderer = engine.SystemOf<Renderer>();
        if (mover == Mover::SystemAfterRenderer) engine.AddSystem<StepMoverSystem>(&body.GetTransform());
        if (mover == Mover::Behaviour) body.AddComponent<StepMover>();
        renderer.SetInterpolated(body, true);

        for (int frame = 0; frame < 40; ++frame) {
            sim.Step();
            // Poses are whole steps: the drawn one is lerp(steps - 1, steps, interpolation).
            float steps = body.GetTransform().Position().x;
            if (frame == 0 || steps < 2) continue;  // the first frame shows it where it is
            float expected = steps - 1 + engine.GetTime().InterpolationFactor();
            ASSERT_NEAR(renderer.DrawMatrix(body).Translation().x, expected, 1e-4) << "frame " << frame;
            ASSERT_NEAR(renderer.DrawMatrix(child).Translation().x, expected, 1e-4);
            ASSERT_NEAR(renderer.DrawMatrix(child).Translation().y, 2, 1e-4);
        }
    }
}

TEST(Interpolation, UnmarkedObjectsAndTeleportsAreDrawnWhereTheyAre) {
    Simulation sim;
    auto& renderer = sim.GetEngine().SystemOf<Renderer>();
    auto& body = sim.GetScene().CreateObject("body");
    body.AddComponent<StepMover>();
    sim.Step(7);
    EXPECT_FLOAT_EQ(renderer.DrawMatrix(body).Translation().x, body.GetTransform().Position().x);

    auto& placed = sim.GetScene().CreateObject("placed");
    auto& ip = placed.AddComponent<Interpolate>();
    sim.Step();
    placed.GetTransform().SetPosition({50, 0, 0});
    ip.Teleport();
    sim.Step();
    EXPECT_FLOAT_EQ(renderer.DrawMatrix(placed).Translation().x, 50);
}

}  // namespace
