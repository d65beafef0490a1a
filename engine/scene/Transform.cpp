/*
 * Works out world poses by recursing up the parent chain on every call, and converts world-space
 * writes back into local values, so no world pose is cached. Parents and children are looked up
 * through the owning object. Pose writes finish by stamping this transform from a clock that
 * belongs to the scene; its children are not stamped, so readers look upwards for changes.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Transform::Transform(GameObject& owner) : owner_(&owner), clock_(&owner.GetScene().transformClock_) { Touch(); }

// With a parent stamped 7 and this transform stamped 3, ChangedSince(5) is true although
// WrittenSince(5) is false.
bool Transform::ChangedSince(std::uint64_t tick) const {
    for (const GameObject* o = owner_; o; o = o->parent_)
        if (o->transform_.WrittenSince(tick)) return true;
    return false;
}

Transform* Transform::Parent() const {
    GameObject* p = owner_->Parent();
    return p ? &p->GetTransform() : nullptr;
}

Vector3 Transform::Position() const {
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
    const Transform* parent = Parent();
    localPosition_ = parent ? parent->InverseTransformPoint(world) : world;
    Touch();
}

Quaternion Transform::Rotation() const {
    const Transform* parent = Parent();
    // Products of unit rotations stay unit to float precision; setters normalise what they store.
    return parent ? parent->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
    const Transform* parent = Parent();
    // World is parent * local, so the parent's inverse must go on the left; quaternion products do
    // not commute.
    localRotation_ = parent ? (parent->Rotation().Inverse() * world).Normalized() : world.Normalized();
    Touch();
}

Vector3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? parent->LossyScale().Scale(localScale_) : localScale_;
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
    Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the other branch puts the
        // turn on the left, for the world's.
        localRotation_ = (localRotation_ * turn).Normalized();
        Touch();
    } else {
        SetRotation(turn * Rotation());
    }
}

void Transform::RotateAround(Vector3 axis, float degrees, Space relativeTo) {
    Quaternion turn = Quaternion::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self) {
        localRotation_ = (localRotation_ * turn).Normalized();
        Touch();
    } else {
        SetRotation(turn * Rotation());
    }
}

void Transform::Translate(Vector3 by, Space relativeTo) {
    if (relativeTo == Space::World) {
        SetPosition(Position() + by);
    } else {
        // The offset is rotated but not scaled, so its length is in world units even under a
        // scaled parent.
        SetPosition(Position() + Rotation() * by);
    }
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotate, then move: with position (10,0,0), scale 2 and no rotation, (1,0,0)
    // becomes (12,0,0).
    Vector3 inParent = localPosition_ + localRotation_ * localScale_.Scale(local);
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Transform* parent = Parent();
    Vector3 inParent = parent ? parent->InverseTransformPoint(world) : world;
    Vector3 p = localRotation_.Inverse() * (inParent - localPosition_);
    // An axis scaled to zero has no inverse; it yields 0 instead of infinity or NaN.
    auto safe = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
    return {safe(p.x, localScale_.x), safe(p.y, localScale_.y), safe(p.z, localScale_.z)};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Read before reparenting, because afterwards Parent() gives the new chain. The local scale is
    // left alone, so the world scale may change.
    Vector3 position = Position();
    Quaternion rotation = Rotation();
    owner_->GetScene().Reparent(*owner_, parent ? &parent->Object() : nullptr);
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
    }
}

int Transform::ChildCount() const { return static_cast<int>(owner_->Children().size()); }

Transform& Transform::Child(int index) const { return owner_->Children().at(static_cast<std::size_t>(index))->GetTransform(); }

Transform* Transform::Find(std::string_view path) const {
    GameObject* o = owner_->Find(path);
    return o ? &o->GetTransform() : nullptr;
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &ancestor) return true;
    return false;
}

}  // namespace engine
