#include "engine/physics/Rigidbody.h"

namespace engine {

void Rigidbody::AddExplosionForce(float force, Vector3 centre, float radius, float upwardsModifier, ForceMode mode) {
    if (!HasBody() || IsKinematic()) return;
    // A centre taken lower pushes the body upwards as well as away.
    Vector3 from{centre.x, centre.y - upwardsModifier, 0};
    Vector3 at = Position();
    Vector3 away{at.x - from.x, at.y - from.y, 0};
    float distance = away.Length();
    float falloff = 1;
    if (radius > 0) {
        if (distance > radius) return;
        falloff = 1 - distance / radius;
    }
    // A body sitting on the centre is thrown straight up.
    Vector3 direction = distance > 1e-6f ? away / distance : Vector3::Up();
    AddForce(direction * (force * falloff), mode);
}

}  // namespace engine
