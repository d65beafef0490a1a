// What lives on the water: the two water planes' holder, lily leaves that sway, dip under the
// ball and drop their flower, and bubbles that rise during a run and end it on a spike.
#pragma once

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

class Tutorial;

class WaterManager final : public engine::Behaviour {
public:
    void Start() override { distancePositionZBetweenWaters = water1StartZ - water2StartZ; }
    // Kept for the scene; the planes stay where the scene placed them.
    void Reset() {}

    engine::Camera* camera = nullptr;
    engine::GameObject* water1 = nullptr;
    engine::GameObject* water2 = nullptr;
    static constexpr float water1StartZ = 3;
    static constexpr float water2StartZ = -73;
    engine::GameObject* activeWater = nullptr;
    float nextSwitchPositionZ = 0;
    float distancePositionZBetweenWaters = 0;
};

class Leaf final : public engine::Behaviour {
public:
    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    engine::GameObject* leafObject = nullptr;
    engine::GameObject* leaf = nullptr;
    engine::GameObject* flower = nullptr;
    engine::ParticleSystem* flowerCollectParticle = nullptr;
    // The tutorial hand at this leaf (child "TutorialQuad"); the leaf does not drive it.
    Tutorial* tut = nullptr;
    float floatingRotation = 0;
    float floatingRotationSide = 1;
    static constexpr float floatingRotationLimit = 7;
};

class BubbleManager final : public engine::Behaviour {
public:
    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void RemapReferences(const engine::CloneMap& map) override;
    // Pushes the bubble down once, never below -0.85; the next rising step is skipped.
    void MoveDown();

    engine::ParticleSystem* splashParticle = nullptr;
    engine::GameObject* questionTextObject = nullptr;
    engine::GameObject* questionTextShadowObject = nullptr;
    engine::TextMesh* questionTextMesh = nullptr;
    engine::TextMesh* questionTextShadowMesh = nullptr;
    float speed = 0.1f;
    engine::Rigidbody* rb = nullptr;
    bool skipMovement = false;
    bool bubbleSplashed = false;
    float bubbleLifeTime = 0;
};

}  // namespace flonkit
