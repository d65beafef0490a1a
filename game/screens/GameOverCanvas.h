// The game-over screen: the run's score, the best, the gem balance, a medal and the new-record
// badge with confetti and a fanfare; it reports the score to the games service, counts the
// game as played and offers home, replay, an extra life for a rewarded video (once a run) and
// sharing a screenshot. Its looks and layout belong to the scene assembly, which sets the
// first ten fields; this class holds only what happens when.
#pragma once

#include <string>

#include "engine/routine/Routine.h"
#include "game/screens/BaseCanvas.h"

namespace engine {
class GameObject;
class UiButton;
class UiParticles;
class UiText;
}  // namespace engine

namespace flonkit {

class FadeControl;

class GameOverCanvas final : public BaseCanvas {
public:
    // The dark panel fades by this much per frame both ways (half a second at 45 frames).
    static constexpr float kDarkPanelStep = 0.044444446f;
    // The store page the share message points at: this host, this path, the game's identifier
    // under the key "id".

    GameOverCanvas() = default;
    GameOverCanvas(const GameOverCanvas& other) = default;

    FadeControl* darkPanelFade = nullptr;
    engine::UiParticles* konfetiParticle = nullptr;
    engine::GameObject* newRecordObject = nullptr;
    engine::GameObject* medalGoldObject = nullptr;
    engine::GameObject* medalSilverObject = nullptr;
    engine::GameObject* medalBronzeObject = nullptr;
    engine::UiText* scoreText = nullptr;
    engine::UiText* bestScoreText = nullptr;
    engine::UiText* currencyText = nullptr;
    engine::UiButton* reviveButton = nullptr;
    // This game over ends the run's first life (no extra life used yet).
    bool isFirstTour = false;
    // Seconds of game time the buttons still ignore clicks while above 0; the ads raise it to
    // 2 when an interstitial comes up over the screen.
    float buttonLock = 0;

    void Show(bool firstTour);
    // Reads the run's score and the stored statistics, shows medal, badge and labels, reports
    // the score and decides whether the extra life is offered.
    void Show() override;
    // Dark panel out, confetti stopped, then the one-second close.
    void Hide() override;
    std::string ClassName() const override { return "GameOverCanvas"; }

    // Once this frame is drawn: the screen's picture shared with `text`.
    engine::Routine PostScreenshot(std::string text);
    // "I got {score} points in Flonkit #flonkit, can you do better? {store page}".
    // The message shared with the screenshot: the score and the game's store page.
    static std::string ShareText(int score, const std::string& storePage);

    void HomeButton_Click();
    void ReplayButton_Click();
    void ExtraLifeButton_Click();
    void ShareButton_Click();

    void Start() override { HideNow(); }
    // The lock falls by each frame's game time (on below 0).
    void Update() override;

private:
    bool Locked() const { return buttonLock > 0; }
};

}  // namespace flonkit
