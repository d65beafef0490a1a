// The physics world of one engine: every Rigidbody and Collider of its scene, stepped by Box2D
// once per physics step, with the physics events delivered after the step. Components find it
// with engine.SystemOf<PhysicsWorld>(), so nothing needs to install it. It knows nothing of
// drawing: the renderer asks it for interpolated poses.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/System.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

class Engine;
class GameObject;
struct PhysicsWorldImpl;

struct PhysicsSettings {
    Vector3 gravity{0, -9.81f, 0};  // units/s²; z ignored
    int velocityIterations = 8;
    int positionIterations = 3;
    bool allowSleeping = true;      // resting bodies stop being simulated until touched or moved
};

class PhysicsWorld final : public System {
public:
    explicit PhysicsWorld(Engine& engine, PhysicsSettings settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Engine& GetEngine() const { return engine_; }
    Vector3 Gravity() const;
    void SetGravity(Vector3 gravity);

    // One step of `stepSeconds`: code-moved transforms and pending moves go to the bodies, the
    // world is stepped, moved bodies write their transforms, then the events are delivered.
    void FixedStep(float stepSeconds) override;

    // The pose of an object that carries a Rigidbody, between the last two steps (alpha 0..1).
    // False, with the outputs untouched, when the object has no body in this world.
    bool InterpolatedPose(const GameObject& object, float alpha, Vector3& position, Quaternion& rotation) const;

    // Bodies in the world: one per Rigidbody and one per static collider.
    std::size_t BodyCount() const;
    // Collider pairs currently touching or overlapping, as the events have reported them.
    std::size_t TouchingPairCount() const;

    // The backend's state; only Rigidbody, Collider and the backend use it.
    PhysicsWorldImpl& Impl() { return *impl_; }

private:
    Engine& engine_;
    std::unique_ptr<PhysicsWorldImpl> impl_;
};

}  // namespace engine
