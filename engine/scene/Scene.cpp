/*
 * Keeps the live object tree, wakes and silences its components, and runs their callbacks phase by
 * phase. Activity changes, added components and finished builds lead to Live, which flips a
 * component's state, gives a behaviour its dispatch slot and queues its Start. SyncSlot mirrors
 * that state in the slot's flags, from which the phase lists are rebuilt before the next dispatch.
 * Destroy without a delay only marks and queues; ProcessDestroyed later delivers the last
 * callbacks, clears the raw pointers in slots and queues, and then frees the memory.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Callbacks run inside this guard: an expected failure is logged and the frame goes on;
// a scene mistake (missing child or component) is a programmer error and stops loudly.
template <class F>
void Guarded(const char* what, const GameObject& object, F&& call) {
    try {
        call();
    } catch (const SceneError&) {
        // SceneError is itself a std::exception, so this handler has to come before the general
        // one or scene mistakes would only be logged.
        throw;
    } catch (const std::exception& e) {
        Log().error("{} of \"{}\" failed: {}", what, object.Name(), e.what());
    }
}

}  // namespace

Scene::Scene(Engine& engine) : engine_(engine), routines_(engine.GetTime()) {
    // Room for what a busy frame destroys, so that clearing a tile away never grows them.
    destroyQueue_.reserve(64);
    componentDestroyQueue_.reserve(64);
    delayedDestroys_.reserve(64);
}

Scene::~Scene() {
    // Routines first: their frames may hold pointers into the objects.
    routines_.Clear();
    roots_.clear();
    templates_.clear();
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& object = *owned;
    if (parent) {
        object.parent_ = parent;
        object.isTemplate_ = parent->isTemplate_;
        parent->children_.push_back(std::move(owned));
        // The new object has no components yet, so this just settles its active flag; components
        // added later wake through OnComponentAdded.
        RefreshActive(object, parent->activeInHierarchy_);
    } else {
        roots_.push_back(std::move(owned));
        RefreshActive(object, true);
    }
    return object;
}

GameObject& Scene::CreateTemplate(std::string name) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    // RefreshActive is not called here, so the active flag keeps its initial false, and children
    // made below inherit the template mark.
    owned->isTemplate_ = true;
    templates_.push_back(std::move(owned));
    return *templates_.back();
}

void Scene::RefreshActive(GameObject& object, bool parentActive) {
    bool now = !object.isTemplate_ && parentActive && object.activeSelf_;
    // Children depend on this object only through this flag, so an unchanged value ends the walk.
    // Switching on a child under an inactive parent stops here.
    if (now == object.activeInHierarchy_) return;
    object.activeInHierarchy_ = now;
    if (now) {
        // During a build the flag is set but no callback runs; WakeTree later picks out the
        // objects by that flag.
        if (!Building()) Awaken(object);
    } else {
        // Routines end before OnDisable is delivered, so that callback finds none of the object's
        // earlier routines running.
        routines_.StopAll(object);
        for (std::size_t i = 0; i < object.components_.size(); ++i) Live(*object.components_[i], false);
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) RefreshActive(*object.children_[i], now);
}

void Scene::Awaken(GameObject& object) {
    // Index loop: a creation callback may add components.
    for (std::size_t i = 0; i < object.components_.size() && object.activeInHierarchy_; ++i) {
        Component& c = *object.components_[i];
        if (!c.awoken_) {
            // Set before the call, so a nested activation cannot run Awake twice and a failed
            // Awake is not tried again.
            c.awoken_ = true;
            Guarded("creation", object, [&] { c.Awake(); });
        }
        // Awake may have switched the object off, so both conditions are tested again. Each
        // component gets Awake and then OnEnable before the next one is woken; a disabled one gets
        // Awake alone.
        if (i < object.components_.size() && object.activeInHierarchy_)
            Live(*object.components_[i], object.components_[i]->enabled_);
    }
}

void Scene::Live(Component& c, bool live) {
    // Repeated requests for the same state end here, which lets callers ask freely without a
    // second OnEnable or OnDisable. A component without Awake gets neither.
    if (!c.awoken_ || c.live_ == live) return;
    c.live_ = live;
    if (auto* b = dynamic_cast<Behaviour*>(&c); b && live) {
        // A slot is taken at the first activation and kept while the behaviour is off, so
        // switching it off and on does not change its place in the call order.
        if (b->slot_ < 0) {
            b->slot_ = static_cast<std::int32_t>(behaviours_.size());
            behaviours_.push_back({b, 0});
        }
        if (!b->started_ && !b->startQueued_) {
            b->startQueued_ = true;
            startQueue_.push_back(b);
        }
    }
    // Runs after live_ has changed and before the callback, so the dispatch flags already match
    // when OnEnable or OnDisable makes further changes.
    if (auto* b = dynamic_cast<Behaviour*>(&c)) SyncSlot(*b);
    if (live) {
        Guarded("enable", c.Object(), [&] { c.OnEnable(); });
    } else {
        Guarded("disable", c.Object(), [&] { c.OnDisable(); });
    }
}

void Scene::OnActiveChanged(GameObject& object) {
    // A root has no parent to ask, so it counts as having an active one unless it is a template.
    bool parentActive = object.parent_ ? object.parent_->activeInHierarchy_ : !object.isTemplate_;
    RefreshActive(object, parentActive);
}

void Scene::OnEnabledChanged(Component& c) { Live(c, c.enabled_ && c.Object().activeInHierarchy_); }

void Scene::OnComponentAdded(Component& c) {
    GameObject& object = c.Object();
    // A component skipped here is not lost: Awaken handles it when the object is activated or the
    // build ends.
    if (!object.activeInHierarchy_ || Building()) return;
    c.awoken_ = true;
    Guarded("creation", object, [&] { c.Awake(); });
    Live(c, c.enabled_ && object.activeInHierarchy_);
}

void Scene::EndBuild() {
    // Builds nest, and only the outermost end wakes anything: with a count of 2 the first call
    // leaves 1 and returns. A call with no build open does nothing.
    if (building_ == 0 || --building_ > 0) return;
    // This walks all roots, including those alive before the build; their components pass through
    // unchanged because Awake and Live both check their flags.
    for (std::size_t i = 0; i < roots_.size(); ++i) WakeTree(*roots_[i]);
}

void Scene::WakeTree(GameObject& object) {
    if (!object.activeInHierarchy_) return;
    Awaken(object);
    for (std::size_t i = 0; i < object.children_.size(); ++i) WakeTree(*object.children_[i]);
}

GameObject& Scene::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, GameObject* parent) {
    // The pose is set inside the build, after the copied local pose and before waking, so Awake
    // sees the final position and rotation.
    GameObject& copy = Copy(original, parent, [&](GameObject& made) {
        made.GetTransform().SetPosition(position);
        made.GetTransform().SetRotation(rotation);
    });
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, GameObject* parent) {
    return Copy(original, parent, [](GameObject&) {});
}

GameObject& Scene::Copy(const GameObject& original, GameObject* parent, const std::function<void(GameObject&)>& place) {
    // Holds back the callbacks while the copy is incomplete.
    BeginBuild();
    CloneMap map;
    std::vector<Component*> made;
    // Without a parent the copy is a live root even if the original is a template; under a
    // template parent it stays a template.
    GameObject& copy = CreateObject(original.name_, parent);
    CopyTree(original, copy, map, made);
    place(copy);
    // Waits until the whole tree is in the map, since a reference may point to a component or
    // object copied later. It must also precede waking, so that Awake uses the copies.
    for (Component* c : made) c->RemapReferences(map);
    // Inside an outer build the count stays above zero, and the copy wakes with the rest in
    // EndBuild.
    if (--building_ == 0) WakeTree(copy);
    return copy;
}

void Scene::CopyTree(const GameObject& original, GameObject& copy, CloneMap& map, std::vector<Component*>& made) {
    copy.tag_ = original.tag_;
    copy.transform_.SetLocalPosition(original.transform_.LocalPosition());
    copy.transform_.SetLocalRotation(original.transform_.LocalRotation());
    copy.transform_.SetLocalScale(original.transform_.LocalScale());
    // Done before the children are made, so that they take their active state from the right
    // parent value.
    if (copy.activeSelf_ != original.activeSelf_) {
        copy.activeSelf_ = original.activeSelf_;
        OnActiveChanged(copy);
    }
    map.Add(&original, &copy);
    map.Add(&original.transform_, &copy.transform_);
    for (auto& c : original.components_) {
        if (!c->cloner_) throw SceneError("a component of \"" + original.name_ + "\" cannot be copied");
        std::unique_ptr<Component> cc = c->cloner_(*c);
        cc->object_ = &copy;
        // The cloner goes along so that the copy can itself be copied.
        cc->cloner_ = c->cloner_;
        map.Add(c.get(), cc.get());
        made.push_back(cc.get());
        copy.components_.push_back(std::move(cc));
    }
    for (auto& child : original.children_) {
        GameObject& childCopy = CreateObject(child->name_, &copy);
        CopyTree(*child, childCopy, map, made);
    }
}

void Scene::Destroy(GameObject& object, float delaySeconds) {
    if (delaySeconds > 0) {
        // At game time 10 a delay of 2.5 stores 12.5. The weak reference lets the object go
        // earlier by other means; the entry then has no effect.
        delayedDestroys_.push_back({Weak<GameObject>(object), engine_.GetTime().GameTime() + delaySeconds});
        return;
    }
    if (object.destroyRequested_) return;
    // The flag keeps the object from being queued twice. It stays active until ProcessDestroyed,
    // so its callbacks can still run this frame.
    object.destroyRequested_ = true;
    ForEachIn(object, [&](GameObject& o) { routines_.StopAll(o); });
    destroyQueue_.push_back(&object);
}

void Scene::Destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(&component)) routines_.StopAll(*b);
    componentDestroyQueue_.push_back(&component);
}

void Scene::ProcessDestroyed() {
    double now = engine_.GetTime().GameTime();
    for (std::size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].at <= now) {
            // This adds to destroyQueue_, which is handled further down, so an expired delay takes
            // effect in this same call.
            if (GameObject* o = delayedDestroys_[i].object.Get()) Destroy(*o);
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Indexed and re-measured each time, because OnDisable or OnDestroy may queue more components,
    // which are then handled in this pass too.
    for (std::size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        Component* c = componentDestroyQueue_[i];
        if (!c) continue;
        componentDestroyQueue_[i] = nullptr;
        GameObject& owner = c->Object();
        Live(*c, false);
        if (c->awoken_) Guarded("destroy", owner, [&] { c->OnDestroy(); });
        // Raw pointers to the component must be cleared before the erase below frees it.
        Unlink(*c);
        auto& list = owner.components_;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; }), list.end());
    }
    componentDestroyQueue_.clear();
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        GameObject* o = destroyQueue_[i];
        if (!o) continue;
        destroyQueue_[i] = nullptr;
        DestroyNow(*o);
    }
    destroyQueue_.clear();
    if (dispatchDirty_) {
        behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), [](const Slot& s) { return !s.behaviour; }),
                          behaviours_.end());
        // Removing empty slots shifts the later ones, so the stored indexes are renewed: with
        // slots A, empty, C, C moves from 2 to 1.
        for (std::size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i].behaviour->slot_ = static_cast<std::int32_t>(i);
        startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), nullptr), startQueue_.end());
        dispatchDirty_ = false;
    }
}

void Scene::DestroyNow(GameObject& object) {
    // Three passes over the tree: switch everything off, deliver OnDestroy, then unlink. No object
    // of the tree is freed between them, so an OnDestroy can still reach its parents and children.
    ForEachIn(object, [&](GameObject& o) {
        routines_.StopAll(o);
        for (auto& c : o.components_) Live(*c, false);
    });
    ForEachIn(object, [&](GameObject& o) {
        for (auto& c : o.components_)
            if (c->awoken_ && !c->destroyRequested_) {
                // Marking first makes a Destroy of this component from its own callback return
                // without queueing it.
                c->destroyRequested_ = true;
                Guarded("destroy", o, [&] { c->OnDestroy(); });
            }
    });
    ForEachIn(object, [&](GameObject& o) {
        for (auto& c : o.components_) Unlink(*c);
        // If a parent and its child were both queued, removing the parent frees the child too;
        // clearing the child's entry keeps the queue loop from touching it afterwards.
        for (auto& queued : destroyQueue_)
            if (queued == &o) queued = nullptr;
    });
    auto& siblings = SiblingsOf(object);
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &object; });
    if (it != siblings.end()) {
        // Move it out first, so the lists are consistent while destructors run.
        std::unique_ptr<GameObject> doomed = std::move(*it);
        siblings.erase(it);
    }
}

void Scene::Unlink(Component& c) {
    for (auto& queued : componentDestroyQueue_)
        if (queued == &c) queued = nullptr;
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b) return;
    routines_.StopAll(*b);
    if (b->slot_ >= 0) {
        // The slot is emptied rather than erased because other behaviours hold indexes into this
        // vector. Marking the lists dirty makes the next dispatch drop its pointer as well.
        behaviours_[static_cast<std::size_t>(b->slot_)] = {nullptr, 0};
        listsDirty_ = true;
        b->slot_ = -1;
        dispatchDirty_ = true;
    }
    if (b->startQueued_) {
        std::replace(startQueue_.begin(), startQueue_.end(), b, static_cast<Behaviour*>(nullptr));
        b->startQueued_ = false;
        dispatchDirty_ = true;
    }
}

std::vector<std::unique_ptr<GameObject>>& Scene::SiblingsOf(GameObject& object) {
    if (object.parent_) return object.parent_->children_;
    if (object.isTemplate_) return templates_;
    return roots_;
}

void Scene::Reparent(GameObject& object, GameObject* newParent) {
    if (object.parent_ == newParent) return;
    // The walk starts at the new parent itself, so parenting an object to itself is refused along
    // with any deeper cycle.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == &object) throw SceneError("cannot parent \"" + object.name_ + "\" under its own descendant");
    // SiblingsOf reads parent_, so the old list must be found before parent_ changes.
    auto& from = SiblingsOf(object);
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &object; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    object.parent_ = newParent;
    object.transform_.Touch();
    if (newParent) {
        newParent->children_.push_back(std::move(owned));
    } else {
        roots_.push_back(std::move(owned));
    }
    // Comes last because it reads the new parent's active state; moving under an inactive parent
    // switches the subtree off.
    OnActiveChanged(object);
}

GameObject* Scene::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& root : roots_) {
        if (root->name_ != first) continue;
        if (slash == std::string_view::npos) return root.get();
        // Several roots may share a name, so a failed search goes on to the next one. Inactive
        // objects are found too.
        if (GameObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& o) {
        // The visit cannot stop early, so the test on found keeps the first match.
        if (!found && o.activeInHierarchy_ && o.tag_ == tag) found = &o;
    });
    return found;
}

std::vector<GameObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    ForEachObject([&](GameObject& o) {
        if (o.activeInHierarchy_ && o.tag_ == tag) out.push_back(&o);
    });
    return out;
}

void Scene::RunStarts() {
    // Index loop: a Start may create objects whose behaviours queue behind it.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = startQueue_[i];
        // A behaviour switched off before its Start keeps its queue entry and is tried again on
        // later calls.
        if (!b || !b->live_ || b->started_) continue;
        b->started_ = true;
        b->startQueued_ = false;
        startQueue_[i] = nullptr;
        dispatchDirty_ = true;
        // Needs started_ to be set already, since only then does the slot become runnable. A Start
        // that fails therefore still leaves the behaviour receiving its frame callbacks.
        SyncSlot(*b);
        Guarded("start", b->Object(), [&] { b->Start(); });
    }
}

void Scene::SyncSlot(Behaviour& b) {
    if (b.slot_ < 0) return;
    // With update and late update wanted (1 + 4) a started, live behaviour has 0x85; once its base
    // Update has run this becomes 0x84, and the changed value asks for a rebuild.
    auto flags = static_cast<std::uint8_t>(b.wants_ | ((b.live_ && b.started_) ? kRunnable : 0));
    auto& slot = behaviours_[static_cast<std::size_t>(b.slot_)];
    if (slot.flags != flags) listsDirty_ = true;
    slot.flags = flags;
}

void Scene::DispatchApplicationPause(bool paused) {
    // The count is fixed first, so behaviours added by a callback are not told. Those still
    // waiting for Start are told, as only live_ is tested.
    std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i].behaviour;
        if (b && b->live_) Guarded("pause", b->Object(), [&] { b->OnApplicationPause(paused); });
    }
}

void Scene::ReportFailure(const char* what, const Behaviour* b, const std::exception& e) const {
    Log().error("{} of \"{}\" failed: {}", what, b ? b->Object().Name() : std::string("?"), e.what());
}

void Scene::RebuildLists() {
    updateList_.clear();
    fixedUpdateList_.clear();
    lateUpdateList_.clear();
    for (const Slot& slot : behaviours_) {
        // Emptied slots have flags of 0 and are skipped here, so no null pointer enters the lists.
        // Slot order carries over, giving calls in order of first activation.
        if (!(slot.flags & kRunnable)) continue;
        if (slot.flags & Behaviour::kWantsUpdate) updateList_.push_back(slot.behaviour);
        if (slot.flags & Behaviour::kWantsFixedUpdate) fixedUpdateList_.push_back(slot.behaviour);
        if (slot.flags & Behaviour::kWantsLateUpdate) lateUpdateList_.push_back(slot.behaviour);
    }
    listsDirty_ = false;
}

void Scene::DispatchFixedUpdate() {
    // The list is rebuilt only when a dispatch begins, so a base callback that unsubscribes its
    // behaviour during the loop does not alter the list being walked.
    Dispatch(fixedUpdateList_, "physics step", [](Behaviour& b) { b.FixedUpdate(); });
}

void Scene::DispatchUpdate() {
    Dispatch(updateList_, "frame", [](Behaviour& b) { b.Update(); });
}

void Scene::DispatchLateUpdate() {
    Dispatch(lateUpdateList_, "late frame", [](Behaviour& b) { b.LateUpdate(); });
}

}  // namespace engine
