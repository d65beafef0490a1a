// Bodies and shapes: making and unmaking b2Bodies and fixtures for Rigidbody and Collider, and
// those components' calls that reach Box2D.
#include <algorithm>
#include <cmath>

#include "engine/backends/box2d/Box2dWorld.h"
#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/math/Portable.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// Turns `v` counter-clockwise by `angle` radians: (1, 0) turned by a quarter circle becomes (0,
// 1). SinCos hands back the sine first, so the order of the binding matters.
Vector2 Rotate(Vector2 v, float angle) {
    auto [s, c] = portable::SinCos(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Box2D stops loudly on degenerate polygons; such pieces are left out instead.
bool MakePolygonShape(const ShapePart& part, b2PolygonShape& out) {
    b2Vec2 pts[b2_maxPolygonVertices];
    int n = 0;
    // The two factors cancel, so `weld` is exactly one b2_linearSlop. A point within that distance
    // of one already kept is dropped, which can turn a thin quad into a triangle or into nothing
    // usable.
    const float weld = 0.5f * b2_linearSlop * 2.0f;
    for (int i = 0; i < part.count && n < b2_maxPolygonVertices; ++i) {
        b2Vec2 v = ToB2(part.points[static_cast<std::size_t>(i)]);
        bool unique = true;
        for (int j = 0; j < n && unique; ++j) unique = b2DistanceSquared(v, pts[j]) > weld * weld;
        if (unique) pts[n++] = v;
    }
    if (n < 3) return false;
    float area = 0;
    for (int i = 0; i < n; ++i) area += b2Cross(pts[i], pts[(i + 1) % n]);
    // The shoelace sum is twice the signed area, so it is halved, and its absolute value lets
    // either winding pass. Three or more distinct points on one line give about zero and are
    // rejected here.
    if (std::fabs(area) * 0.5f < b2_linearSlop * b2_linearSlop) return false;
    out.Set(pts, n);
    return true;
}

}  // namespace

// --- records ------------------------------------------------------------------------------------

void PhysicsWorldImpl::AddBodyRecord(PhysicsBody& b) {
    // Box2D hands this pointer back as a bare integer, so the record must stay at one address
    // while the body lives. `bodies` owns nothing: a record belongs to its Rigidbody's `body_` or
    // to its collider's `own`.
    b.body->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(&b);
    bodies.push_back(&b);
}

void PhysicsWorldImpl::RemoveBodyRecord(PhysicsBody& b) {
    // Erase in place rather than swap, so the step keeps visiting bodies in creation order.
    auto it = std::find(bodies.begin(), bodies.end(), &b);
    if (it != bodies.end()) bodies.erase(it);
    // This also frees every fixture on the body, so callers clear the fixture lists of the
    // colliders concerned first; otherwise those lists would keep dangling pointers.
    world.DestroyBody(b.body);
    b.body = nullptr;
}

// Starts at the collider's own object and climbs to the root; the first active Rigidbody with a
// live body wins. One whose `body_` is not set yet is passed over, and nullptr sends Attach to a
// static body.
Rigidbody* PhysicsWorldImpl::NearestRigidbody(const Collider& c) {
    for (const GameObject* o = &c.Object(); o; o = o->Parent())
        for (auto& component : o->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(component.get()); rb && rb->IsActiveAndEnabled() && rb->body_)
                return rb;
    return nullptr;
}

Placement PhysicsWorldImpl::PlacementOf(const Collider& c, const PhysicsBody& b) const {
    Placement p;
    const GameObject& bodyObject = b.Object();
    const GameObject& own = c.Object();
    Vector3 scale = own.GetTransform().LossyScale();
    p.scale = {scale.x, scale.y};
    // On the body's own object only the scale matters; offset and angle keep their defaults.
    if (&own == &bodyObject) return p;
    // Walk up to the body's object composing local poses: exact, and free of world rounding.
    Vector3 at{};
    Quaternion turn{};
    for (const GameObject* o = &own; o && o != &bodyObject; o = o->Parent()) {
        const Transform& t = o->GetTransform();
        // Each pass takes `at` from the child's space into the parent's. A collider at (1, 0)
        // under a parent at (2, 0) with scale 2 and a quarter turn goes from (1, 0) to (2, 0) +
        // (0, 2) = (2, 2).
        at = t.LocalPosition() + t.LocalRotation() * t.LocalScale().Scale(at);
        turn = t.LocalRotation() * turn;
    }
    Vector3 bodyScale = bodyObject.GetTransform().LossyScale();
    // The walk stops before the body's object, so its scale is applied here, because a b2Body has
    // none. Its position and rotation stay out: the b2Body carries those itself.
    p.offset = {at.x * bodyScale.x, at.y * bodyScale.y};
    p.angle = TwistAngle(turn);
    return p;
}

// Appends to the collider's fixture list without clearing it, so the list must be empty on entry.
// Pieces too small for Box2D are skipped, which means a collider can have an owner and yet no
// fixtures.
void PhysicsWorldImpl::CreateFixtures(Collider& c, PhysicsBody& b, const Placement& placement) {
    std::vector<ShapePart> parts;
    c.BuildShape(placement.scale, parts);
    b2FixtureDef def;
    def.density = 1;  // spreads the mass; the body's own mass is set afterwards
    def.friction = c.Friction();
    def.restitution = c.Bounciness();
    def.isSensor = c.IsTrigger();
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    for (ShapePart& part : parts) {
        for (int i = 0; i < part.count; ++i) {
            Vector2& v = part.points[static_cast<std::size_t>(i)];
            // Moves the points from the collider's space into the body's, turning first and
            // shifting second. Scale is already in them through BuildShape. A circle's centre is
            // points[0] and takes the same path.
            v = placement.offset + Rotate(v, placement.angle);
        }
        b2CircleShape circle;
        b2PolygonShape polygon;
        b2EdgeShape edge;
        switch (part.kind) {
            case ShapePart::Kind::Circle:
                circle.m_p = ToB2(part.points[0]);
                circle.m_radius = part.radius;
                def.shape = &circle;
                break;
            case ShapePart::Kind::Polygon:
                if (!MakePolygonShape(part, polygon)) continue;
                def.shape = &polygon;
                break;
            case ShapePart::Kind::Edge:
                if ((part.points[1] - part.points[0]).Length() < b2_linearSlop) continue;
                edge.SetTwoSided(ToB2(part.points[0]), ToB2(part.points[1]));
                def.shape = &edge;
                break;
        }
        // CreateFixture copies the shape, so the locals that `def.shape` points at may go out of
        // scope after this call.
        c.shapes_->fixtures.push_back(b.body->CreateFixture(&def));
    }
    c.shapes_->built = placement;
    c.shapes_->owner = &b;
}

// Leaves `owner` set, so that Rebuild can put new fixtures on the same body. Callers that really
// part the two clear it themselves.
void PhysicsWorldImpl::DestroyFixtures(Collider& c) {
    PhysicsShapes& s = *c.shapes_;
    if (s.owner)
        for (b2Fixture* f : s.fixtures) s.owner->body->DestroyFixture(f);
    s.fixtures.clear();
}

// Sets the body's total mass to the Rigidbody's, however large its shapes are, while their areas
// decide the centre and the inertia. Static and kinematic bodies are left alone. It has to run
// after every change of fixtures or body type.
void PhysicsWorldImpl::UpdateMass(PhysicsBody& b) {
    if (!b.rigidbody || b.body->GetType() != b2_dynamicBody) return;
    // Goes back to the mass that follows from density 1 before scaling. Without this a second call
    // would read the mass data set by the first and scale the inertia again.
    b.body->ResetMassData();
    float area = 0;
    for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData md;
        f->GetMassData(&md);
        // With density 1 a fixture's mass is its area, so this sums areas. Triggers count as well,
        // and edges add nothing.
        area += md.mass;
    }
    b2MassData md;
    float mass = b.rigidbody->Mass();
    if (area > 1e-9f) {
        b.body->GetMassData(&md);
        // Inertia grows in proportion to mass: shapes with a total area of 2 on a body of mass 6
        // give k = 3, so the inertia is tripled and the centre stays where it was.
        float k = mass / area;
        md.mass = mass;
        md.I *= k;
    } else {
        md.mass = mass;
        md.center = {0, 0};
        md.I = 0;  // lines and empty bodies do not turn
    }
    b.body->SetMassData(&md);
}

