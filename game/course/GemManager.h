// Gems, the game's currency: a gem may appear on a newly laid tile, bobs and spins until the
// ball flies through it, then bursts and adds one to the stored balance.
#pragma once

#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

class GemManager final : public engine::Behaviour {
public:
    // With a chance of propPercantage in 100, places a gem on the tile; true when it did.
    bool SpawnGemWithProb(engine::GameObject& groundTile, float additionalZ, int propPercantage);
    void Gem_Collected();

    // The balance, as stored under "GemCount" (default 0); written without forcing a save.
    int GemCount() const;
    void SetGemCount(int count);

    engine::GameObject* gemPrefab = nullptr;
};

class Gem final : public engine::Behaviour {
public:
    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void RemapReferences(const engine::CloneMap& map) override;
    engine::Routine DestroyWithDelay(float seconds);

    engine::Rigidbody* rb = nullptr;
    static constexpr float moveLength = 0.004f;
    engine::MeshRenderer* renderer = nullptr;
    engine::ParticleSystem* idleParticle = nullptr;
    engine::ParticleSystem* collectedParticle = nullptr;
    float currentMovement = 0;
    int direction = 1;
};

}  // namespace flonkit
