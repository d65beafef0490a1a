// A small lit scene like the game's: camera at its home spot looking at the track, a light,
// a ball, a hoop, water, a laser, a burst of particles and a text label.
#pragma once

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Scene.h"

namespace render_test {

struct SceneParts {
    engine::GameObject* camera = nullptr;
    engine::GameObject* ball = nullptr;
    engine::MaterialRef ballMaterial;
};

inline SceneParts BuildTestScene(engine::Scene& scene) {
    using namespace engine;
    SceneParts parts;
    auto& cam = scene.CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0, 15, 30});
    cam.GetTransform().SetEulerAngles({0, 180, 0});
    auto& camera = cam.AddComponent<Camera>();
    camera.aspect = 2.0f / 3.0f;
    camera.fieldOfView = 40;
    camera.backgroundColor = Color::FromBytes(64, 160, 220);
    parts.camera = &cam;

    auto& light = scene.CreateObject("Light");
    light.GetTransform().SetEulerAngles({50, 150, 0});
    light.AddComponent<DirectionalLight>();

    parts.ballMaterial = MakeMaterial(ShaderKind::Lit, Color::FromBytes(235, 120, 40));
    auto& ball = scene.CreateObject("Ball");
    ball.GetTransform().SetPosition({-3, 15, 0});
    ball.AddComponent<MeshRenderer>(meshes::Sphere(1.0f), parts.ballMaterial);
    parts.ball = &ball;

    auto& hoop = scene.CreateObject("hoop");
    hoop.GetTransform().SetPosition({-5, 13, 0});
    hoop.GetTransform().SetEulerAngles({0, 90, 0});
    hoop.AddComponent<MeshRenderer>(meshes::Torus(2.0f, 0.18f), MakeMaterial(ShaderKind::Lit, Color::FromBytes(250, 210, 40)));

    auto& water = scene.CreateObject("Water");
    water.GetTransform().SetPosition({0, 5, 0});
    water.AddComponent<MeshRenderer>(meshes::Plane(80, 40, 16, 8),
                                     MakeMaterial(ShaderKind::TransparentLit, Color{0.1f, 0.45f, 0.7f, 0.85f}));

    auto& laser = scene.CreateObject("Laser");
    auto& line = laser.AddComponent<LineRenderer>();
    line.points = {{-4, 19, 0}, {2, 19, 0}};
    line.SetWidth(0.25f, 0.25f);
    auto laserMat = MakeMaterial(ShaderKind::Additive);
    laserMat->SetColor("_TintColor", Color{1, 0.1f, 0.1f, 1});
    line.SetSharedMaterial(laserMat);

    auto& fx = scene.CreateObject("PFX_Burst");
    fx.GetTransform().SetPosition({3, 17, 0});
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.burstCount = 40;
    ps.startLifetime = {5, 5};
    ps.startSpeed = {0.5f, 1.5f};
    ps.startColor = Color{1, 0.9f, 0.3f, 1};

    auto& label = scene.CreateObject("Label");
    label.GetTransform().SetPosition({0, 21, 0});
    auto& text = label.AddComponent<TextMesh>("Flonkit 42");
    text.size = 1.5f;
    text.outlinePixels = 3;
    return parts;
}

}  // namespace render_test
