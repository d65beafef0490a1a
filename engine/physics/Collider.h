// Colliders: the shapes of objects in the play plane (x-y, z ignored). A collider belongs to
// the nearest enabled Rigidbody on its object or above it, and is static otherwise. Sizes are
// in the object's local units and follow its lossy scale (x, y); only the rotation about z
// counts. A trigger reports overlaps instead of pushing. The Box2D side lives in the backend.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct PhysicsShapes;  // the backend's record of a collider's fixtures

// One convex piece of a collider, in the collider's own frame with its scale applied.
struct ShapePart {
    enum class Kind : std::uint8_t { Circle, Polygon, Edge };
    static constexpr int kMaxPoints = 8;
    Kind kind = Kind::Polygon;
    int count = 0;                       // points used: 1 for a circle, 2 for an edge, 3..8 for a polygon
    std::array<Vector2, kMaxPoints> points{};
    float radius = 0;                    // circles only
};

class Collider : public Component {
public:
    Collider() = default;
    // A copy takes the settings, never the original's place in the world.
    Collider(const Collider& other);
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Offset of the shape in the object's local units.
    Vector3 Center() const { return center_; }
    void SetCenter(Vector3 center);
    // Surface: friction 0..1 and bounciness (restitution) 0..1.
    float Friction() const { return friction_; }
    void SetFriction(float friction);
    float Bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);

    // The body this collider moves with, or nullptr while it is static or not in the world.
    Rigidbody* AttachedRigidbody() const;
    // The collider has its shapes in the world (enabled, on an active object, not degenerate).
    bool IsInWorld() const;

    // The collider's pieces in its own frame: `scale` is the object's lossy scale (x, y), and
    // the centre offset is applied. Degenerate pieces (zero size) are left out.
    virtual void BuildShape(Vector2 scale, std::vector<ShapePart>& out) const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // A setting that changes the shape was written: rebuild it in place, keeping its contacts.
    void ShapeChanged();

private:
    friend struct PhysicsWorldImpl;
    bool isTrigger_ = false;
    Vector3 center_{};
    float friction_ = 0.4f;
    float bounciness_ = 0;
    PhysicsWorld* world_ = nullptr;
    PhysicsShapes* shapes_ = nullptr;  // owned; made when it first enters the world
};

// An axis-aligned box of `size` (x, y used) around the centre.
class BoxCollider final : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(Vector3 size) : size_(size) {}
    Vector3 Size() const { return size_; }
    void SetSize(Vector3 size);
    void BuildShape(Vector2 scale, std::vector<ShapePart>& out) const override;

private:
    Vector3 size_{1, 1, 1};
};

// A circle of `radius`, scaled by the larger of the object's x and y scale.
class SphereCollider final : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius) : radius_(radius) {}
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    void BuildShape(Vector2 scale, std::vector<ShapePart>& out) const override;

private:
    float radius_ = 0.5f;
};

// A stadium: two half circles of `radius` joined by a box, `height` long overall along the
// axis `direction` (0 = x, 1 = y, 2 = z; along z it is seen end on, as a circle).
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() = default;
    CapsuleCollider(float radius, float height, int direction = 1)
        : radius_(radius), height_(height), direction_(direction) {}
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    int Direction() const { return direction_; }
    void SetDirection(int direction);
    void BuildShape(Vector2 scale, std::vector<ShapePart>& out) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

// A solid outline given by points in local x-y, in either winding. A convex outline becomes one
// piece (split in fans of at most eight points); a concave one is cut into triangles.
class PolygonCollider final : public Collider {
public:
    PolygonCollider() = default;
    explicit PolygonCollider(std::vector<Vector2> points) : points_(std::move(points)) {}
    const std::vector<Vector2>& Points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);
    void BuildShape(Vector2 scale, std::vector<ShapePart>& out) const override;

private:
    std::vector<Vector2> points_;
};

// A line through points in local x-y, solid from both sides (a hoop's rim, a custom mesh's
// outline); with `loop` the last point joins the first. It has no area, so it adds no mass.
class ChainCollider final : public Collider {
public:
    ChainCollider() = default;
    explicit ChainCollider(std::vector<Vector2> points, bool loop = false)
        : points_(std::move(points)), loop_(loop) {}
    const std::vector<Vector2>& Points() const { return points_; }
    void SetPoints(std::vector<Vector2> points, bool loop = false);
    bool Loop() const { return loop_; }
    void BuildShape(Vector2 scale, std::vector<ShapePart>& out) const override;

private:
    std::vector<Vector2> points_;
    bool loop_ = false;
};

}  // namespace engine