// --- bodies -------------------------------------------------------------------------------------

void PhysicsWorldImpl::CreateBody(Rigidbody& rb) {
    auto record = std::make_unique<PhysicsBody>();
    PhysicsBody& b = *record;
    b.rigidbody = &rb;
    Transform& t = rb.GetTransform();
    // All three poses start equal, so interpolation before the first step yields the starting pose
    // rather than a blend from the origin.
    b.syncedPos = b.prevPos = b.curPos = t.Position();
    b.syncedRot = b.prevRot = b.curRot = t.Rotation();
    b.syncedAngle = TwistAngle(b.syncedRot);
    b2BodyDef def;
    def.type = rb.IsKinematic() ? b2_kinematicBody : b2_dynamicBody;
    def.position = ToB2(b.syncedPos);
    def.angle = b.syncedAngle;
    def.gravityScale = rb.UseGravity() ? 1.0f : 0.0f;
    def.linearDamping = rb.Drag();
    def.angularDamping = rb.AngularDrag();
    def.fixedRotation = rb.FreezeRotation();
    if (!rb.SleepingAllowed()) def.allowSleep = false;
    b.body = world.CreateBody(&def);
    AddBodyRecord(b);
    // From here the Rigidbody owns the record. This must come before the loop below, since
    // NearestRigidbody ignores a Rigidbody without `body_` and the colliders would not find this
    // one.
    rb.body_ = record.release();
    // Colliders already in the world below this body (on its own object before it came alive,
    // or on children) now belong to it.
    for (Collider* c : rb.Object().GetComponentsInChildren<Collider>()) {
        if (!c->IsActiveAndEnabled() || !c->shapes_ || NearestRigidbody(*c) != &rb) continue;
        if (c->shapes_->owner == &b) continue;
        // Attach does nothing for a collider that still has an owner, so the old tie goes first.
        // Detach also takes a collider without an owner off the pending list.
        Detach(*c);
        Attach(*c);
    }
    // Attach updates the mass for each collider it adds; this call covers a body that received
    // none.
    UpdateMass(b);
}

