// The mobile services a live session installs: the desktop stand-ins, set up from the game's
// configuration, before the scene is built. A replay installs none of them: the scene's
// scripted services stand in and the recorded answers reach the game in their place.
#pragma once

#include <filesystem>

#include "engine/core/Engine.h"
#include "game/core/GameConfig.h"

namespace flonkit {

// `dataDir` holds the games service's file and the reminders' schedule (none of them when
// empty). Shares go to the folder the configuration names; else, with `sharesInDataDir` (a
// data folder chosen for the session, as tests and tools do), to its `shared/` folder; else to
// the user's pictures folder.
// `systemClock`: the session reads the real clock. Reminders and the games service's file are
// kept only then: a headless session's made-up calendar would schedule reminders at times that
// never come and post a bot's scores as a player's.
void InstallDesktopServices(engine::Engine& engine, const GameConfig& config, const std::filesystem::path& dataDir,
                            bool systemClock, bool sharesInDataDir = true);

}  // namespace flonkit
