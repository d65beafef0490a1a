// The engine demo: every subsystem on one screen, nothing of the game. A floor, a ball, a box
// and a spinning ring, lit by one light and textured with pictures made here; a glowing line
// arching over them; a spark burst from the ring every two seconds; and a panel with a button
// that pops in, chimes when tapped and counts the taps on a label.
#include "app/EngineDemo.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/math/Portable.h"
#include "engine/render/Render.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"

namespace flonkit {
namespace {

using namespace engine;

constexpr float kBurstSeconds = 2.0f;
constexpr float kSpinDegreesPerSecond = 90.0f;

// Two colours in squares of `cell` pixels.
TextureRef CheckerTexture(int size, int cell, Color a, Color b, std::string name) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) img.Set(x, y, ((x / cell + y / cell) % 2) ? b : a);
    return std::make_shared<Texture>(std::move(img), std::move(name));
}

// Horizontal bands (along v) of `bands` pairs, with a soft edge so they do not shimmer.
TextureRef StripeTexture(int size, int bands, Color a, Color b, std::string name) {
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
        float phase = portable::Sin(v * 2 * std::numbers::pi_v<float> * static_cast<float>(bands));
        float t = std::clamp(phase * 3 + 0.5f, 0.0f, 1.0f);
        Color c = Lerp(a, b, t);
        for (int x = 0; x < size; ++x) img.Set(x, y, c);
    }
    return std::make_shared<Texture>(std::move(img), std::move(name));
}

// A short two-partial chime with a fast attack and an exponential fade.
AudioClipRef ChimeClip() {
    constexpr int kRate = 44100;
    constexpr float kSeconds = 0.35f;
    const int frames = static_cast<int>(kRate * kSeconds);
    std::vector<float> pcm(static_cast<std::size_t>(frames));
    const float twoPi = 2 * std::numbers::pi_v<float>;
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / kRate;
        float attack = std::min(1.0f, t / 0.005f);
        float env = attack * portable::Exp(-t * 11.0f);
        float s = 0.6f * portable::Sin(twoPi * 880.0f * t) + 0.25f * portable::Sin(twoPi * 1320.0f * t);
        pcm[static_cast<std::size_t>(i)] = s * env * 0.8f;
    }
    return AudioClip::FromFloat("chime", std::move(pcm), 1, kRate);
}

std::string ClickText(int clicks) {
    if (clicks == 0) return "Tap the button";
    return "Clicked " + std::to_string(clicks) + (clicks == 1 ? " time" : " times");
}

// Keeps the scene alive: spins the ring, replays the burst, answers the button.
class DemoDirector final : public Behaviour {
public:
    Weak<GameObject> ring;
    Weak<ParticleSystem> burst;
    Weak<UiText> label;
    Weak<AudioSource> speaker;
    AudioClipRef chime;
    int clicks = 0;

    void Start() override { StartRoutine(ReplayBursts()); }

    void Update() override {
        if (GameObject* r = ring.Get())
            r->GetTransform().Rotate({0, kSpinDegreesPerSecond * GetEngine().GetTime().DeltaTime(), 0});
    }

    void OnClick() {
        ++clicks;
        if (UiText* l = label.Get()) l->SetText(ClickText(clicks));
        if (AudioSource* s = speaker.Get()) s->PlayOneShot(chime, 0.8f);
    }

private:
    Routine ReplayBursts() {
        co_await WaitForSeconds(0.5f);
        for (;;) {
            if (ParticleSystem* p = burst.Get()) p->Play();
            co_await WaitForSeconds(kBurstSeconds);
        }
    }
};

