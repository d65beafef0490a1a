// Player verbs for the screens in the headless driver: find a button by its name on a screen,
// as a player finds it by looking, and press it at its laid-out centre through the real
// pointer path (hit testing, the screens' input receivers, the button's listeners).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/Simulation.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "tests/support/Click.h"

namespace testing_support {

// The first object named `name` at or below `root`, depth first, inactive ones included.
inline engine::GameObject* FindDeep(engine::GameObject& root, std::string_view name) {
    if (root.Name() == name) return &root;
    for (auto& child : root.Children())
        if (engine::GameObject* found = FindDeep(*child, name)) return found;
    return nullptr;
}

// The object named `name` under the screen object named `screen`; nullptr if none.
inline engine::GameObject* FindOnScreen(engine::Simulation& sim, std::string_view screen, std::string_view name) {
    engine::GameObject* root = sim.GetEngine().GetScene().Find(screen);
    return root ? FindDeep(*root, name) : nullptr;
}

// Shown to a player: active and laid out on a screen that is drawn.
inline bool Visible(engine::GameObject* object) {
    if (!object || !object->ActiveInHierarchy()) return false;
    auto* rect = object->GetComponent<engine::UiRect>();
    return rect && rect->LaidOut();
}

// Where a player would press the element: the centre of its laid-out rectangle, in pixels from
// the bottom-left (fresh layout first).
inline engine::Vector2 CentreOf(engine::Simulation& sim, engine::GameObject& object) {
    sim.GetEngine().SystemOf<engine::UiSystem>().Layout();
    engine::UiBounds r = object.RequireComponent<engine::UiRect>().PixelRect();
    return (r.min + r.max) * 0.5f;
}

// Presses the button `name` on `screen` as a player does (pressed in one frame, released in
// the next, then a frame for what follows). Fails the test when the button is not on screen.
// Returns whether the button took the click (its listeners ran).
inline bool Press(engine::Simulation& sim, std::string_view screen, std::string_view name) {
    sim.GetEngine().SystemOf<engine::UiSystem>().Layout();
    engine::GameObject* object = FindOnScreen(sim, screen, name);
    if (!Visible(object)) {
        ADD_FAILURE() << screen << "/" << name << " is not on screen";
        return false;
    }
    auto* button = object->GetComponent<engine::UiButton>();
    if (!button) {
        ADD_FAILURE() << screen << "/" << name << " is no button";
        return false;
    }
    int before = button->ClickCount();
    Click(sim, CentreOf(sim, *object));
    return button->ClickCount() > before;
}

}  // namespace testing_support
