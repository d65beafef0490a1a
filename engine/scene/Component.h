// Components: the data and behaviour attached to a scene object. Every component can be
// enabled or disabled and is told when it comes alive, is switched on or off, and goes.
// Copies for templates are made by the scene with the component's copy constructor.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/scene/Weak.h"

namespace engine {

class CloneMap;
class Engine;
class GameObject;
class Scene;
class Transform;

class Component {
public:
    Component() = default;
    // A copy belongs to no object yet and has not come alive; only `enabled` is copied.
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& Object() const { return *object_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Engine& GetEngine() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active with all its parents.
    bool IsActiveAndEnabled() const { return live_; }
    // Destroy was asked for; the component goes at the end of the frame.
    bool IsDestroyRequested() const { return destroyRequested_; }

    // Called once when the object is first active in the scene (at creation, at clone time,
    // or at its first activation), before anything else sees it.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // After the scene cloned a template: point references to objects or components of the
    // original tree at their copies (map.Remap(ptr)). References outside the tree stay.
    virtual void RemapReferences(const CloneMap&) {}

    const LifeToken& Life() const { return life_; }

private:
    friend class GameObject;
    friend class Scene;
    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    GameObject* object_ = nullptr;
    Cloner cloner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // active and enabled, OnEnable delivered
    bool destroyRequested_ = false;
    LifeToken life_;
};

// Maps the objects and components of a template tree to those of its copy.
class CloneMap {
public:
    template <class T>
    T* Remap(T* original) const {
        if (!original) return nullptr;
        auto it = map_.find(static_cast<const void*>(original));
        return it == map_.end() ? original : static_cast<T*>(const_cast<void*>(it->second));
    }
    void Add(const void* original, const void* copy) { map_[original] = copy; }

private:
    std::unordered_map<const void*, const void*> map_;
};

}  // namespace engine
