// Finding the game's buttons as a player finds them: by their names on a screen, pressed at
// the centre of where they are laid out. Shared by the bot and the scripted tours.
#pragma once

#include <optional>
#include <string_view>

#include "engine/math/Vector.h"
#include "engine/scene/GameObject.h"

namespace flonkit {

// The first active object named `name` below `root`, depth first.
engine::GameObject* FindBelow(engine::GameObject& root, std::string_view name);
// The centre (pixels from the bottom-left) of the button named `name` below `root` (or
// "Window/Button": the button below the window), when it is laid out and can be clicked now.
std::optional<engine::Vector2> ButtonCentre(engine::GameObject& root, std::string_view name);

}  // namespace flonkit
