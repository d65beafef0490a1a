// Where an object is: local position, rotation and scale under its parent, and the world pose
// derived from them. Parent and children live on the object; the transform reads them from there.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner);
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& Object() const { return *owner_; }

    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        Touch();
    }
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q.Normalized();
        Touch();
    }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        Touch();
    }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) {
        localRotation_ = Quaternion::Euler(degrees);
        Touch();
    }

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // Product of the scales down the chain (exact without rotated non-uniform parents).
    Vector3 LossyScale() const;
    void SetPositionAndRotation(Vector3 world, Quaternion rotation) {
        SetPosition(world);
        SetRotation(rotation);
    }

    // Turns by Euler angles (degrees) about the object's own axes or the world's.
    void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
    void RotateAround(Vector3 axis, float degrees, Space relativeTo = Space::Self);
    void Translate(Vector3 by, Space relativeTo = Space::Self);

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }

    Transform* Parent() const;
    // Makes this a child of `parent` (or a root for nullptr), placed last among its children.
    // With worldPositionStays the world pose is kept, otherwise the local pose.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform& Child(int index) const;
    // The descendant at a path of child names ("UIP_Window/Gifts/PFX_StageLight"), or nullptr.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

    // Change ticks. Every write to a local pose, and every change of parent, takes the next
    // tick of the scene's clock. A reader that keeps the tick it last looked at (Tick()) learns
    // from ChangedSince whether this transform or one of its parents has been written since,
    // without working out any world pose.
    std::uint64_t Tick() const { return *clock_; }
    bool ChangedSince(std::uint64_t tick) const;
    // Whether this transform itself, not counting its parents, has been written since `tick`.
    bool WrittenSince(std::uint64_t tick) const { return changed_ > tick; }

private:
    friend class Scene;  // a new parent counts as a change
    void Touch() { changed_ = ++*clock_; }

    GameObject* owner_;
    std::uint64_t* clock_;
    std::uint64_t changed_ = 0;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
};

}  // namespace engine
