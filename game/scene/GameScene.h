// Assembles the game's scene in code: the managers and their wiring. Tests, the headless
// driver and the windowed game all call this, so each runs exactly the scene the player gets.
#pragma once

#include "engine/core/Engine.h"

namespace flonkit {

class DataManager;

// The managers of the scene, as wired; each lives as long as the scene.
struct GameScene {
    DataManager* dataManager = nullptr;
};

GameScene BuildGameScene(engine::Engine& engine);

}  // namespace flonkit
