#include "game/screens/InGameCanvas.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerManager.h"
#include "game/screens/CanvasManager.h"
#include "game/screens/PauseCanvas.h"
#include "game/screens/Tutorial.h"
#include "game/services/SoundManager.h"

namespace flonkit {

namespace {
void SetShown(engine::Component* c, bool shown) {
    if (c) c->Object().SetActive(shown);
}

engine::UiImage* FaceOf(engine::UiButton* button) {
    return button ? button->Object().GetComponent<engine::UiImage>() : nullptr;
}

void PlayClick(GameManager& gm) {
    if (gm.soundManager) gm.soundManager->Play_Sound("butonClick", 0.4f);
}
}  // namespace

void InGameCanvas::Show() {
    lifeTime = 0;
    GameManager& gm = *GameManager::Current;
    bool tutorial = gm.IsTutorial();
    SetShown(scoreText, !tutorial);
    SetShown(pauseButton, !tutorial);
    SetShown(tapImageTutorial, tutorial);
    SetShown(tutorialText, tutorial);
    SetShown(tutorialOKButton, tutorial);
    if (tutorial) {
        if (tapImageTutorial) tapImageTutorial->Reset();
        if (tutorialOKButton) {
            tutorialOKButton->interactable = false;
            if (engine::UiImage* face = FaceOf(tutorialOKButton)) face->sprite = redButtonSprite;
        }
    }
    BaseCanvas::Show();
}

void InGameCanvas::Update() {
    GameManager& gm = *GameManager::Current;
    // P and a gamepad's Start press the pause button, when a player could press it.
    if (pauseButton && GetEngine().GetInput().KeyPressed(engine::Key::Pause) && ReceivesInput() &&
        pauseButton->Object().ActiveInHierarchy())
        pauseButton->Click();
    if (!gm.play) return;
    lifeTime += GetEngine().GetTime().DeltaTime();
    int score = static_cast<int>(gm.Score());
    if (scoreText && score != shownScore_) {
        scoreText->SetText(std::to_string(score));
        shownScore_ = score;
    }
    const PlayerManager* ball = gm.activePlayerManager;
    SetShown(tapImageTutorial, lifeTime > kHandDelay && ball && ball->playerStatus == PlayerStatus::Idle);
}

void InGameCanvas::OnApplicationPause(bool paused) {
    // Coming back does nothing: the player resumes from the pause screen. Already paused (time
    // scale 0), a second trip to the background must not toggle the time back on.
    if (paused && GetEngine().GetTime().TimeScale() == 1) PauseButton_Click();
}

void InGameCanvas::PauseButton_Click() {
    GameManager& gm = *GameManager::Current;
    if (!gm.play) return;
    // Within the second after Resume the pause screen is still closing: opened again then, it
    // would still switch itself off and leave the game stopped with no menu to resume from.
    if (gm.canvasManager->PauseCanvas->IsClosing()) return;
    PlayClick(gm);
    gm.canvasManager->PauseCanvas->Show();
    gm.PauseToggle();
}

void InGameCanvas::TutorialOKButton_Click() {
    GameManager& gm = *GameManager::Current;
    // In the second after a death the screen is still up but the run is over and its ball
    // on its way out: a replay from here would run beside the game over.
    if (!gm.play || !gm.activePlayerManager) return;
    gm.SetIsTutorial(false);
    SetShown(tapImageTutorial, false);
    gm.activePlayerManager->playerStatus = PlayerStatus::Idle;
    gm.Replay();
    Hide();
    PlayClick(gm);
}

void TutorialOKUnlock::Update() {
    if (!button || button->interactable) return;
    const GameManager* gm = GameManager::Current;
    const PlayerManager* ball = gm ? gm->activePlayerManager : nullptr;
    if (!gm || !gm->play || !ball || ball->playerStatus == PlayerStatus::Idle) return;
    button->interactable = true;
    if (engine::UiImage* face = button->Object().GetComponent<engine::UiImage>()) face->sprite = readySprite;
}

}  // namespace flonkit
