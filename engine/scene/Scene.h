// The scene of one engine instance: its live objects, its templates, the dispatch of every
// callback in the frame order, timed routines and deferred destruction.
// Templates are prepared object trees kept outside the live scene; Instantiate copies them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Weak.h"

namespace engine {

class Engine;

// A programmer mistake in the scene: a missing named child or component, a misused template.
class SceneError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class Scene {
public:
    explicit Scene(Engine& engine);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Engine& GetEngine() const { return engine_; }
    RoutineScheduler& Routines() { return routines_; }

    // A new live object (a root, or a child of `parent`). It comes alive at once, unless a
    // build is in progress, in which case it comes alive when the build ends.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // A new template root: kept out of the live scene, never active, never called.
    GameObject& CreateTemplate(std::string name);
    // A child under a template (or any) object, not yet alive when the parent is a template.
    GameObject& CreateChild(GameObject& parent, std::string name) { return CreateObject(std::move(name), &parent); }

    // Copies `original` and its subtree with every component, at a world pose, optionally
    // under a parent. The copy's creation callbacks run before this returns.
    GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                            GameObject* parent = nullptr);
    // Copies keeping the original's local pose, under `parent` if given.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);

    // Destroys the object and its subtree at the end of this frame (or after `delaySeconds`
    // of game time). Its routines end at once.
    void Destroy(GameObject& object, float delaySeconds = 0);
    void Destroy(Component& component);

    // While a build is open, objects made are not yet alive; EndBuild wakes them in order,
    // so a scene assembled in code sees all its fields set before its creation callbacks.
    void BeginBuild() { ++building_; }
    void EndBuild();
    bool Building() const { return building_ > 0; }

    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    // A live object by a path of names from a root ("Canvas/Home/Play"), or nullptr.
    GameObject* Find(std::string_view path) const;
    // The first active object with this tag, or nullptr.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType() const {
        for (auto& root : roots_)
            if (auto* t = root->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (auto& root : roots_)
            for (T* t : root->GetComponentsInChildren<T>()) out.push_back(t);
        return out;
    }
    // Every live object, parents before children, in scene order.
    template <class F>
    void ForEachObject(F&& f) const {
        for (auto& root : roots_) Visit(*root, f);
    }
    std::size_t BehaviourCount() const { return behaviours_.size(); }

    // The frame phases, called by the engine in this order.
    void RunStarts();
    void DispatchApplicationPause(bool paused);
    void DispatchFixedUpdate();
    void DispatchUpdate();
    void DispatchLateUpdate();
    void ProcessDestroyed();

    // Used by GameObject and Component; not for game code.
    void OnActiveChanged(GameObject& object);
    void OnEnabledChanged(Component& component);
    void OnComponentAdded(Component& component);
    void Reparent(GameObject& object, GameObject* newParent);
    // Brings a behaviour's entry in the dispatch lists up to date with its flags.
    void SyncSlot(Behaviour& b);

private:
    friend class Transform;
    std::uint64_t transformClock_ = 0;  // the last tick a transform took (Transform::Tick)

    template <class F>
    static void Visit(const GameObject& o, F& f) {
        f(const_cast<GameObject&>(o));
        for (auto& c : o.Children()) Visit(*c, f);
    }
    template <class F>
    static void ForEachIn(GameObject& o, F&& f) {
        f(o);
        for (std::size_t i = 0; i < o.children_.size(); ++i) ForEachIn(*o.children_[i], f);
    }
    // Calls `call` on every started, live behaviour that wants this callback, from a flat list
    // rebuilt only when something changed, so the loop is as tight as a plain one. The guard
    // sits outside the loop for the same reason.
    template <class Call>
    void Dispatch(std::vector<Behaviour*>& list, const char* what, Call call) {
        if (listsDirty_) RebuildLists();
        std::size_t n = list.size();
        std::size_t i = 0;
        while (i < n) {
            try {
                for (; i < n; ++i) {
                    Behaviour* b = list[i];
                    if (b->live_) call(*b);
                }
            } catch (const SceneError&) {
                throw;
            } catch (const std::exception& e) {
                ReportFailure(what, list[i], e);
                ++i;
            }
        }
    }
    void RebuildLists();
    void ReportFailure(const char* what, const Behaviour* b, const std::exception& e) const;
    void RefreshActive(GameObject& object, bool parentActive);
    void Awaken(GameObject& object);
    void WakeTree(GameObject& object);
    GameObject& Copy(const GameObject& original, GameObject* parent, const std::function<void(GameObject&)>& place);
    void Live(Component& component, bool live);
    void CopyTree(const GameObject& original, GameObject& copy, CloneMap& map, std::vector<Component*>& made);
    void DestroyNow(GameObject& object);
    void Unlink(Component& component);
    void ForgetTree(GameObject& object);
    std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject& object);

    Engine& engine_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    struct Slot {
        Behaviour* behaviour;  // null once destroyed; compacted at the end of the frame
        std::uint8_t flags;    // the behaviour's wishes, plus kRunnable while live and started
    };
    static constexpr std::uint8_t kRunnable = 0x80;
    std::vector<Slot> behaviours_;  // every behaviour that has been live, in order of first activation
    std::vector<Behaviour*> updateList_, fixedUpdateList_, lateUpdateList_;
    bool listsDirty_ = true;
    std::vector<Behaviour*> startQueue_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    struct Delayed {
        Weak<GameObject> object;
        double at;
    };
    std::vector<Delayed> delayedDestroys_;
    int building_ = 0;
    bool dispatchDirty_ = false;
};

}  // namespace engine
