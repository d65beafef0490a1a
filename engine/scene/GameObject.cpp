/*
 * Holds the tree side of a scene object: name lookup, ownership of children and components, and
 * the hand-over of changes to the scene. Each change is stored here before the scene is told,
 * because the scene reads it back and may run callbacks at once.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Children first, then components in reverse order of addition.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    scene_->OnActiveChanged(*this);
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (at && !path.empty()) {
        auto slash = path.find('/');
        // For "Home/Play" the first pass takes "Home" and leaves "Play"; the second finds no slash
        // and takes the rest. An empty path gives this object itself.
        std::string_view part = path.substr(0, slash);
        at = at->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

GameObject& GameObject::Require(std::string_view path) const {
    if (GameObject* found = Find(path)) return *found;
    throw SceneError("object \"" + name_ + "\" has no child \"" + std::string(path) + "\"");
}

void GameObject::MissingComponent(const char* type) const {
    throw SceneError("object \"" + name_ + "\" has no component " + type);
}

void GameObject::Attach(std::unique_ptr<Component> component, Component::Cloner cloner) {
    // The back pointer must be set before the scene is told, since Awake may run inside that call
    // and use it.
    component->object_ = this;
    component->cloner_ = cloner;
    Component& ref = *component;
    components_.push_back(std::move(component));
    scene_->OnComponentAdded(ref);
}

}  // namespace engine
