/*
 * Places gems on tiles and runs each one until it is collected. The manager clones the prefab onto
 * a tile; the clone then drifts and spins in physics steps, and when the player touches it, it
 * hides, reports back to the manager for the balance and the sound, and destroys itself a second
 * later. The balance lives in the data manager, not in a field here.
 */
#include "game/course/GemManager.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"
#include "game/services/SoundManager.h"

namespace flonkit {

int GemManager::GemCount() const { return GameManager::Current->dataManager->GetInt(keys::kGemCount, 0); }
void GemManager::SetGemCount(int count) { GameManager::Current->dataManager->SetInt(keys::kGemCount, count, false); }

bool GemManager::SpawnGemWithProb(engine::GameObject& groundTile, float additionalZ, int propPercantage) {
    // With 15, rolls 1 to 15 place a gem and 16 to 100 do not; a percentage of 0 can never pass.
    if (GetEngine().GetRandom().Range(1, 100) > propPercantage) return false;
    engine::GameObject& gem = GetScene().Instantiate(*gemPrefab, {0, 0, 0}, engine::Quaternion::Identity());
    engine::Transform& t = gem.GetTransform();
    t.SetLocalScale({4, 5, 4});
    t.SetPosition(groundTile.GetTransform().Position());
    t.SetRotation(groundTile.GetTransform().Rotation());
    // Applied after the rotation, so the offset runs along the tile's own z axis.
    t.Translate({0, 0, additionalZ}, engine::Space::Self);
    t.SetParent(&groundTile.GetTransform());  // destroyed with its tile
    return true;
}

void GemManager::Gem_Collected() {
    GameManager& game = *GameManager::Current;
    // A tutorial gem plays its sound but leaves the balance alone; a balance at the integer limit
    // stays there.
    if (!game.IsTutorial()) SetGemCount(engine::SaturatingAdd(GemCount(), 1));
    game.soundManager->Play_Sound("itemCollected", 0.1f);
}

void Gem::Awake() {
    rb = &Object().RequireComponent<engine::Rigidbody>();
    renderer = &Object().RequireComponent<engine::MeshRenderer>();
}

void Gem::RemapReferences(const engine::CloneMap& map) {
    idleParticle = map.Remap(idleParticle);
    collectedParticle = map.Remap(collectedParticle);
}

void Gem::FixedUpdate() {
    if (!GameManager::Current) return;
    float dt = GetEngine().GetTime().DeltaTime();
    // The drift eases towards plus or minus 0.004 and only approaches it, so the direction turns
    // at 95 %, or 0.0038.
    currentMovement = engine::Lerp(currentMovement, moveLength * static_cast<float>(direction), 2 * dt);
    if (std::fabs(currentMovement) > 0.95f * moveLength) direction = -direction;
    // A step per physics step, not scaled by time: a small, smooth, self-reversing drift.
    GetTransform().Translate({0, currentMovement, 0}, engine::Space::Self);
    rb->MoveRotation(rb->Rotation() * engine::Quaternion::AngleAxis(35 * dt, {0, 1, 0}));
}

void Gem::OnTriggerEnter(engine::Collider& other) {
    // The hidden renderer doubles as the collected mark: the gem lives on for a second, and
    // another entry in that time must not count again.
    if (!other.Object().CompareTag("Player") || !renderer->Enabled()) return;
    renderer->SetEnabled(false);
    GameManager::Current->gemManager->Gem_Collected();
    if (idleParticle) idleParticle->Stop();
    if (collectedParticle) collectedParticle->Play();
    StartRoutine(DestroyWithDelay(1));
}

engine::Routine Gem::DestroyWithDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    GetScene().Destroy(Object());
}

}  // namespace flonkit
