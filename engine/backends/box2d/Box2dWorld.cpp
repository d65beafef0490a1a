#include "engine/backends/box2d/Box2dWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/math/Portable.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

PairKey KeyOf(const Collider* a, const Collider* b) {
    auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    return x < y ? PairKey{x, y} : PairKey{y, x};
}

Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

float WrapAngle(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

template <class F>
struct QueryCallback final : b2QueryCallback {
    explicit QueryCallback(F f) : fn(std::move(f)) {}
    bool ReportFixture(b2Fixture* fixture) override { return fn(fixture); }
    F fn;
};

}  // namespace

}  // namespace engine

// Box2D times the phases of every step for its profile, reading the wall clock about a dozen
// times a step; nothing here reads the profile. These take the place of the library's own
// timer (the program's definitions come first for the shared library's calls too), so a step
// costs no clock reads and the profile stays at zero. They live in this file because it is
// linked into every program that has a physics world.
b2Timer::b2Timer() = default;
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0; }

// Box2D turns each body's angle into a rotation with sinf and cosf (sincosf, as the library was
// compiled) every step, and the C libraries disagree on about one float in a hundred: a
// replay would drift between builds. These definitions take the place of the C library's for
// the whole program, the shared library's calls included, and give the engine's portable
// results. The C library's sqrtf is exact everywhere and stays. They repeat no
// noexcept: each C library's header declares its own, and the definitions take it on.
extern "C" {
float sinf(float x) { return engine::portable::Sin(x); }
float cosf(float x) { return engine::portable::Cos(x); }
void sincosf(float x, float* s, float* c) {
    engine::portable::SineCosine sc = engine::portable::SinCos(x);
    *s = sc.sin;
    *c = sc.cos;
}
float atan2f(float y, float x) { return engine::portable::Atan2(y, x); }
float expf(float x) { return engine::portable::Exp(x); }
}

namespace engine {

float TwistAngle(Quaternion q) {
    if (q.z == 0 && q.w == 0) return 0;
    return WrapAngle(2.0f * portable::Atan2(q.z, q.w));
}

GameObject& PhysicsBody::Object() const { return rigidbody ? rigidbody->Object() : staticOwner->Object(); }

// --- the System -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsSettings settings)
    : engine_(engine), impl_(std::make_unique<PhysicsWorldImpl>(*this, settings)) {}

PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::Gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::SetGravity(Vector3 gravity) {
    impl_->settings.gravity = gravity;
    impl_->world.SetGravity(ToB2(gravity));
    for (PhysicsBody* b : impl_->bodies)
        if (b->rigidbody) b->body->SetAwake(true);
}

void PhysicsWorld::FixedStep(float stepSeconds) { impl_->Step(stepSeconds); }

bool PhysicsWorld::InterpolatedPose(const GameObject& object, float alpha, Vector3& position, Quaternion& rotation) const {
    auto* rb = object.GetComponent<Rigidbody>();
    if (!rb || !rb->HasBody()) return false;
    position = rb->InterpolatedPosition(alpha);
    rotation = rb->InterpolatedRotation(alpha);
    return true;
}

std::size_t PhysicsWorld::BodyCount() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::TouchingPairCount() const { return impl_->pairs.size(); }

// --- the world ----------------------------------------------------------------------------------

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& world_owner, PhysicsSettings s)
    : owner(world_owner), settings(s), world(ToB2(s.gravity)) {
    world.SetContactListener(this);
    world.SetAllowSleeping(s.allowSleeping);
    // Destroying a tile's bodies parks their colliders here for a moment: room enough that
    // a steady game never grows these.
    pending.reserve(64);
    attaching.reserve(64);
    hints.reserve(64);
    events.reserve(64);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    // Components outliving the world (never in an engine, whose scene goes first) forget it.
    for (PhysicsBody* b : bodies) {
        for (Collider* c : b->colliders) {
            c->shapes_->fixtures.clear();
            c->shapes_->owner = nullptr;
            c->world_ = nullptr;
        }
        if (b->rigidbody) b->rigidbody->world_ = nullptr;
    }
    for (Collider* c : pending) c->world_ = nullptr;
    world.SetContactListener(nullptr);
}

