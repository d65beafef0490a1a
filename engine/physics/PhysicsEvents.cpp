#include "engine/physics/PhysicsEvents.h"

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Every live behaviour of one object; those added by a handler wait for the next event.
template <class Call>
void ForBehaviours(GameObject& object, const char* what, Call call) {
    const auto& components = object.Components();
    std::size_t n = components.size();
    for (std::size_t i = 0; i < n && i < components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(components[i].get());
        if (!b || !b->IsActiveAndEnabled()) continue;
        try {
            call(*b);
        } catch (const SceneError&) {
            throw;
        } catch (const std::exception& e) {
            Log().error("{} of \"{}\" failed: {}", what, object.Name(), e.what());
        }
    }
}

template <class Call>
void ForReceivers(Collider& self, const char* what, Call call) {
    GameObject& own = self.Object();
    ForBehaviours(own, what, call);
    Rigidbody* body = self.AttachedRigidbody();
    if (body && &body->Object() != &own) ForBehaviours(body->Object(), what, call);
}

}  // namespace

void DeliverTrigger(bool enter, Collider& self, Collider& other) {
    if (enter) {
        ForReceivers(self, "trigger enter", [&](Behaviour& b) { b.OnTriggerEnter(other); });
    } else {
        ForReceivers(self, "trigger exit", [&](Behaviour& b) { b.OnTriggerExit(other); });
    }
}

void DeliverCollision(Collider& self, const Collision& collision) {
    ForReceivers(self, "collision", [&](Behaviour& b) { b.OnCollisionEnter(collision); });
}

}  // namespace engine
