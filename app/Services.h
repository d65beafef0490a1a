// The mobile services a live session installs: the desktop stand-ins, set up from the game's
// configuration, before the scene is built. A replay installs none of them: the scene's
// scripted services stand in and the recorded answers reach the game in their place.
#pragma once

#include "engine/core/Engine.h"
#include "game/core/GameConfig.h"

namespace flonkit {

void InstallDesktopServices(engine::Engine& engine, const GameConfig& config);

}  // namespace flonkit
