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
    if (!renderer_) renderer_ = &GetEngine().SystemOf<engine::Renderer>();
    if (!mesh || !renderer_->Presents()) return;
    art::WaveWater(*mesh, static_cast<float>(GetEngine().GetTime().GameTime()), GetTransform().Position());
}

}  // namespace flonkit

#include "game/art/Sounds.h"
#include "game/services/SoundManager.h"

namespace flonkit {

SoundLoader::Clips SoundLoader::MakeAll() {
    Clips clips;
    for (std::string_view name : art::SoundNames())
        clips.emplace_back(std::string(name), art::MakeSoundClip(name));
    return clips;
}

void SoundLoader::Awake() {
    if (GetEngine().SystemOf<engine::Renderer>().Presents()) {
        pending_ = std::async(std::launch::async, &SoundLoader::MakeAll);
    } else {
        Deliver(MakeAll());
    }
}

void SoundLoader::Update() {
    if (!pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    Deliver(pending_.get());
}

void SoundLoader::Deliver(Clips clips) {
    for (auto& [name, clip] : clips) soundManager->SetClipByName(name, std::move(clip));
    // The manager found no music to start before its first frame if the sounds were late.
    if (soundManager->Object().ActiveInHierarchy() && !soundManager->IsMusicPlaying()) soundManager->Play_Music();
}

}  // namespace flonkit
