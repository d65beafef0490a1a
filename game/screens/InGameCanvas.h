// The in-game screen over a run: the running score and the pause button, or, in tutorial
// mode, the tutorial's text, its OK button and the tapping hand. It also pauses the run when
// the application goes to the background. Its mode is decided at each Show.
#pragma once

#include "engine/render/Texture.h"
#include "game/screens/BaseCanvas.h"

namespace engine {
class UiButton;
class UiText;
}  // namespace engine

namespace flonkit {

class Tutorial;

class InGameCanvas final : public BaseCanvas {
public:
    // Scene values.
    engine::UiText* scoreText = nullptr;
    engine::UiText* tutorialText = nullptr;
    engine::UiButton* pauseButton = nullptr;
    engine::UiButton* tutorialOKButton = nullptr;
    Tutorial* tapImageTutorial = nullptr;
    engine::TextureRef redButtonSprite;  // the OK button while it cannot be pressed yet
    // Seconds since the last Show, counted only while a run is in progress.
    float lifeTime = 0;

    std::string ClassName() const override { return "InGameCanvas"; }
    void Start() override { HideNow(); }
    // Normal mode (score, pause) or tutorial mode (text, OK, hand), then the base Show.
    void Show() override;
    // While a run is in progress: the score, and the hand once the ball has waited 2.5 s.
    void Update() override;
    // Going to the background during a run pauses it, as the pause button does.
    void OnApplicationPause(bool paused) override;

    // Ends the tutorial and starts a fresh run; does nothing without a run in progress.
    void TutorialOKButton_Click();
    // Opens the pause screen and stops game time; does nothing outside a run.
    void PauseButton_Click();

    static constexpr float kHandDelay = 2.5f;

private:
    int shownScore_ = -1;  // the number scoreText holds, so it is written only when it changes
};

// Scene behaviour on the in-game screen: the tutorial's OK button becomes usable once the
// player has made the ball jump (Show leaves it red and unusable), with its usable picture.
class TutorialOKUnlock final : public engine::Behaviour {
public:
    engine::UiButton* button = nullptr;
    engine::TextureRef readySprite;

    void Update() override;
};

}  // namespace flonkit