void PhysicsWorldImpl::BeginContact(b2Contact* contact) {
    if (!stepping) return;
    ContactHint h;
    h.begin = true;
    h.a = ColliderOf(contact->GetFixtureA());
    h.b = ColliderOf(contact->GetFixtureB());
    if (!contact->GetFixtureA()->IsSensor() && !contact->GetFixtureB()->IsSensor()) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        h.count = std::min(contact->GetManifold()->pointCount, 2);
        h.normal = wm.normal;
        for (int i = 0; i < h.count; ++i) {
            h.points[i] = wm.points[i];
            h.separations[i] = wm.separations[i];
        }
        b2Vec2 at = h.count > 0 ? wm.points[0] : contact->GetFixtureA()->GetBody()->GetWorldCenter();
        h.velocityA = contact->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(at);
        h.velocityB = contact->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(at);
    }
    hints.push_back(h);
}

void PhysicsWorldImpl::EndContact(b2Contact* contact) {
    // Outside the step Box2D ends contacts because a shape or body went away or changed kind;
    // those pairs are dropped (or kept) by the code that did it, without an event.
    if (!stepping) return;
    ContactHint h;
    h.begin = false;
    h.a = ColliderOf(contact->GetFixtureA());
    h.b = ColliderOf(contact->GetFixtureB());
    hints.push_back(h);
}

void PhysicsWorldImpl::Step(float dt) {
    if (dt <= 0) return;
    AttachPending();
    SyncFromTransforms();
    ApplyMoves(dt);
    hints.clear();
    stepping = true;
    world.Step(dt, settings.velocityIterations, settings.positionIterations);
    stepping = false;
    WriteBack();
    UpdatePairs();
    Deliver();
}

void PhysicsWorldImpl::AttachPending() {
    if (pending.empty()) return;
    // Attach may not add to `pending`, but take the list first all the same. The two lists
    // trade places rather than letting one go, so neither ever has to grow again.
    attaching.swap(pending);
    for (Collider* c : attaching) {
        c->shapes_->pending = false;
        if (c->IsActiveAndEnabled() && !c->shapes_->owner) Attach(*c);
    }
    attaching.clear();
}

bool PhysicsWorldImpl::TransformsChanged(const PhysicsBody& b) {
    if (b.syncedTick == 0) return true;
    const GameObject& object = b.Object();
    if (object.GetTransform().ChangedSince(b.syncedTick)) return true;
    // Colliders sit on the body's object or below it: the rest of their chain was just looked at.
    for (const Collider* c : b.colliders)
        for (const GameObject* o = &c->Object(); o && o != &object; o = o->Parent())
            if (o->GetTransform().WrittenSince(b.syncedTick)) return true;
    return false;
}

bool PhysicsWorldImpl::AnyDynamicAsleep() const {
    for (const PhysicsBody* b : bodies)
        if (b->body->GetType() == b2_dynamicBody && !b->body->IsAwake()) return true;
    return false;
}

void PhysicsWorldImpl::SyncFromTransforms() {
    // Whether a moved static shape has anyone to wake: asked once, and only when one moved.
    // Nothing falls asleep during the sync, so a "no" holds to its end.
    enum class Sleepers { Unknown, None, Some } sleepers = Sleepers::Unknown;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        PhysicsBody& b = *bodies[i];
        if (!TransformsChanged(b)) continue;
        Transform& t = b.Object().GetTransform();
        Vector3 p = t.Position();
        Quaternion q = t.Rotation();
        if (!(p == b.syncedPos) || !(q == b.syncedRot)) {
            float angle = TwistAngle(q);
            b.body->SetTransform(ToB2(p), angle);
            b.syncedPos = p;
            b.syncedRot = q;
            b.syncedAngle = angle;
            if (b.rigidbody) {
                b.body->SetAwake(true);
            } else {
                if (sleepers == Sleepers::Unknown) sleepers = AnyDynamicAsleep() ? Sleepers::Some : Sleepers::None;
                if (sleepers == Sleepers::Some) WakeAround(b);
            }
        }
        // Scales and child offsets changed by code rebuild the shapes in place. Index loop:
        // a rebuild never changes the list, but a collider may have left the world.
        for (std::size_t k = 0; k < b.colliders.size(); ++k) {
            Collider& c = *b.colliders[k];
            if (!(PlacementOf(c, b) == c.shapes_->built)) Rebuild(c);
        }
        b.syncedTick = t.Tick();
    }
}

