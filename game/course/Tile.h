// A hoop tile's hoop and its laser. Two trigger volumes inside the hoop recognise a pass and
// score it; the rim bounces the ball back or lets it rest; a passed hoop switches its laser's
// death volume off, fades the laser and shrinks away; a hoop can move up and down.
#pragma once

#include <string>

#include "engine/math/Vector.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

class ScoreTrigger;

class Tile final : public engine::Behaviour {
public:
    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Starts moving between two heights (the upper end first).
    void ActivateMovement(engine::Vector3 start, engine::Vector3 end);
    // Told by the hoop's triggers on every entry and exit of the ball.
    void NotifyTriggerEvent(const std::string& triggerName, bool triggerStatus);
    void ClearHoop();

    int Index = 0;
    engine::GameObject* laserMesh = nullptr;
    engine::MaterialRef laserMaterial;
    bool destroyStarted = false;
    bool killMePlease = false;
    std::string firstTriggeredTrigger;
    ScoreTrigger* trigger1 = nullptr;
    ScoreTrigger* trigger2 = nullptr;
    engine::Vector3 movementStartPoint{0, 0, 0};
    engine::Vector3 movementEndPoint{0, 0, 0};
    engine::LineRenderer* movementLine = nullptr;
    bool movementActive = false;
    float movementSpeed = 1.5f;

    // A rim hit this far or more on the near (+x) side of the hoop's centre throws the ball back.
    static constexpr float kNearRimOffset = 1.425f;
};

// One of the hoop's two trigger volumes; reports the ball's entries and exits to its Tile.
class ScoreTrigger final : public engine::Behaviour {
public:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    Tile* hoopTile = nullptr;
    bool triggerActive = false;
};

// A volume that ends the run when the ball enters it during a run.
class DeathTrigger final : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace flonkit
