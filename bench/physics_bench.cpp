// The physics layer's cost over Box2D: one step of 50 bouncing balls among 150 static colliders
// (pegs, walls and triggers), through PhysicsWorld (transform sync, step, write-back, events)
// and through a b2World built directly with the same bodies. PhysicsStep/Ratio interleaves the
// two and reports ours / Box2D.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Simulation.h"
#include "engine/physics/Physics.h"

namespace {

constexpr float kStep = 0.02f;
constexpr float kBallRadius = 0.4f;

struct StaticBox {
    float x, y, halfX, halfY;
    bool trigger;
};

std::vector<StaticBox> StaticLayout() {
    std::vector<StaticBox> out;
    out.push_back({0, -0.5f, 22, 0.5f, false});   // floor
    out.push_back({-21.5f, 15, 0.5f, 16, false});  // walls
    out.push_back({21.5f, 15, 0.5f, 16, false});
    for (int i = 0; i < 97; ++i) out.push_back({-19.0f + static_cast<float>(i % 13) * 3.1f + (i / 13 % 2) * 1.5f,
                                                2.0f + static_cast<float>(i / 13) * 1.6f, 0.3f, 0.3f, false});
    for (int i = 0; i < 50; ++i)
        out.push_back({-19.0f + static_cast<float>(i % 10) * 4.2f, 16.0f + static_cast<float>(i / 10) * 1.5f, 0.8f, 0.5f, true});
    return out;
}

b2Vec2 BallStart(int i) { return {-18.0f + static_cast<float>(i % 10) * 4.0f + 0.3f * (i / 10), 25.0f + static_cast<float>(i / 10) * 1.2f}; }

// Our layer: objects in a headless engine.
struct OurScene {
    engine::Simulation sim;
    engine::PhysicsWorld* world;
    OurScene() {
        engine::PhysicsSettings settings;
        settings.allowSleeping = false;  // a steady load for both sides
        world = &sim.GetEngine().AddSystem<engine::PhysicsWorld>(sim.GetEngine(), settings);
        auto& scene = sim.GetScene();
        for (const StaticBox& s : StaticLayout()) {
            auto& o = scene.CreateObject("Static");
            o.GetTransform().SetPosition({s.x, s.y, 0});
            auto& box = o.AddComponent<engine::BoxCollider>(engine::Vector3{s.halfX * 2, s.halfY * 2, 1});
            box.SetIsTrigger(s.trigger);
            box.SetFriction(0);
        }
        for (int i = 0; i < 50; ++i) {
            auto& o = scene.CreateObject("Ball");
            b2Vec2 p = BallStart(i);
            o.GetTransform().SetPosition({p.x, p.y, 0});
            o.AddComponent<engine::Rigidbody>();
            auto& c = o.AddComponent<engine::SphereCollider>(kBallRadius);
            c.SetBounciness(0.8f);
            c.SetFriction(0);
        }
        world->FixedStep(kStep);  // shapes made, first contacts found
    }
    void Step() { world->FixedStep(kStep); }
};

// The same bodies straight in Box2D.
struct RawScene {
    b2World world{{0, -9.81f}};
    RawScene() {
        world.SetAllowSleeping(false);
        for (const StaticBox& s : StaticLayout()) {
            b2BodyDef def;
            def.position = {s.x, s.y};
            b2Body* body = world.CreateBody(&def);
            b2PolygonShape shape;
            shape.SetAsBox(s.halfX, s.halfY);
            b2FixtureDef fd;
            fd.shape = &shape;
            fd.isSensor = s.trigger;
            fd.friction = 0;
            fd.density = 1;
            body->CreateFixture(&fd);
        }
        for (int i = 0; i < 50; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = BallStart(i);
            def.angularDamping = 0.05f;
            b2Body* body = world.CreateBody(&def);
            b2CircleShape shape;
            shape.m_radius = kBallRadius;
            b2FixtureDef fd;
            fd.shape = &shape;
            fd.density = 1.0f / (b2_pi * kBallRadius * kBallRadius);  // 1 kg, as our default
            fd.restitution = 0.8f;
            fd.friction = 0;
            body->CreateFixture(&fd);
        }
        Step();
    }
    void Step() { world.Step(kStep, 8, 3); }
};

void OursStep(benchmark::State& state) {
    OurScene scene;
    for (auto _ : state) scene.Step();
}
BENCHMARK(OursStep)->Name("PhysicsStep/Ours");

void Box2dStep(benchmark::State& state) {
    RawScene scene;
    for (auto _ : state) scene.Step();
}
BENCHMARK(Box2dStep)->Name("PhysicsStep/Box2D");

// Both worlds step side by side so that they see the same machine load; the scenes evolve the
// same way, ball for ball.
void Ratio(benchmark::State& state) {
    OurScene ours;
    RawScene raw;
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, rawTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours.Step();
        auto t1 = Clock::now();
        raw.Step();
        auto t2 = Clock::now();
        oursTime += t1 - t0;
        rawTime += t2 - t1;
    }
    double n = static_cast<double>(state.iterations());
    state.counters["ours_us"] = std::chrono::duration<double, std::micro>(oursTime).count() / n;
    state.counters["box2d_us"] = std::chrono::duration<double, std::micro>(rawTime).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(oursTime).count() / std::chrono::duration<double>(rawTime).count();
    state.counters["pairs"] = static_cast<double>(ours.world->TouchingPairCount());
}
BENCHMARK(Ratio)->Name("PhysicsStep/Ratio")->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
