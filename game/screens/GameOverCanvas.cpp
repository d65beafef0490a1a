#include "game/screens/GameOverCanvas.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/core/GameManager.h"
#include "game/course/GemManager.h"
#include "game/screens/CanvasManager.h"
#include "game/screens/FadeControl.h"
#include "game/screens/HomeCanvas.h"
#include "game/services/AdmobManager.h"
#include "game/services/NotificationManager.h"
#include "game/services/SoundManager.h"
#include "game/services/StatsManager.h"
#include "platform/share/Share.h"

namespace flonkit {

namespace {

void PlayClick() { GameManager::Current->soundManager->Play_Sound("butonClick", 0.4f); }

void SetActive(engine::GameObject* object, bool on) {
    if (object) object->SetActive(on);
}

}  // namespace

void GameOverCanvas::Show(bool firstTour) {
    isFirstTour = firstTour;
    Show();
}

void GameOverCanvas::Show() {
    GameManager& gm = *GameManager::Current;
    StatsManager& stats = *gm.statsManager;
    Object().SetActive(true);
    // The panel fades in only from fully transparent: reopened while still fading out, it stays.
    if (darkPanelFade && darkPanelFade->currentAlpha == 0) {
        darkPanelFade->alphaTarget = 1;
        darkPanelFade->stepSize = kDarkPanelStep;
    }
    StartRoutine(ShowWithDelay(0.1f));

    SetActive(medalGoldObject, false);
    SetActive(medalSilverObject, false);
    SetActive(medalBronzeObject, false);
    float score = gm.Score();
    int points = static_cast<int>(score);
    // Decided before the report below raises the stored best.
    bool newRecord = stats.HighScore() < points;
    SetActive(newRecordObject, newRecord);
    if (score >= StatsManager::GOLD_MEDAL_THRESHOLD)
        SetActive(medalGoldObject, true);
    else if (score >= StatsManager::SILVER_MEDAL_THRESHOLD)
        SetActive(medalSilverObject, true);
    else if (score >= StatsManager::BRONZE_MEDAL_THRESHOLD)
        SetActive(medalBronzeObject, true);
    if (score >= StatsManager::BRONZE_MEDAL_THRESHOLD || newRecord) {
        if (konfetiParticle) konfetiParticle->Play();
        gm.soundManager->Play_Sound("highScore", 0.25f);
    }
    stats.ReportScore(points);
    // The reminders quote the best score: renewed once the new one is stored.
    if (newRecord && gm.notificationManager) gm.notificationManager->RefreshSchedule();
    if (scoreText) scoreText->SetText(std::to_string(points));
    if (bestScoreText) bestScoreText->SetText("Best: " + std::to_string(stats.HighScore()));
    if (currencyText) currencyText->SetText("Gems: " + std::to_string(gm.gemManager->GemCount()));
    if (reviveButton) reviveButton->interactable = false;
    if (isFirstTour) {
        stats.SetGamesPlayedCount(engine::SaturatingAdd(stats.GamesPlayedCount(), 1));
        // A fresh install's first game only brings the count to 0: no extra life on it.
        bool offered = stats.GamesPlayedCount() >= 1 && score >= 1.0f && gm.admobManager &&
                       gm.admobManager->IsIncentivizedAdAvailable();
        if (offered && reviveButton) reviveButton->interactable = true;
    }
    buttonLock = 0.5f;
    stats.RefreshLocalAchievements(points);
}

void GameOverCanvas::Hide() {
    if (darkPanelFade) {
        darkPanelFade->alphaTarget = 0;
        darkPanelFade->stepSize = kDarkPanelStep;
    }
    if (konfetiParticle) konfetiParticle->Stop();
    BaseCanvas::Hide();
}

void GameOverCanvas::Update() { buttonLock -= GetEngine().GetTime().DeltaTime(); }

void GameOverCanvas::HomeButton_Click() {
    if (Locked()) return;
    Hide();
    GameManager::Current->canvasManager->HomeCanvas->Show();
    PlayClick();
}

void GameOverCanvas::ReplayButton_Click() {
    if (Locked()) return;
    Hide();
    GameManager& gm = *GameManager::Current;
    gm.StartRoutine(gm.StartGameWithDelay(0.5f));
    PlayClick();
}

void GameOverCanvas::ExtraLifeButton_Click() {
    if (Locked()) return;
    PlayClick();
    // With no video loaded nothing else happens; a paid-out one revives the run, which closes
    // this screen.
    if (AdmobManager* admob = GameManager::Current->admobManager)
        admob->PlayIncentivizedAd(IncentivizedType::ExtraLife);
}

void GameOverCanvas::ShareButton_Click() {
    if (Locked()) return;
    PlayClick();
    GameManager& gm = *GameManager::Current;
    StartRoutine(PostScreenshot(ShareText(static_cast<int>(gm.Score()), gm.GAME_ANDROID_MARKET_URL)));
}

std::string GameOverCanvas::ShareText(int score, const std::string& storePage) {
    return fmt::format("I got {0} points in Flonkit #flonkit, can you do better? {1}", score, storePage);
}

engine::Routine GameOverCanvas::PostScreenshot(std::string text) {
    // The frame with this screen on it, completely drawn.
    co_await engine::EndOfFrame{};
    engine::Engine& engine = GetEngine();
    engine::Image shot = platform::CaptureScreen(engine);
    engine::Log().debug("GameOverCanvas: sharing a {}x{} screenshot", shot.width, shot.height);
    // The picture goes to the service with the request: nothing of it is kept here.
    if (auto* share = engine.GetSystem<platform::NativeShare>())
        share->Share("Score", std::move(text), std::move(shot), "");
}

}  // namespace flonkit
