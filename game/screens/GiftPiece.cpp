#include "game/screens/GiftPiece.h"

#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/math/Portable.h"
#include "engine/scene/GameObject.h"

namespace flonkit {

void GiftPiece::SetYaw(float degrees) {
    yaw_ = degrees;
    // A square box turned by yaw shows |cos| + |sin| of its width, at most sqrt 2.
    float rad = degrees * std::numbers::pi_v<float> / 180;
    engine::portable::SineCosine sc = engine::portable::SinCos(rad);
    float width = (std::fabs(sc.cos) + std::fabs(sc.sin)) / std::numbers::sqrt2_v<float>;
    engine::Vector3 scale = GetTransform().LocalScale();
    GetTransform().SetLocalScale({width, scale.y, scale.z});
}

void GiftPiece::SetLocalPosition(engine::Vector3 position) { GetTransform().SetLocalPosition(position); }

engine::Vector3 GiftPiece::Position() const { return GetTransform().LocalPosition(); }

void GiftPiece::AddExplosionForce(float force, engine::Vector3 centre, float radius, float upwardsModifier) {
    engine::Vector3 from{centre.x, centre.y - upwardsModifier, 0};
    engine::Vector3 at = Position();
    engine::Vector3 away{at.x - from.x, at.y - from.y, 0};
    float distance = away.Length();
    float falloff = 1;
    if (radius > 0) {
        if (distance > radius) return;
        falloff = 1 - distance / radius;
    }
    engine::Vector3 direction = distance > 1e-6f ? away / distance : engine::Vector3::Up();
    pendingForce_ = pendingForce_ + direction * (force * falloff);
}

void GiftPiece::FixedUpdate() {
    float dt = GetEngine().GetTime().FixedDeltaTime();
    velocity = velocity + pendingForce_ * (dt / mass);
    pendingForce_ = {};
    if (useGravity_) velocity.y += gravity * dt;
    if (velocity.x == 0 && velocity.y == 0) return;
    engine::Vector3 p = Position();
    SetLocalPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
}

}  // namespace flonkit