void BuildWorld(Scene& scene, DemoDirector& director) {
    auto& cam = scene.CreateObject("Main Camera");
    cam.GetTransform().SetPosition({0, 4.4f, 13.5f});
    cam.GetTransform().SetEulerAngles({13, 180, 0});
    auto& camera = cam.AddComponent<Camera>();
    camera.fieldOfView = 50;
    camera.isMain = true;
    camera.backgroundColor = Color::FromBytes(38, 44, 62);
    cam.AddComponent<AudioListener>();
    // The button's chime sounds at the listener, at full volume whatever the camera's distance.
    auto& speaker = cam.AddComponent<AudioSource>();
    speaker.playOnAwake = false;
    director.speaker = Weak<AudioSource>(speaker);

    auto& light = scene.CreateObject("Light");
    light.GetTransform().SetEulerAngles({48, 145, 0});
    auto& sun = light.AddComponent<DirectionalLight>();
    sun.color = Color::FromBytes(255, 246, 230);
    sun.intensity = 1.05f;
    sun.ambientColor = Color::FromBytes(78, 86, 110);

    auto floorTex = CheckerTexture(64, 8, Color::FromBytes(222, 226, 232), Color::FromBytes(150, 160, 178), "Checker");
    auto& floor = scene.CreateObject("Floor");
    auto floorMesh = meshes::Plane(18, 18);
    for (Vector2& uv : floorMesh->uvs) uv = uv * 6.0f;  // six checker tiles across
    floorMesh->Changed();
    auto floorMat = MakeMaterial(ShaderKind::Lit, Color::White(), "Floor");
    floorMat->SetMainTexture(floorTex);
    floor.AddComponent<MeshRenderer>(floorMesh, floorMat);

    auto stripes = StripeTexture(64, 5, Color::FromBytes(255, 255, 255), Color::FromBytes(245, 110, 60), "Stripes");
    auto& ball = scene.CreateObject("Sphere");
    ball.GetTransform().SetPosition({-1.9f, 0.9f, 0.8f});
    auto ballMat = MakeMaterial(ShaderKind::Lit, Color::White(), "Sphere");
    ballMat->SetMainTexture(stripes);
    ball.AddComponent<MeshRenderer>(meshes::Sphere(0.9f, 32, 16), ballMat);

    auto boxTex = CheckerTexture(32, 8, Color::FromBytes(90, 200, 150), Color::FromBytes(40, 140, 110), "BoxChecker");
    auto& box = scene.CreateObject("Box");
    box.GetTransform().SetPosition({1.9f, 0.7f, 0.6f});
    box.GetTransform().SetEulerAngles({0, 30, 0});
    auto boxMat = MakeMaterial(ShaderKind::Lit, Color::White(), "Box");
    boxMat->SetMainTexture(boxTex);
    box.AddComponent<MeshRenderer>(meshes::Box({1.4f, 1.4f, 1.4f}), boxMat);

    auto& ring = scene.CreateObject("Torus");
    ring.GetTransform().SetPosition({0, 3.6f, -0.6f});
    auto ringMat = MakeMaterial(ShaderKind::Lit, Color::FromBytes(255, 214, 90), "Torus");
    ringMat->SetMainTexture(StripeTexture(32, 8, Color::White(), Color::FromBytes(255, 170, 60), "RingStripes"));
    ring.AddComponent<MeshRenderer>(meshes::Torus(1.25f, 0.28f, 48, 16), ringMat);

    // An arch of light from the ball over the ring to the box.
    auto& arch = scene.CreateObject("Arch");
    auto& line = arch.AddComponent<LineRenderer>();
    constexpr int kArchPoints = 24;
    for (int i = 0; i < kArchPoints; ++i) {
        float t = static_cast<float>(i) / (kArchPoints - 1);
        float x = -1.9f + 3.8f * t;
        float y = 1.9f + 3.5f * portable::Sin(t * std::numbers::pi_v<float>);
        line.points.push_back({x, y, 0.2f});
    }
    line.SetWidth(0.12f, 0.12f);
    line.startColor = Color::FromBytes(90, 220, 255);
    line.endColor = Color::FromBytes(255, 120, 220);
    line.SetSharedMaterial(MakeMaterial(ShaderKind::Additive, Color::White(), "Arch"));

    auto& sparks = scene.CreateObject("Sparks", &ring);
    auto& ps = sparks.AddComponent<ParticleSystem>();
    ps.playOnAwake = false;  // the director fires it
    ps.burstCount = 48;
    ps.maxParticles = 64;
    ps.startSpeed = {1.5f, 3.0f};
    ps.startLifetime = {0.9f, 1.4f};
    ps.startSize = {0.18f, 0.32f};
    ps.startColor = Color::FromBytes(255, 220, 120);
    ps.gravityModifier = 0.25f;
    ps.colorOverLifeEnd = Color{1, 0.4f, 0.2f, 0};
    ps.sizeOverLifeEnd = 0.4f;

    director.ring = Weak<GameObject>(ring);
    director.burst = Weak<ParticleSystem>(ps);
}

