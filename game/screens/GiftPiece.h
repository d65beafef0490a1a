// A half of the gift box as the screen throws it: a body of its own in the box's space (one
// unit is the box's height), with a mass, a velocity, gravity that can be switched off and an
// explosion-style push, stepped with the physics. The UI cannot carry the engine's rigid
// bodies (they live in the game world's units and gravity), so the box's halves carry this
// instead; it pushes exactly as engine::Rigidbody::AddExplosionForce does. Its turn about the
// vertical axis is drawn as the width a turning box shows.
#pragma once

#include "engine/math/Vector.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

class GiftPiece final : public engine::Behaviour {
public:
    float mass = 0.1f;    // kilograms
    float gravity = -30;  // units per second squared, while UseGravity
    engine::Vector3 velocity{};

    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use) { useGravity_ = use; }
    // Degrees about the vertical axis.
    float Yaw() const { return yaw_; }
    void SetYaw(float degrees);
    void SetLocalPosition(engine::Vector3 position);
    engine::Vector3 Position() const;

    // A push of `force` newtons through the next step away from `centre`, taken
    // `upwardsModifier` units lower; fading to nothing at `radius` (0: no fading).
    void AddExplosionForce(float force, engine::Vector3 centre, float radius, float upwardsModifier);

    void FixedUpdate() override;

private:
    bool useGravity_ = false;
    float yaw_ = 0;
    engine::Vector3 pendingForce_{};
};

}  // namespace flonkit