void PhysicsWorldImpl::ApplyMoves(float dt) {
    for (PhysicsBody* bp : bodies) {
        PhysicsBody& b = *bp;
        if (!b.rigidbody || (!b.hasMove && !b.hasMoveRot)) continue;
        b2Vec2 pos = b.body->GetPosition();
        float angle = b.body->GetAngle();
        b2Vec2 target = b.hasMove ? ToB2(b.movePos) : pos;
        float targetAngle = b.hasMoveRot ? angle + WrapAngle(TwistAngle(b.moveRot) - angle) : angle;
        if (b.body->GetType() == b2_kinematicBody) {
            // Travel there during the step, so the solver and the contacts see the motion.
            b.body->SetLinearVelocity((1.0f / dt) * (target - pos));
            b.body->SetAngularVelocity((targetAngle - angle) / dt);
            b.body->SetAwake(true);
        } else {
            b.body->SetTransform(target, targetAngle);
            b.body->SetAwake(true);
        }
    }
}

void PhysicsWorldImpl::WriteBack() {
    for (PhysicsBody* bp : bodies) {
        PhysicsBody& b = *bp;
        if (!b.rigidbody) continue;
        b2Body* body = b.body;
        bool moved = b.hasMove || b.hasMoveRot;
        if (body->GetType() == b2_kinematicBody) {
            if (moved) {
                // Land exactly on the target rather than a rounding away from it.
                b2Vec2 target = b.hasMove ? ToB2(b.movePos) : body->GetPosition();
                float angle = b.hasMoveRot ? body->GetAngle() : b.syncedAngle;
                body->SetTransform(target, angle);
            }
            body->SetLinearVelocity({0, 0});
            body->SetAngularVelocity(0);
        }
        b.prevPos = b.curPos;
        b.prevRot = b.curRot;
        if (moved || body->IsAwake()) {
            b2Vec2 p = body->GetPosition();
            float angle = body->GetAngle();
            Vector3 newPos{p.x, p.y, b.hasMove ? b.movePos.z : b.syncedPos.z};
            Quaternion newRot = b.syncedRot;
            if (b.hasMoveRot) {
                newRot = b.moveRot.Normalized();
            } else if (angle != b.syncedAngle) {
                newRot = (Quaternion::AngleAxis((angle - b.syncedAngle) * kRadToDeg, {0, 0, 1}) * b.syncedRot).Normalized();
            }
            if (!(newPos == b.syncedPos) || !(newRot == b.syncedRot)) {
                // Nothing above or below moved since the sync: after this write the pose is
                // again the synced one and the shapes' placements (scales, child offsets) are
                // unchanged, so the next sync has nothing to compare.
                bool untouched = !TransformsChanged(b);
                Transform& t = b.Object().GetTransform();
                t.SetPosition(newPos);
                t.SetRotation(newRot);
                b.syncedPos = t.Position();
                b.syncedRot = t.Rotation();
                if (untouched) b.syncedTick = t.Tick();
            }
            b.syncedAngle = angle;
        }
        b.curPos = b.syncedPos;
        b.curRot = b.syncedRot;
        b.hasMove = b.hasMoveRot = false;
    }
}