void PhysicsWorldImpl::DestroyBody(Rigidbody& rb) {
    PhysicsBody& b = *rb.body_;
    // Unties the colliders by hand instead of through Detach, which would erase from `b.colliders`
    // while this loop walks it.
    for (Collider* c : b.colliders) {
        DropPairsOf(c);
        c->shapes_->fixtures.clear();  // they go with the body
        c->shapes_->owner = nullptr;
        // Still switched on: it falls back to the next body up, or static, at the next step.
        if (c->IsActiveAndEnabled() && !c->shapes_->pending) {
            // The flag mirrors membership of `pending`, so a collider is never queued twice.
            c->shapes_->pending = true;
            pending.push_back(c);
        }
    }
    b.colliders.clear();
    RemoveBodyRecord(b);
    delete rb.body_;
    rb.body_ = nullptr;
}

// --- colliders ----------------------------------------------------------------------------------

void PhysicsWorldImpl::Attach(Collider& c) {
    if (!c.shapes_) c.shapes_ = new PhysicsShapes();
    PhysicsShapes& s = *c.shapes_;
    // Already attached, so a repeated call changes nothing. To move a collider to another body,
    // call Detach first.
    if (s.owner) return;
    PhysicsBody* target = nullptr;
    if (Rigidbody* rb = NearestRigidbody(c)) {
        target = rb->body_;
    } else {
        // With no Rigidbody above it, the collider gets a static body of its own, owned through
        // its PhysicsShapes and placed at its object's pose.
        if (!s.own) s.own = std::make_unique<PhysicsBody>();
        PhysicsBody& b = *s.own;
        b.staticOwner = &c;
        Transform& t = c.GetTransform();
        b.syncedPos = b.prevPos = b.curPos = t.Position();
        b.syncedRot = b.prevRot = b.curRot = t.Rotation();
        b.syncedAngle = TwistAngle(b.syncedRot);
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToB2(b.syncedPos);
        def.angle = b.syncedAngle;
        b.body = world.CreateBody(&def);
        // Writes into the b2Body's user data, so the body must exist by now.
        AddBodyRecord(b);
        target = &b;
    }
    CreateFixtures(c, *target, PlacementOf(c, *target));
    target->colliders.push_back(&c);
    if (target->rigidbody) {
        UpdateMass(*target);
        target->body->SetAwake(true);
    } else {
        WakeAround(*target);
    }
}

