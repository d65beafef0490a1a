// The real game scene in the headless driver, with a few player-level helpers: start a run,
// tap, wait, look at the ball and the track.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Simulation.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/core/GameManager.h"
#include "game/course/GroundManager.h"
#include "game/course/Tile.h"
#include "game/player/PlayerManager.h"
#include "game/scene/GameScene.h"

namespace testing_support {

struct HeadlessGame {
    explicit HeadlessGame(engine::SimulationConfig config = {}) : sim(config), game_(flonkit::BuildGameScene(sim.GetEngine())) {
        sim.Step(1);  // the first frame: starts, the track, the camera's aspect
    }

    flonkit::GameManager& Game() { return game_; }
    flonkit::PlayerManager* Ball() { return Game().activePlayerManager; }
    engine::Vector3 BallPosition() { return Ball()->rb->Position(); }
    flonkit::Tile& TileAt(std::size_t i) { return *game_.groundManager->tileList.at(i); }
    engine::Engine& Engine() { return sim.GetEngine(); }

    // Presses play (as the home screen will) and waits until the ball is out and takes taps.
    void StartRun() {
        Game().StartGame(0.55f);
        sim.RunFor(0.55 + 0.8);
        ASSERT_NE(Ball(), nullptr);
    }
    // A tap at mid-height, pressed in the next frame.
    void Tap() { sim.Tap({270, 480}); }
    void Seconds(double s) { sim.RunFor(s); }

    engine::Simulation sim;

private:
    flonkit::GameManager& game_;  // and through it every manager and the camera
};

}  // namespace testing_support
