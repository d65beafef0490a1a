// Building screens and elements in code, for the scene assembly and for tests: a screen
// root with its receiver, and child elements laid out from a UiRectDef.
#pragma once

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScreen.h"

namespace engine {

// A screen root with its input receiver switched on.
UiScreen& MakeScreen(Scene& scene, std::string name, int sortOrder = 0, GameObject* parent = nullptr);
// A child element with a UiRect laid out as `def` says (anchored position included).
GameObject& MakeElement(Scene& scene, GameObject& parent, std::string name, const UiRectDef& def = {});

}  // namespace engine
