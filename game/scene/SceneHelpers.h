// Small behaviours that belong to the scene's assembly rather than to any manager: keeping an
// object on the water surface whatever the height of the tile it hangs from, and moving the
// waves of the water planes.
#pragma once

#include "engine/render/Mesh.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class Renderer;
}

namespace flonkit {

// Puts its object at world height `height` (keeping x and z) when it starts: leaves and
// bubbles hang from tiles laid at any height but float on the water.
class StickToWater final : public engine::Behaviour {
public:
    explicit StickToWater(float h = 0) : height(h) {}
    void Start() override;
    float height;
};

// Rolls the waves of a water plane every frame, in world coordinates so they stay put while
// the plane travels with the camera.
class WaveAnimator final : public engine::Behaviour {
public:
    explicit WaveAnimator(engine::MeshRef m = nullptr) : mesh(std::move(m)) {}
    void Update() override;
    engine::MeshRef mesh;

private:
    const engine::Renderer* renderer_ = nullptr;  // looked up at the first frame
};

}  // namespace flonkit

#include <future>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace flonkit {

class SoundManager;

// Makes the game's sounds without holding up the first frame: on a worker thread when frames
// are shown, at once headless (where nobody waits for a window). Hands them to the sound
// manager and starts the music as soon as they are ready.
class SoundLoader final : public engine::Behaviour {
public:
    explicit SoundLoader(SoundManager* manager = nullptr) : soundManager(manager) {}
    SoundLoader(const SoundLoader& other) : engine::Behaviour(other), soundManager(other.soundManager) {}
    void Awake() override;
    void Update() override;

    SoundManager* soundManager;

private:
    using Clips = std::vector<std::pair<std::string, engine::AudioClipRef>>;
    static Clips MakeAll();
    void Deliver(Clips clips);
    std::future<Clips> pending_;
};

}  // namespace flonkit
