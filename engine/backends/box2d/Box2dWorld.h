// The Box2D side of the physics world: the records behind Rigidbody and Collider, the b2World,
// the contact collection and the table of touching pairs that turns Box2D's contacts (and our
// own overlap tests for kinematic bodies) into enter and exit events. Only the backend's
// sources include this header.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Weak.h"

namespace engine {

class GameObject;

// One b2Body: a Rigidbody's, or the own static body of a collider without one.
struct PhysicsBody {
    b2Body* body = nullptr;
    Rigidbody* rigidbody = nullptr;   // nullptr for a static collider's body
    Collider* staticOwner = nullptr;  // the collider that owns a static body
    std::vector<Collider*> colliders;
    // The pose last exchanged with the transform: a difference means code moved the object.
    Vector3 syncedPos;
    Quaternion syncedRot;
    float syncedAngle = 0;  // radians, the body's angle when synced
    // The transforms' tick when the pose and the shapes' placements were last compared: while
    // neither the object nor a collider's object (nor a parent) has been written since, both
    // are known to be unchanged. 0: never compared.
    std::uint64_t syncedTick = 0;
    // Poses at the end of the last two steps, for drawing between steps.
    Vector3 prevPos, curPos;
    Quaternion prevRot, curRot;
    bool hasMove = false, hasMoveRot = false;
    Vector3 movePos;
    Quaternion moveRot;

    GameObject& Object() const;
};

// Where a collider's shapes sit on their body and how they were built.
struct Placement {
    Vector2 offset;  // the collider object's origin in the body's frame
    float angle = 0; // radians, its turn relative to the body
    Vector2 scale{1, 1};
    bool operator==(const Placement&) const = default;
};

struct PhysicsShapes {
    PhysicsBody* owner = nullptr;        // the body the fixtures are on, nullptr when out of the world
    std::unique_ptr<PhysicsBody> own;    // the static body, when the collider has no Rigidbody
    std::vector<b2Fixture*> fixtures;
    Placement built;
    bool pending = false;                // waits to be attached at the next step
};

// A contact as Box2D reported it during the step.
struct ContactHint {
    bool begin = true;
    Collider* a = nullptr;
    Collider* b = nullptr;
    int count = 0;
    b2Vec2 points[2];
    float separations[2] = {0, 0};
    b2Vec2 normal{0, 0};  // from a to b
    b2Vec2 velocityA{0, 0}, velocityB{0, 0};
};

struct TouchingPair {
    Collider* a;
    Collider* b;
    bool trigger;
    // Steps until the pair is confirmed after its body changed kind or a shape was rebuilt:
    // Box2D makes the new contact at the end of one step and evaluates it in the next.
    int recheck;
};

struct PairKey {
    std::uintptr_t lo, hi;
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const { return std::hash<std::uintptr_t>()(k.lo * 31 + k.hi); }
};

struct PendingEvent {
    enum class Kind : std::uint8_t { Enter, Exit, Collide };
    Kind kind;
    Weak<Collider> a, b;
    ContactHint contact;
};

struct PhysicsWorldImpl final : b2ContactListener {
    PhysicsWorldImpl(PhysicsWorld& owner, PhysicsSettings settings);
    ~PhysicsWorldImpl() override;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    void Step(float dt);

    // Bodies and shapes, for Rigidbody and Collider.
    void CreateBody(Rigidbody& rb);
    void DestroyBody(Rigidbody& rb);
    void Attach(Collider& c);
    void Detach(Collider& c);
    void Rebuild(Collider& c);
    void UpdateMass(PhysicsBody& b);
    void MarkRecheck(const PhysicsBody& b);

    PhysicsWorld& owner;
    PhysicsSettings settings;
    b2World world;
    std::vector<PhysicsBody*> bodies;
    std::vector<Collider*> pending;
    std::vector<Collider*> attaching;  // the pending list being worked through; keeps its room
    std::vector<TouchingPair> pairs;
    std::vector<ContactHint> hints;
    std::vector<PendingEvent> events;
    bool stepping = false;

private:
    static Rigidbody* NearestRigidbody(const Collider& c);
    Placement PlacementOf(const Collider& c, const PhysicsBody& b) const;
    void CreateFixtures(Collider& c, PhysicsBody& b, const Placement& p);
    void DestroyFixtures(Collider& c);
    void AddBodyRecord(PhysicsBody& b);
    void RemoveBodyRecord(PhysicsBody& b);
    void WakeAround(const PhysicsBody& b);
    bool AnyDynamicAsleep() const;
    static bool TransformsChanged(const PhysicsBody& b);

    void AttachPending();
    void SyncFromTransforms();
    void ApplyMoves(float dt);
    void WriteBack();
    void UpdatePairs();
    void FindKinematicOverlaps();
    void Deliver();

    TouchingPair* FindPair(const Collider* a, const Collider* b);
    void AddPair(Collider* a, Collider* b);
    void RemovePair(std::size_t index);
    void DropPairsOf(const Collider* c);
    bool Touching(const TouchingPair& p) const;
    void QueueEvent(PendingEvent::Kind kind, const ContactHint& hint);
};

// Conversions between the game's 3-D poses and Box2D's plane.
inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline b2Vec2 ToB2(Vector3 v) { return {v.x, v.y}; }
// The turn about z of a rotation (its twist), in radians.
float TwistAngle(Quaternion q);

}  // namespace engine
