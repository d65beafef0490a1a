#include "game/screens/HomeCanvas.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/screens/CanvasManager.h"
#include "game/screens/FadeControl.h"
#include "game/screens/GiftCanvas.h"
#include "game/screens/MoreGamesCanvas.h"
#include "game/screens/OptionsCanvas.h"
#include "game/screens/ShopCanvas.h"
#include "game/services/AdmobManager.h"
#include "game/services/RateManager.h"
#include "game/services/SoundManager.h"
#include "game/services/StatsManager.h"
#include "platform/url/UrlOpener.h"

namespace flonkit {
namespace {

constexpr const char* kStageLight = "PFX_StageLight";

GameManager& Game() { return *GameManager::Current; }

void PopIn(engine::GameObject& button) {
    if (auto* animation = button.GetComponent<engine::UiAnimation>()) animation->PlayEntrance();
}

// Activates `button`; one still at scale 0 (hidden by Show) pops in, any other just appears.
void Reveal(engine::GameObject* button) {
    button->SetActive(true);
    if (button->GetTransform().LocalScale().x == 0) PopIn(*button);
}

}  // namespace

void HomeCanvas::Start() {
    graphicRaycaster = InputReceiver();
    ShiningButtons.clear();
    Show();
    // A launch that finds games to offer suggests them before its first run can start; with
    // nothing to offer, an empty screen would only be in the way.
    if (Game().dataManager->IsMoreGamesDataReady()) StartRoutine(LateStart(kLateStartSeconds));
}

void HomeCanvas::Show() {
    Object().SetActive(true);
    int best = Game().statsManager->HighScore();
    highScoreText->SetText(best > 0 ? "Best: " + std::to_string(best) : std::string());
    for (engine::GameObject* button : {playButton, playButton2, earnButton}) {
        button->SetActive(false);
        button->GetTransform().SetLocalScale({0, 0, 0});
    }
    StartRoutine(ShowWithDelay(0.5f));
    StartRoutine(FadePanel(0.51f));
    titleParticles->Play();
    if (CanvasManager* screens = Game().canvasManager; screens && screens->GiftCanvas && screens->GiftCanvas->isGiftReady())
        ShineButton(giftButton, true);
    showTime = 0;
}

void HomeCanvas::Hide() {
    earnButtonShineParticle->SetActive(false);
    BaseCanvas::Hide();
}

void HomeCanvas::OrganizeButtons(bool forceEarnButtonClose) {
    earnButtonShineParticle->SetActive(true);
    GameManager& gm = Game();
    bool twoButtons = !forceEarnButtonClose && gm.statsManager->GamesPlayedCount() >= 1 && gm.admobManager &&
                      gm.admobManager->IsIncentivizedAdAvailable();
    if (twoButtons) {
        playButton->SetActive(false);
        Reveal(playButton2);
        Reveal(earnButton);
    } else {
        Reveal(playButton);
        playButton2->SetActive(false);
        earnButton->SetActive(false);
    }
}

void HomeCanvas::ShineButton(engine::GameObject* btn, bool state) {
    if (!btn) return;
    engine::GameObject* light = btn->FindChild(kStageLight);
    if (!light) {
        engine::Log().error("HomeCanvas: {} has no {}", btn->Name(), kStageLight);
        return;
    }
    light->SetActive(state);
    if (state) {
        ShiningButtons.push_back(btn);
    } else if (auto found = std::find(ShiningButtons.begin(), ShiningButtons.end(), btn); found != ShiningButtons.end()) {
        ShiningButtons.erase(found);
    }
}

void HomeCanvas::FadeShiningButtons() {
    for (std::size_t i = ShiningButtons.size(); i-- > 0;) ShineButton(ShiningButtons[i], false);
}

void HomeCanvas::DefaultButtonClickActions(bool soundActive) {
    if (soundActive) Game().soundManager->Play_Sound("butonClick", 0.4f);
    FadeShiningButtons();
}

engine::Routine HomeCanvas::FadePanel(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    OrganizeButtons(false);
    darkPanelFade->FadeIn(0.5f);
}

engine::Routine HomeCanvas::ForceStart(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    PlayButton_Click();
}

engine::Routine HomeCanvas::LateStart(float waitTime) {
    co_await engine::WaitForSeconds(waitTime);
    GameManager& gm = Game();
    if (gm.GameStartCount() > 1 && !gm.rateManager->ratePopupShowned) {
        FadeShiningButtons();
        gm.canvasManager->ShowCanvasWhenReady("MoreGamesCanvas", 0.5f);
    }
}

void HomeCanvas::Update() {
    showTime += GetEngine().GetTime().DeltaTime();
    engine::GameObject* holder = moreGamesButton ? moreGamesButton->Parent() : nullptr;
    if (!holder) return;
    bool show = showTime > 2 && Game().dataManager->IsMoreGamesDataReady() && graphicRaycaster &&
                graphicRaycaster->Enabled();
    bool appears = show && !holder->ActiveSelf();
    holder->SetActive(show);
    if (show)
        if (auto* button = moreGamesButton->GetComponent<engine::UiButton>()) button->SetEnabled(true);
    // Like the other buttons, it waits at scale 0 for its entrance.
    if (appears) Reveal(moreGamesButton);
}

void HomeCanvas::PlayButton_Click() {
    DefaultButtonClickActions(true);
    showTime = -100;
    Hide();
    titleParticles->Stop();
    titleParticles->Clear();
    Game().StartGame(0.55f);
    darkPanelFade->FadeOut(0.5f);
}

void HomeCanvas::RateButton_Click() {
    DefaultButtonClickActions(true);
    if (auto* opener = GetEngine().GetSystem<platform::UrlOpener>()) opener->Open(Game().rateManager->StoreLink());
}

void HomeCanvas::OptionsButton_Click() {
    DefaultButtonClickActions(true);
    StatsManager& stats = *Game().statsManager;
    if (stats.GamesPlayedCount() == -1) stats.SetGamesPlayedCount(0);
    Game().canvasManager->OptionsCanvas->Show();
}

void HomeCanvas::SoundButton_Click() {
    DefaultButtonClickActions(true);
    Game().soundManager->ToggleMute();
}

void HomeCanvas::LeaderBoardButton_Click() {
    DefaultButtonClickActions(true);
    Game().statsManager->ShowLeaderBoards();
}

void HomeCanvas::AchievementsButton_Click() {
    DefaultButtonClickActions(true);
    Game().statsManager->ShowAchievements();
}

void HomeCanvas::GiftButton_Click() {
    DefaultButtonClickActions(true);
    Game().canvasManager->GiftCanvas->Show();
}

void HomeCanvas::ShopButton_Click() {
    DefaultButtonClickActions(false);
    ShopCanvas& shop = *Game().canvasManager->ShopCanvas;
    shop.Show();
    shop.Init(1);  // the characters tab, which plays the click itself
}

void HomeCanvas::MoreGamesButton_Click() {
    DefaultButtonClickActions(true);
    Game().canvasManager->MoreGamesCanvas->Show();
}

void HomeCanvas::EarnButton_Click() {
    DefaultButtonClickActions(true);
    if (Game().admobManager) Game().admobManager->PlayIncentivizedAd(IncentivizedType::EarnCurrency);
    OrganizeButtons(true);
}

}  // namespace flonkit
