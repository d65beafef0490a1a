// Assembles the game's scene in code: the managers and their wiring, the camera and light,
// the water, the death volumes and the templates of the tile, the ball and the gem, with
// every child name the game's classes look for. Tests, the headless driver and the windowed
// game all call this, so each runs exactly the scene the player gets.
#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "game/core/GameConfig.h"

namespace flonkit {

class CostumeManager;
class GameManager;

// Scene values the game's tuning relies on.
namespace scene {
inline constexpr float kGravity = -30;          // units per second squared
inline constexpr float kBallMass = 12;          // a jump of 145 gives about 12 units per second up
inline constexpr float kBallRadius = 0.5f;
inline constexpr float kRimRadius = 1.4f;       // the rim's tube centre from the hoop's axis
inline constexpr float kRimTube = 0.12f;
inline constexpr float kLaserOffset = -4;       // the laser stands this far past its hoop
inline constexpr float kCameraFieldOfView = 56;  // the water and the sky over the highest hoops
inline constexpr float kWaterDeathTop = -0.1f;  // touching the water ends the run
inline constexpr float kCeilingDeathBottom = 32;  // above the top of the view
}  // namespace scene

// Builds the whole scene into the engine and returns its game manager, which holds every
// other manager and the main camera; the templates hang from the managers that clone them.
// All of it lives as long as the scene.
// `config` gives the build's identifiers (store, ad units, games service).
GameManager& BuildGameScene(engine::Engine& engine, const GameConfig& config = {});

// The game's page in the Android store: the configured page (its "{id}" the game's identifier),
// or the store's own address for the identifier when none is configured.
std::string AndroidStorePage(const GameConfig& config);

// The pieces, for tests that need one of them alone.
engine::GameObject& MakeTileTemplate(engine::Scene& scene);
engine::GameObject& MakeBallTemplate(engine::Scene& scene, CostumeManager& costumes);
engine::GameObject& MakeGemTemplate(engine::Scene& scene);

}  // namespace flonkit
