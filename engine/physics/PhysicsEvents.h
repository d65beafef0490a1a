// Hands physics events to behaviours: both the collider's object and, for a collider on a
// child of its body, the body's object. Used by the world after each step; game code never
// calls these.
#pragma once

namespace engine {

class Collider;
struct Collision;

// `self` is told that `other` entered (or left) it.
void DeliverTrigger(bool enter, Collider& self, Collider& other);
// `self` is told about a solid contact that began; `collision` describes the other side.
void DeliverCollision(Collider& self, const Collision& collision);

}  // namespace engine