void PhysicsWorldImpl::Detach(Collider& c) {
    if (!c.shapes_) return;
    PhysicsShapes& s = *c.shapes_;
    // Comes before the owner check because a collider queued by DestroyBody has no owner.
    // Returning first would leave its pointer in `pending` after the collider is gone.
    if (s.pending) {
        pending.erase(std::remove(pending.begin(), pending.end(), &c), pending.end());
        s.pending = false;
    }
    PhysicsBody* b = s.owner;
    if (!b) return;
    DropPairsOf(&c);
    if (b == s.own.get()) {
        // The fixtures die with the static body, so the list is only emptied. The reset below
        // frees the record, and `b` must not be used after it.
        s.fixtures.clear();
        b->colliders.clear();
        RemoveBodyRecord(*b);
        s.own.reset();
    } else {
        DestroyFixtures(c);
        b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), &c), b->colliders.end());
        // The remaining colliders now share the whole mass, so centre and inertia have to be
        // worked out again.
        UpdateMass(*b);
        b->body->SetAwake(true);
    }
    s.owner = nullptr;
}

// Replaces the fixtures on the same body after a change of shape, material or trigger flag. The
// owner and its collider list stay as they are, and a collider without an owner is left alone.
void PhysicsWorldImpl::Rebuild(Collider& c) {
    PhysicsShapes& s = *c.shapes_;
    PhysicsBody* b = s.owner;
    if (!b) return;
    // Turning into a trigger or back is a different kind of pair: start over.
    bool kindChanged = !s.fixtures.empty() && s.fixtures.front()->IsSensor() != c.IsTrigger();
    if (kindChanged) DropPairsOf(&c);
    DestroyFixtures(c);
    CreateFixtures(c, *b, PlacementOf(c, *b));
    // New fixtures mean that Box2D's old contacts are gone, while the pairs kept here live on.
    // Each one that names this collider on either side is marked to be checked again.
    for (auto& p : pairs)
        if (p.a == &c || p.b == &c) p.recheck = 2;
    if (b->rigidbody) {
        UpdateMass(*b);
        b->body->SetAwake(true);
    } else {
        WakeAround(*b);
    }
}

// --- Collider -----------------------------------------------------------------------------------

Collider::Collider(const Collider& other)
    : Component(other),
      isTrigger_(other.isTrigger_),
      center_(other.center_),
      friction_(other.friction_),
      bounciness_(other.bounciness_) {}

// Detach must run before the delete, since it reads `shapes_` to find the owner, the fixtures and
// a possible static body. `world_` is null for a collider that was never enabled.
Collider::~Collider() {
    if (world_) world_->Impl().Detach(*this);
    delete shapes_;
}

void Collider::OnEnable() {
    // Events hold the collider through a handle; making its token now keeps that allocation
    // in the frame that made the collider rather than the one it is first touched in.
    Life().Share();
    if (!world_) world_ = &GetEngine().SystemOf<PhysicsWorld>();
    world_->Impl().Attach(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Impl().Detach(*this);
}

void Collider::ShapeChanged() {
    // Without an owner there is nothing to rebuild, and the change is not lost: the next Attach
    // builds the shape from the current values.
    if (world_ && shapes_ && shapes_->owner) world_->Impl().Rebuild(*this);
}

// Null for a collider on its own static body too, as that record has no Rigidbody.
Rigidbody* Collider::AttachedRigidbody() const { return shapes_ && shapes_->owner ? shapes_->owner->rigidbody : nullptr; }

bool Collider::IsInWorld() const { return shapes_ && shapes_->owner && IsActiveAndEnabled(); }

// --- Rigidbody ----------------------------------------------------------------------------------

Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      isKinematic_(other.isKinematic_),
      useGravity_(other.useGravity_),
      freezeRotation_(other.freezeRotation_),
      sleepingAllowed_(other.sleepingAllowed_),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_) {}

