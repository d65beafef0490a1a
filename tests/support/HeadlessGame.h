// The real game scene in the headless driver, with a few player-level helpers: start a run,
// press play on the home screen, tap, wait, look at the ball and the track.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Simulation.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/core/GameManager.h"
#include "game/course/GroundManager.h"
#include "game/course/Tile.h"
#include "game/player/PlayerManager.h"
#include "game/scene/GameScene.h"
#include "game/screens/Screens.h"
#include "tests/support/Screens.h"

namespace testing_support {

struct HeadlessGame {
    explicit HeadlessGame(engine::SimulationConfig config = {}) : HeadlessGame(config, [](engine::Engine&) {}) {}
    // `beforeScene` readies the engine before the game's scene is built on it (say, a renderer
    // with a backend of the test's own).
    HeadlessGame(engine::SimulationConfig config, const std::function<void(engine::Engine&)>& beforeScene)
        : sim(config), game_((beforeScene(sim.GetEngine()), flonkit::BuildGameScene(sim.GetEngine()))) {
        sim.Step(1);  // the first frame: starts, the track, the camera's aspect
    }

    flonkit::GameManager& Game() { return game_; }
    flonkit::PlayerManager* Ball() { return Game().activePlayerManager; }
    engine::Vector3 BallPosition() { return Ball()->rb->Position(); }
    flonkit::Tile& TileAt(std::size_t i) { return *game_.groundManager->tileList.at(i); }
    engine::Engine& Engine() { return sim.GetEngine(); }

    // Presses play on the home screen as a player does and waits until the ball is out and
    // takes taps. A home screen that is not up comes back first, as the game-over screen's home
    // button brings it (after that screen has closed).
    void StartRun() {
        flonkit::CanvasManager& screens = *Game().canvasManager;
        if (screens.GameOverCanvas->IsOpen()) screens.GameOverCanvas->Hide();
        // A closing game-over screen still catches taps over the home screen.
        ASSERT_TRUE(WaitFor([&] { return !screens.GameOverCanvas->Object().ActiveSelf(); }, 2));
        flonkit::HomeCanvas& home = *screens.HomeCanvas;
        if (!home.IsOpen()) {
            ASSERT_TRUE(WaitFor([&] { return !home.IsClosing(); }, 2));
            home.Show();
        }
        ASSERT_TRUE(WaitFor([&] { return PlayButton() != nullptr; }, 3)) << "no play button comes up";
        ASSERT_TRUE(Press(sim, "HomeCanvas", PlayButton()->Name()));
        sim.RunFor(0.55 + 0.8);
        ASSERT_NE(Ball(), nullptr);
    }
    // The home screen's play button a player can press now (either layout's), or nullptr.
    engine::GameObject* PlayButton() {
        flonkit::HomeCanvas& home = *Game().canvasManager->HomeCanvas;
        if (!home.IsOpen() || !home.ReceivesInput()) return nullptr;
        for (engine::GameObject* button : {home.playButton, home.playButton2}) {
            auto* animation = button->GetComponent<engine::UiAnimation>();
            if (Visible(button) && !(animation && animation->Playing())) return button;
        }
        return nullptr;
    }
    // Steps frames until `done` holds, at most `seconds` of frames; whether it came to hold.
    template <class Done>
    bool WaitFor(Done done, double seconds) {
        for (double t = 0; !done(); t += sim.Config().frameSeconds)
            if (t > seconds) return false;
            else sim.Step(1);
        return true;
    }
    // A tap at mid-height, pressed in the next frame.
    void Tap() { sim.Tap({270, 480}); }
    void Seconds(double s) { sim.RunFor(s); }

    engine::Simulation sim;

private:
    flonkit::GameManager& game_;  // and through it every manager and the camera
};

}  // namespace testing_support