void PhysicsWorldImpl::WakeAround(const PhysicsBody& b) {
    // A static shape moved onto a resting body: Box2D only updates contacts of awake bodies.
    auto wake = [](b2Fixture* f) {
        if (f->GetBody()->GetType() == b2_dynamicBody) f->GetBody()->SetAwake(true);
        return true;
    };
    QueryCallback<decltype(wake)> query(wake);
    for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext())
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) world.QueryAABB(&query, f->GetAABB(i));
}

// --- pairs and events ---------------------------------------------------------------------------

// A game touches few pairs at once: a scan of the list beats a hash map, and allocates nothing.
TouchingPair* PhysicsWorldImpl::FindPair(const Collider* a, const Collider* b) {
    PairKey key = KeyOf(a, b);
    for (TouchingPair& p : pairs)
        if (KeyOf(p.a, p.b) == key) return &p;
    return nullptr;
}

void PhysicsWorldImpl::AddPair(Collider* a, Collider* b) {
    if (pairs.capacity() == pairs.size()) pairs.reserve(std::max<std::size_t>(64, pairs.size() * 2));
    pairs.push_back({a, b, a->IsTrigger() || b->IsTrigger(), 0});
}

void PhysicsWorldImpl::RemovePair(std::size_t index) {
    if (index + 1 != pairs.size()) pairs[index] = pairs.back();
    pairs.pop_back();
}

void PhysicsWorldImpl::DropPairsOf(const Collider* c) {
    for (std::size_t i = pairs.size(); i-- > 0;)
        if (pairs[i].a == c || pairs[i].b == c) RemovePair(i);
}

void PhysicsWorldImpl::MarkRecheck(const PhysicsBody& b) {
    for (auto& p : pairs)
        for (Collider* c : b.colliders)
            if (p.a == c || p.b == c) p.recheck = 2;
}

bool PhysicsWorldImpl::Touching(const TouchingPair& p) const {
    const PhysicsBody* ba = p.a->shapes_ ? p.a->shapes_->owner : nullptr;
    const PhysicsBody* bb = p.b->shapes_ ? p.b->shapes_->owner : nullptr;
    if (!ba || !bb || ba == bb) return false;
    if (ba->body->GetType() == b2_dynamicBody || bb->body->GetType() == b2_dynamicBody) {
        for (const b2ContactEdge* e = ba->body->GetContactList(); e; e = e->next) {
            if (e->other != bb->body || !e->contact->IsTouching()) continue;
            const Collider* x = ColliderOf(const_cast<b2Contact*>(e->contact)->GetFixtureA());
            const Collider* y = ColliderOf(const_cast<b2Contact*>(e->contact)->GetFixtureB());
            if ((x == p.a && y == p.b) || (x == p.b && y == p.a)) return true;
        }
        return false;
    }
    if (!p.trigger) return false;
    const b2Transform& xa = ba->body->GetTransform();
    const b2Transform& xb = bb->body->GetTransform();
    for (const b2Fixture* fa : p.a->shapes_->fixtures)
        for (const b2Fixture* fb : p.b->shapes_->fixtures)
            if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, xa, xb)) return true;
    return false;
}

void PhysicsWorldImpl::QueueEvent(PendingEvent::Kind kind, const ContactHint& hint) {
    events.push_back({kind, Weak<Collider>(hint.a), Weak<Collider>(hint.b), hint});
}