// DestroyBody frees the record and nulls `body_`, so the delete after it then does nothing.
Rigidbody::~Rigidbody() {
    if (world_ && body_) world_->Impl().DestroyBody(*this);
    delete body_;
}

void Rigidbody::OnEnable() {
    if (!world_) world_ = &GetEngine().SystemOf<PhysicsWorld>();
    if (!body_) world_->Impl().CreateBody(*this);
}

// The whole body goes, and its velocity and any waiting move with it. Enabling again builds a new
// one at rest at the Transform's pose.
void Rigidbody::OnDisable() {
    if (world_ && body_) world_->Impl().DestroyBody(*this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    if (!body_) return;
    b2Body* b = body_->body;
    b->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    b->SetLinearVelocity({0, 0});
    b->SetAngularVelocity(0);
    // Box2D's SetType resets the mass from the fixtures' density, so the Rigidbody's own mass has
    // to be put back.
    world_->Impl().UpdateMass(*body_);
    b->SetAwake(true);
    // Box2D dropped this body's contacts; the pairs stay and are confirmed after the next step.
    world_->Impl().MarkRecheck(*body_);
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    if (!body_) return;
    body_->body->SetGravityScale(use ? 1.0f : 0.0f);
    // A sleeping body is not simulated and would hang in place despite the new gravity scale.
    body_->body->SetAwake(true);
}

void Rigidbody::SetMass(float kilograms) {
    // Keeps the mass above zero, since Box2D turns a dynamic body's mass of zero or less into 1.
    // The value is stored even without a body, for UpdateMass to use once there is one.
    mass_ = std::max(kilograms, 1e-6f);
    if (body_) world_->Impl().UpdateMass(*body_);
}

void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    if (body_) body_->body->SetLinearDamping(drag_);
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.0f);
    if (body_) body_->body->SetAngularDamping(angularDrag_);
}

void Rigidbody::SetSleepingAllowed(bool allowed) {
    sleepingAllowed_ = allowed;
    if (!body_) return;
    body_->body->SetSleepingAllowed(allowed);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (!body_) return;
    body_->body->SetFixedRotation(freeze);
    // SetFixedRotation makes Box2D recompute the mass from density, which would otherwise replace
    // the mass set here.
    world_->Impl().UpdateMass(*body_);
}

Vector3 Rigidbody::Velocity() const {
    if (!body_) return {};
    b2Vec2 v = body_->body->GetLinearVelocity();
    return {v.x, v.y, 0};
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    // Ignored, not remembered, when there is no body or it is kinematic.
    if (!body_ || isKinematic_) return;
    body_->body->SetLinearVelocity(ToB2(velocity));
    body_->body->SetAwake(true);
}

float Rigidbody::AngularVelocity() const { return body_ ? body_->body->GetAngularVelocity() * kRadToDeg : 0.0f; }

void Rigidbody::SetAngularVelocity(float degreesPerSecond) {
    if (!body_ || isKinematic_) return;
    body_->body->SetAngularVelocity(degreesPerSecond * kDegToRad);
    body_->body->SetAwake(true);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!body_ || isKinematic_) return;
    b2Body* b = body_->body;
    b2Vec2 f = ToB2(force);
    // On a body of mass 2, an Impulse of 6 adds 3 to the speed, while a VelocityChange of 6 adds
    // the full 6. Acceleration multiplies by the mass so that Box2D's division by it cancels out.
    switch (mode) {
        case ForceMode::Force: b->ApplyForceToCenter(f, true); break;
        case ForceMode::Acceleration: b->ApplyForceToCenter(b->GetMass() * f, true); break;
        case ForceMode::Impulse: b->ApplyLinearImpulseToCenter(f, true); break;
        case ForceMode::VelocityChange:
            b->SetLinearVelocity(b->GetLinearVelocity() + f);
            b->SetAwake(true);
            break;
    }
}

