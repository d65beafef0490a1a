/*
 * Turns an effect name into a short-lived clone. Every CreateParticle overload ends up looking the
 * name up in Template, cloning the result and passing the clone to PlayAndSchedule, which starts
 * it and books its destruction. The overloads differ in whether the clone gets a parent and how it
 * is placed.
 */
#include "game/course/ParticleManager.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"

namespace flonkit {

engine::GameObject* ParticleManager::Template(std::string_view particleName) const {
    if (particleName == "useItemParticle") return useItemParticle;
    if (particleName == "itemFulfilledParticle") return itemFulfilledParticle;
    if (particleName == "appleCollectParticle") return appleCollectParticle;
    if (particleName == "giftCollectParticle") return giftCollectParticle;
    return nullptr;
}

void ParticleManager::PlayAndSchedule(engine::GameObject& clone) {
    // A clone without a particle system keeps duration 0 and is still removed, after 1.5 s.
    auto* effect = clone.GetComponentInChildren<engine::ParticleSystem>();
    float duration = 0;
    if (effect) {
        // An effect that plays on awake starts by itself, so it is not started a second time.
        if (!effect->playOnAwake) effect->Play();
        duration = effect->duration;
    }
    GetScene().Destroy(clone, duration + 1.5f);
}

engine::GameObject* ParticleManager::CreateParticle(engine::GameObject& goParent, std::string_view particleName) {
    return CreateParticle(goParent, particleName, {0, 0, -1}, {1, 1, 1});
}

engine::GameObject* ParticleManager::CreateParticle(engine::GameObject& goParent, std::string_view particleName,
                                                    engine::Vector3 position, engine::Vector3 scale) {
    engine::GameObject* original = Template(particleName);
    // Covers an unknown name as well as a template field left null.
    if (!original) return nullptr;
    engine::GameObject& clone = GetScene().Instantiate(*original, &goParent);
    engine::Transform& t = clone.GetTransform();
    // Position, scale and rotation are local, so they are relative to goParent.
    t.SetLocalPosition(position);
    t.SetLocalScale(scale);
    t.SetLocalRotation(engine::Quaternion::Identity());
    PlayAndSchedule(clone);
    // The destruction is already booked, so a caller must not keep this pointer beyond the
    // effect's life.
    return &clone;
}

engine::GameObject* ParticleManager::CreateParticle(std::string_view particleName, engine::Vector3 position,
                                                    engine::Vector3 /*scale*/) {
    engine::GameObject* original = Template(particleName);
    if (!original) return nullptr;
    engine::GameObject& clone = GetScene().Instantiate(*original, position, engine::Quaternion::Identity());
    PlayAndSchedule(clone);
    return &clone;
}

}  // namespace flonkit