void PhysicsWorldImpl::UpdatePairs() {
    for (const ContactHint& h : hints) {
        if (h.begin) {
            if (FindPair(h.a, h.b)) continue;  // another piece of the same two colliders
            AddPair(h.a, h.b);
            QueueEvent(pairs.back().trigger ? PendingEvent::Kind::Enter : PendingEvent::Kind::Collide, h);
        } else if (TouchingPair* p = FindPair(h.a, h.b)) {
            if (Touching(*p)) continue;
            bool trigger = p->trigger;
            RemovePair(static_cast<std::size_t>(p - pairs.data()));
            if (trigger) QueueEvent(PendingEvent::Kind::Exit, h);
        }
    }
    FindKinematicOverlaps();
    // Pairs Box2D does not watch (no dynamic body) and pairs whose bodies changed are confirmed
    // against the shapes themselves.
    for (std::size_t i = 0; i < pairs.size();) {
        TouchingPair& p = pairs[i];
        bool watched = p.a->shapes_->owner->body->GetType() == b2_dynamicBody ||
                       p.b->shapes_->owner->body->GetType() == b2_dynamicBody;
        if (watched && (p.recheck == 0 || --p.recheck > 0)) {
            ++i;
            continue;
        }
        p.recheck = 0;
        if (Touching(p)) {
            ++i;
            continue;
        }
        ContactHint h;
        h.a = p.a;
        h.b = p.b;
        bool trigger = p.trigger;
        RemovePair(i);
        if (trigger) QueueEvent(PendingEvent::Kind::Exit, h);
    }
}

void PhysicsWorldImpl::FindKinematicOverlaps() {
    for (PhysicsBody* bp : bodies) {
        if (!bp->rigidbody || bp->body->GetType() != b2_kinematicBody) continue;
        b2Body* self = bp->body;
        for (b2Fixture* f = self->GetFixtureList(); f; f = f->GetNext()) {
            auto visit = [&](b2Fixture* g) {
                b2Body* other = g->GetBody();
                if (other == self || other->GetType() == b2_dynamicBody) return true;
                if (!f->IsSensor() && !g->IsSensor()) return true;
                Collider* a = ColliderOf(f);
                Collider* b = ColliderOf(g);
                if (FindPair(a, b)) return true;
                if (!b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, self->GetTransform(), other->GetTransform()))
                    return true;
                AddPair(a, b);
                ContactHint h;
                h.a = a;
                h.b = b;
                QueueEvent(PendingEvent::Kind::Enter, h);
                return true;
            };
            QueryCallback<decltype(visit)> query(visit);
            world.QueryAABB(&query, f->GetAABB(0));
        }
    }
}

namespace {

Collision MakeCollision(Collider& self, Collider& other, const ContactHint& h, bool selfIsA) {
    Collision c;
    c.collider = &other;
    c.gameObject = &other.Object();
    c.rigidbody = other.AttachedRigidbody();
    c.thisCollider = &self;
    b2Vec2 rel = selfIsA ? h.velocityB - h.velocityA : h.velocityA - h.velocityB;
    c.relativeVelocity = {rel.x, rel.y, 0};
    b2Vec2 n = selfIsA ? -h.normal : h.normal;
    c.contactCount = h.count;
    for (int i = 0; i < h.count; ++i)
        c.contacts[static_cast<std::size_t>(i)] = {{h.points[i].x, h.points[i].y, 0}, {n.x, n.y, 0}, h.separations[i]};
    return c;
}

bool InWorld(const Weak<Collider>& c) { return c && c->IsInWorld(); }

}  // namespace

void PhysicsWorldImpl::Deliver() {
    // Handlers may switch colliders off or change bodies; they cannot add events.
    std::vector<PendingEvent> queue;
    queue.swap(events);
    for (const PendingEvent& e : queue) {
        if (!InWorld(e.a) || !InWorld(e.b)) continue;
        Collider& a = *e.a.Get();
        Collider& b = *e.b.Get();
        switch (e.kind) {
            case PendingEvent::Kind::Enter:
            case PendingEvent::Kind::Exit: {
                bool enter = e.kind == PendingEvent::Kind::Enter;
                DeliverTrigger(enter, a, b);
                if (InWorld(e.a) && InWorld(e.b)) DeliverTrigger(enter, b, a);
                break;
            }
            case PendingEvent::Kind::Collide: {
                DeliverCollision(a, MakeCollision(a, b, e.contact, true));
                if (InWorld(e.a) && InWorld(e.b)) DeliverCollision(b, MakeCollision(b, a, e.contact, false));
                break;
            }
        }
    }
    queue.clear();
    if (events.empty()) events.swap(queue);  // keep the capacity
}

}  // namespace engine
