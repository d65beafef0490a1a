// Small behaviours that belong to the scene's assembly rather than to any manager: keeping an
// object on the water surface whatever the height of the tile it hangs from, and moving the
// waves of the water planes.
#pragma once

#include "engine/render/Mesh.h"
#include "engine/scene/Behaviour.h"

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
};

}  // namespace flonkit
