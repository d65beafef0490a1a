#include "game/scene/SceneHelpers.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "game/art/Meshes.h"

namespace flonkit {

void StickToWater::Start() {
    engine::Vector3 p = GetTransform().Position();
    // A body is moved through itself, so that nothing moving it later starts from the old place.
    if (auto* body = Object().GetComponent<engine::Rigidbody>()) {
        body->SetPosition({p.x, height, p.z});
    } else {
        GetTransform().SetPosition({p.x, height, p.z});
    }
}

void WaveAnimator::Update() {
    // The waves only change the look: headless runs leave the water flat.
    if (!mesh || !GetEngine().SystemOf<engine::Renderer>().Presents()) return;
    art::WaveWater(*mesh, static_cast<float>(GetEngine().GetTime().GameTime()), GetTransform().Position());
}

}  // namespace flonkit
