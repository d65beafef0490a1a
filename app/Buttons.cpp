/*
 * Looks up a named object through the active part of a scene tree and turns it into the pixel
 * point where a press lands, or nothing when it cannot be pressed now.
 */
#include "app/Buttons.h"

#include "engine/ui/UI.h"

namespace flonkit {

engine::GameObject* FindBelow(engine::GameObject& root, std::string_view name) {
    for (auto& child : root.Children()) {
        // An inactive child hides its whole subtree from the search.
        if (!child->ActiveSelf()) continue;
        if (child->Name() == name) return child.get();
        if (engine::GameObject* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
}

std::optional<engine::Vector2> ButtonCentre(engine::GameObject& root, std::string_view name) {
    // "Window/Button": the button below the window.
    engine::GameObject* object = &root;
    // For "Window/Button", start goes 0, 7, then 14, past the size of 13, which ends the loop.
    for (std::size_t start = 0; object && start <= name.size();) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        object = FindBelow(*object, name.substr(start, slash - start));
        start = slash + 1;
    }
    if (!object) return std::nullopt;
    auto* button = object->GetComponent<engine::UiButton>();
    auto* rect = object->GetComponent<engine::UiRect>();
    if (!button || !rect || !button->IsInteractable() || !rect->LaidOut()) return std::nullopt;
    engine::UiBounds r = rect->PixelRect();
    return (r.min + r.max) * 0.5f;
}

}  // namespace flonkit
