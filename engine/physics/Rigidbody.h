// Rigid bodies: an object that the physics world moves (dynamic) or that code moves through the
// world (kinematic), in the play plane (x-y; z stays as the transform has it). Units: world
// units, seconds, kilograms; angles in degrees. The body exists while the component is enabled
// on an active object; before that, settings are kept and applied when it comes alive.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
struct PhysicsBody;  // the backend's record of a body

enum class ForceMode : std::uint8_t {
    Force,           // newtons, acting through the next step (mass-dependent)
    Acceleration,    // units/s², acting through the next step (mass-independent)
    Impulse,         // newton-seconds, at once: Δv = J / mass
    VelocityChange,  // units/s, at once: Δv = the vector
};

class Rigidbody final : public Component {
public:
    Rigidbody() = default;
    // A copy takes the settings (kinematic, gravity, mass, drags, freeze), never the body.
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // A kinematic body is moved only by code (MovePosition, SetPosition, its transform): forces,
    // impulses and velocities written to it are ignored, and switching to kinematic stops it.
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // Kilograms, at least 1e-6; the shapes only decide how it is spread.
    float Mass() const { return mass_; }
    void SetMass(float kilograms);
    // Linear and angular damping per second (0 = none).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    // The body keeps its angle whatever hits it.
    bool FreezeRotation() const { return freezeRotation_; }
    // A body that may sleep stops being simulated once it rests (when the world allows it).
    bool SleepingAllowed() const { return sleepingAllowed_; }
    void SetSleepingAllowed(bool allowed);
    void SetFreezeRotation(bool freeze);

    // Units per second; z is always 0 and ignored when written.
    Vector3 Velocity() const;
    void SetVelocity(Vector3 velocity);
    // Degrees per second about z.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // Degrees-based torque about z: newton-metres for Force, as Δω (deg/s) for VelocityChange.
    void AddTorque(float torque, ForceMode mode = ForceMode::Force);
    // A push away from `centre` that fades to nothing at `radius` (1 - distance / radius; radius
    // 0 or less means no fading); the centre is taken `upwardsModifier` units lower, which lifts
    // the push. Nothing happens beyond the radius.
    void AddExplosionForce(float force, Vector3 centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Applied at the next physics step. Kinematic: the body travels there during the step, so
    // contacts and triggers on the way see it move. Dynamic: it is put there at the start of the
    // step and keeps its velocity.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    // At once, with the transform; contacts catch up at the next step.
    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Quaternion Rotation() const;
    void SetRotation(Quaternion rotation);

    // Between the poses at the end of the last two physics steps; alpha 0..1 (the frame's
    // interpolation). Without a body: the transform's pose.
    Vector3 InterpolatedPosition(float alpha) const;
    Quaternion InterpolatedRotation(float alpha) const;

    bool IsSleeping() const;
    void WakeUp();
    // The body is in the world (enabled on an active object).
    bool HasBody() const { return body_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct PhysicsWorldImpl;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    bool freezeRotation_ = false;
    bool sleepingAllowed_ = true;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    PhysicsWorld* world_ = nullptr;
    PhysicsBody* body_ = nullptr;  // owned; exists while enabled
};

}  // namespace engine