void BuildUi(Scene& scene, DemoDirector& director) {
    UiScreen& screen = MakeScreen(scene, "DemoCanvas");
    screen.Object().AddComponent<UiRect>().Stretch();

    GameObject& title = MakeElement(scene, screen.Object(), "Title",
                                    {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1},
                                     .anchoredPosition = {0, -36}, .sizeDelta = {0, 64}});
    auto& titleText = title.AddComponent<UiText>("Engine demo", 44);
    titleText.bold = true;
    titleText.shadowOffset = {0, 3};

    GameObject& panel = MakeElement(scene, screen.Object(), "Panel",
                                    {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .pivot = {0.5f, 0},
                                     .anchoredPosition = {0, 48}, .sizeDelta = {440, 230}});
    auto& panelImage = panel.AddComponent<UiImage>(Color{0.08f, 0.09f, 0.14f, 0.82f});
    panelImage.cornerRadius = 28;
    panel.AddComponent<UiAnimation>(UiMotionStep{UiMotion::SlideFromBottom, 0.45f, 0},
                                    UiMotionStep{UiMotion::Fade, 0.3f, 0});

    GameObject& labelObj = MakeElement(scene, panel, "Label",
                                       {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1},
                                        .anchoredPosition = {0, -24}, .sizeDelta = {-40, 52}});
    auto& label = labelObj.AddComponent<UiText>(ClickText(0), 32);
    label.color = Color::FromBytes(230, 236, 250);

    GameObject& buttonObj = MakeElement(scene, panel, "Button",
                                        {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .pivot = {0.5f, 0},
                                         .anchoredPosition = {0, 34}, .sizeDelta = {260, 96}});
    auto& buttonImage = buttonObj.AddComponent<UiImage>(Color::FromBytes(255, 150, 60));
    buttonImage.cornerRadius = 48;
    auto& button = buttonObj.AddComponent<UiButton>();
    button.pressedColor = Color::FromBytes(220, 220, 220);
    // Pops in once the panel has slid up.
    buttonObj.AddComponent<UiAnimation>(UiMotionStep{UiMotion::Pop, 0.4f, 0.35f},
                                        UiMotionStep{UiMotion::Pop, 0.25f, 0});
    GameObject& caption = MakeElement(scene, buttonObj, "Caption");
    caption.GetComponent<UiRect>()->Stretch();
    auto& captionText = caption.AddComponent<UiText>("Tap me", 40);
    captionText.bold = true;

    director.label = Weak<UiText>(label);
    button.AddListener([d = Weak<DemoDirector>(director)] {
        if (DemoDirector* live = d.Get()) live->OnClick();
    });
}

}  // namespace

void BuildEngineDemo(engine::Engine& engine) {
    // Paced like the game: no vertical sync, 120 frames per second.
    engine.SetVSyncCount(0);
    engine.SetTargetFrameRate(120);

    // The window installs the renderer and the UI's overlay before this; headless runs get
    // them here, so the UI is laid out and counted there too (adding twice is harmless).
    engine.SystemOf<Renderer>().AddOverlayProvider(&engine.SystemOf<UiSystem>());

    Scene& scene = engine.GetScene();
    scene.BeginBuild();
    GameObject& root = scene.CreateObject("EngineDemo");
    auto& director = root.AddComponent<DemoDirector>();
    director.chime = ChimeClip();
    BuildWorld(scene, director);
    BuildUi(scene, director);
    scene.EndBuild();

    // The entrance plays when the screen wakes; playing it again here makes it independent of
    // whether automatic animation is on.
    if (GameObject* panel = scene.Find("DemoCanvas/Panel")) engine.SystemOf<UiSystem>().PlayEntrance(*panel);
}

}  // namespace flonkit
