// CPU cost of the renderer's own work per frame for a scene like the game's (a track of
// tiles with hoops, lasers, lily leaves, bubbles with text, particles, water, the ball and a
// HUD overlay), on the headless backend so the GPU driver is left out. The baseline is an
// engine frame over an empty scene, measured in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Simulation.h"
#include "engine/render/Camera.h"
#include "engine/render/Interpolate.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"

namespace {
using namespace engine;

// Builds one busy scene and times different slices of its frame. A Demo owns the simulation, fills
// the scene, hooks the overlay into the renderer and runs the scene in before any timing starts.
// Three benchmarks each make their own Demo and then loop over Render alone, AfterUpdate alone or
// a whole engine step, while a fourth steps a simulation with nothing added.
class Hud final : public OverlayProvider {
public:
    void DrawOverlay(Overlay2D& overlay) override {
        // Six columns by five rows, with a gap of 10 between quads: i = 29 is column 5, row 4, so
        // it spans (410, 250) to (480, 300).
        for (int i = 0; i < 30; ++i) {
            Quad2D q;
            q.min = {10.0f + (i % 6) * 80, 10.0f + (i / 6) * 60};
            q.max = q.min + Vector2{70, 50};
            q.cornerRadius = 8;
            overlay.DrawQuad(q);
        }
    }
};

void BuildDemoScene(Scene& scene) {
    auto& cam = scene.CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0, 15, 30});
    cam.GetTransform().SetEulerAngles({0, 180, 0});
    cam.AddComponent<Camera>().aspect = 2.0f / 3.0f;
    cam.AddComponent<Interpolate>();
    scene.CreateObject("Light").AddComponent<DirectionalLight>();
    auto ballMat = MakeMaterial(ShaderKind::Lit, Color{1, 0.5f, 0.2f, 1});
    auto& ball = scene.CreateObject("Ball");
    ball.GetTransform().SetPosition({-3, 15, 0});
    ball.AddComponent<MeshRenderer>(meshes::Sphere(1), ballMat);
    ball.AddComponent<Interpolate>();
    for (int part = 0; part < 6; ++part) {
        // Children of the ball with local positions, so they follow it; x runs from 0 to 1.5.
        auto& p = scene.CreateObject("part", &ball);
        p.GetTransform().SetLocalPosition({0.3f * part, 0.5f, -0.8f});
        p.AddComponent<MeshRenderer>(meshes::Sphere(0.2f, 12, 8), ballMat);
    }
    auto water = MakeMaterial(ShaderKind::TransparentLit, Color{0.1f, 0.4f, 0.7f, 0.8f});
    scene.CreateObject("Water").AddComponent<MeshRenderer>(meshes::Plane(200, 40, 64, 16), water);
    // Made once and shared by all eight tiles, so a tile adds objects but no new hoop, leaf or
    // bubble mesh.
    auto hoopMesh = meshes::Torus(2, 0.15f);
    auto leafMesh = meshes::Disc(1.2f);
    auto bubbleMesh = meshes::Sphere(1.5f);
    auto hoopMat = MakeMaterial(ShaderKind::Lit, Color{1, 0.8f, 0.2f, 1});
    auto leafMat = MakeMaterial(ShaderKind::Lit, Color{0.3f, 0.8f, 0.3f, 1});
    auto bubbleMat = MakeMaterial(ShaderKind::Transparent, Color{0.8f, 0.9f, 1, 0.4f});
    auto laserMat = MakeMaterial(ShaderKind::Additive);
    for (int tile = 0; tile < 8; ++tile) {
        // Tiles run towards negative x, from -10 for the first to -80 for the eighth.
        float x = -10.0f - 10.0f * tile;
        auto& root = scene.CreateObject("Tile");
        root.GetTransform().SetPosition({x, 12, 0});
        auto& hoop = scene.CreateObject("hoop", &root);
        hoop.GetTransform().SetEulerAngles({0, 90, 0});
        hoop.AddComponent<MeshRenderer>(hoopMesh, hoopMat);
        auto& laser = scene.CreateObject("Laser", &root);
        auto& line = laser.AddComponent<LineRenderer>();
        line.points = {{x - 4, 15, 0}, {x + 4, 15, 0}};
        line.SetSharedMaterial(laserMat);
        line.Material();
        for (int l = 0; l < 3; ++l) {
            auto& leaf = scene.CreateObject("leaf", &root);
            // SetPosition, unlike the ball parts' SetLocalPosition, so the tile's x is added here
            // although the leaf is a child of root.
            leaf.GetTransform().SetPosition({x + 3.0f * l, 5.1f, 2.0f - l});
            leaf.AddComponent<MeshRenderer>(leafMesh, leafMat);
        }
        auto& bubble = scene.CreateObject("bubble", &root);
        bubble.GetTransform().SetPosition({x + 5, 7, 0});
        bubble.AddComponent<MeshRenderer>(bubbleMesh, bubbleMat);
        bubble.AddComponent<TextMesh>(std::to_string(tile + 1));
        auto& fx = scene.CreateObject("PFX", &root);
        auto& ps = fx.AddComponent<ParticleSystem>();
        ps.looping = true;
        // With no burst, the rate alone fills the system: 30 a second over the two seconds Demo
        // runs gives 60, the cap set below.
        ps.emissionRate = 30;
        ps.burstCount = 0;
        ps.maxParticles = 60;
    }
}

// Members are initialised in declaration order and renderer is bound from sim, so sim must stay
// declared above it.
struct Demo {
    Simulation sim;
    Hud hud;
    Renderer& renderer;
    Demo() : renderer(sim.GetEngine().SystemOf<Renderer>()) {
        BuildDemoScene(sim.GetScene());
        renderer.AddOverlayProvider(&hud);
        sim.RunFor(2);  // particles at their steady count, text rasterised
    }
};

// Subtract this from BM_EngineFrameDemoScene to get what the demo's content adds to a frame.
void BM_EmptyEngineFrame(benchmark::State& state) {
    Simulation sim;
    for (auto _ : state) sim.Step();
}
BENCHMARK(BM_EmptyEngineFrame);

void BM_RendererRenderDemoScene(benchmark::State& state) {
    Demo demo;
    // No Step in the loop, so the engine does not advance the scene between renders; the counters
    // below are read after timing and describe the last one.
    for (auto _ : state) demo.renderer.Render(0.5f);
    state.counters["drawCalls"] = demo.renderer.DrawCallCount();
    state.counters["items"] = static_cast<double>(demo.renderer.LastFrame().items.size());
}
BENCHMARK(BM_RendererRenderDemoScene);

void BM_ParticlesSimulateDemoScene(benchmark::State& state) {
    Demo demo;
    // Called directly, which keeps Render and the rest of the engine's step out of the figure.
    for (auto _ : state) demo.renderer.AfterUpdate();
}
BENCHMARK(BM_ParticlesSimulateDemoScene);

void BM_EngineFrameDemoScene(benchmark::State& state) {
    Demo demo;
    // The whole frame, so it also includes engine work that the two narrower benchmarks above
    // leave out.
    for (auto _ : state) demo.sim.Step();
    state.counters["drawCalls"] = demo.renderer.DrawCallCount();
}
BENCHMARK(BM_EngineFrameDemoScene);

}  // namespace

BENCHMARK_MAIN();