void Rigidbody::AddTorque(float torque, ForceMode mode) {
    // The freeze check is needed for VelocityChange, which writes the angular velocity directly
    // and would turn even a body with fixed rotation.
    if (!body_ || isKinematic_ || freezeRotation_) return;
    b2Body* b = body_->body;
    // Force and Impulse pass the torque on unconverted; the other two modes take degrees, so a
    // VelocityChange of 180 adds pi radians per second.
    switch (mode) {
        case ForceMode::Force: b->ApplyTorque(torque, true); break;
        case ForceMode::Acceleration: b->ApplyTorque(b->GetInertia() * torque * kDegToRad, true); break;
        case ForceMode::Impulse: b->ApplyAngularImpulse(torque, true); break;
        case ForceMode::VelocityChange:
            b->SetAngularVelocity(b->GetAngularVelocity() + torque * kDegToRad);
            b->SetAwake(true);
            break;
    }
}

void Rigidbody::MovePosition(Vector3 position) {
    if (!body_) {
        GetTransform().SetPosition(position);
        return;
    }
    // Only notes the request, so Position() does not change yet and a later call replaces an
    // earlier one. Without a body the Transform moves at once.
    body_->hasMove = true;
    body_->movePos = position;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    if (!body_) {
        GetTransform().SetRotation(rotation);
        return;
    }
    body_->hasMoveRot = true;
    body_->moveRot = rotation;
}

Vector3 Rigidbody::Position() const {
    if (!body_) return GetTransform().Position();
    b2Vec2 p = body_->body->GetPosition();
    // Box2D knows no depth, so z comes from the last synced pose.
    return {p.x, p.y, body_->syncedPos.z};
}

void Rigidbody::SetPosition(Vector3 position) {
    Transform& t = GetTransform();
    t.SetPosition(position);
    if (!body_) return;
    PhysicsBody& b = *body_;
    b.body->SetTransform(ToB2(position), b.body->GetAngle());
    b.body->SetAwake(true);
    // Reads the position back from the Transform instead of keeping the argument, so the synced
    // value is exactly what the Transform reports, rounding through its parents included.
    b.syncedPos = b.curPos = t.Position();
}

Quaternion Rigidbody::Rotation() const {
    if (!body_) return GetTransform().Rotation();
    float angle = body_->body->GetAngle();
    // An unchanged angle returns the stored rotation bit for bit. Otherwise only the difference is
    // applied about z, which keeps any tilt about x and y: from 0.5 to 2.07 radians adds a turn of
    // about 90 degrees.
    if (angle == body_->syncedAngle) return body_->syncedRot;
    return (Quaternion::AngleAxis((angle - body_->syncedAngle) * kRadToDeg, {0, 0, 1}) * body_->syncedRot).Normalized();
}

void Rigidbody::SetRotation(Quaternion rotation) {
    Transform& t = GetTransform();
    t.SetRotation(rotation);
    if (!body_) return;
    PhysicsBody& b = *body_;
    b.syncedRot = b.curRot = t.Rotation();
    // The body is given this same angle below, so Rotation() finds the two equal and returns
    // `syncedRot` untouched.
    b.syncedAngle = TwistAngle(b.syncedRot);
    b.body->SetTransform(b.body->GetPosition(), b.syncedAngle);
    b.body->SetAwake(true);
}

Vector3 Rigidbody::InterpolatedPosition(float alpha) const {
    if (!body_) return GetTransform().Position();
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // Alpha 0 gives the previous pose and 1 the current one: from x = 2 to x = 4, alpha 0.25 gives
    // 2.5. The clamp rules out going past either end.
    return body_->prevPos + (body_->curPos - body_->prevPos) * alpha;
}

Quaternion Rigidbody::InterpolatedRotation(float alpha) const {
    if (!body_) return GetTransform().Rotation();
    return Nlerp(body_->prevRot, body_->curRot, std::clamp(alpha, 0.0f, 1.0f));
}

// False without a body, so a disabled Rigidbody does not count as sleeping.
bool Rigidbody::IsSleeping() const { return body_ && !body_->body->IsAwake(); }

void Rigidbody::WakeUp() {
    if (body_) body_->body->SetAwake(true);
}

}  // namespace engine
