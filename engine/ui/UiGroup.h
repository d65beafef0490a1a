// Element groups: one opacity and two switches for an element and everything below it.
// Opacities multiply down nested groups; a group switched to not interactable makes every
// button below it unclickable (drawn disabled); blocksRaycasts off lets taps through.
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class UiGroup final : public Component {
public:
    UiGroup() = default;
    UiGroup(const UiGroup& o)
        : Component(o), alpha(o.alpha), interactable(o.interactable), blocksRaycasts(o.blocksRaycasts),
          ignoreParentGroups(o.ignoreParentGroups) {}

    float alpha = 1;            // 0..1, multiplies the alpha of every quad below
    bool interactable = true;   // buttons below take clicks
    bool blocksRaycasts = true;  // images and labels below can be hit
    bool ignoreParentGroups = false;  // start afresh from this group
};

}  // namespace engine
