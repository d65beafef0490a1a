// Buttons: click listeners on an element. A click is a press and a release over the same
// button while it can be clicked (its component enabled, interactable, and every group above
// interactable). While held under the pointer the button's image is tinted and the element
// shrinks a little; a button that cannot be clicked draws its image in the disabled tint.
// Without a pointer, the arrow keys move a focus between buttons and Submit clicks the one
// focused (see UiSystem).
#pragma once

#include <functional>
#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace engine {

class UiButton final : public Component {
public:
    using Listener = std::function<void()>;

    UiButton() = default;
    // A copy keeps the listeners (they are part of the template's wiring) and the looks.
    UiButton(const UiButton& o)
        : Component(o), interactable(o.interactable), normalColor(o.normalColor), pressedColor(o.pressedColor),
          disabledColor(o.disabledColor), pressedScale(o.pressedScale), navigable(o.navigable),
          focusFirst(o.focusFirst), listeners_(o.listeners_) {}

    bool interactable = true;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.95f;  // of the element while held
    // The arrow keys' focus can rest on it (off: only a pointer reaches it).
    bool navigable = true;
    // Where the focus starts on its screen, instead of the button nearest the top-left.
    bool focusFirst = false;

    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }

    // Can be clicked now: active, component enabled, interactable, groups above interactable.
    bool IsInteractable() const;
    // Held down with the pointer over it.
    bool IsPressed() const { return pressed_; }
    // Clicks as a player would: the listeners run (in the order added) if IsInteractable();
    // returns false and does nothing otherwise. A failing listener is logged, the rest still run.
    bool Click();
    // Clicks taken so far (the listeners ran for each).
    int ClickCount() const { return clickCount_; }

private:
    friend class UiSystem;
    std::vector<Listener> listeners_;
    bool pressed_ = false;
    int clickCount_ = 0;
};

}  // namespace engine
