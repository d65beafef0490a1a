// What a behaviour learns about a solid contact when it begins: the other collider, its object
// and body, how fast the two met and where they touch. Filled by the physics world after a
// step and passed to Behaviour::OnCollisionEnter on both sides.
#pragma once

#include <array>

#include "engine/math/Vector.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    Vector3 point;   // world position (z = 0, the play plane)
    Vector3 normal;  // unit, pointing from the other collider towards this one
    float separation = 0;  // negative while the shapes overlap (world units)
};

struct Collision {
    Collider* collider = nullptr;       // the other collider
    GameObject* gameObject = nullptr;   // the other collider's object (name, tag)
    Rigidbody* rigidbody = nullptr;     // the other collider's body; nullptr for a static collider
    Collider* thisCollider = nullptr;   // the receiving side's own collider
    // The other body's velocity minus this one's at the first contact point, in units per
    // second, taken before the step resolved the contact.
    Vector3 relativeVelocity;
    int contactCount = 0;
    std::array<ContactPoint, 2> contacts{};

    const ContactPoint& GetContact(int index) const { return contacts[static_cast<std::size_t>(index)]; }
};

}  // namespace engine
