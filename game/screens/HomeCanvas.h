// The home screen: the title and its sparkles, the best score, play (alone, or beside the earn
// button when a rewarded video is ready) and the buttons to the other screens and services.
// It opens itself before its first frame and comes back after every cancelled or finished run;
// only play closes it. Every scene value is set by the assembly; the screen holds no layout.
#pragma once

#include <vector>

#include "game/screens/BaseCanvas.h"

namespace engine {
class GameObject;
class UiInputReceiver;
class UiParticles;
class UiText;
}  // namespace engine

namespace flonkit {

class FadeControl;

class HomeCanvas final : public BaseCanvas {
public:
    // The wait of the LateStart the home screen starts at launch when the catalogue is ready:
    // none, so that the more-games screen (0.5 s later) is up before the play button comes at
    // 0.51 s. Any later and a player's first tap could start a run the screen then covers.
    static constexpr float kLateStartSeconds = 0;
    HomeCanvas() = default;
    HomeCanvas(const HomeCanvas& other) = default;

    engine::UiParticles* titleParticles = nullptr;
    FadeControl* darkPanelFade = nullptr;
    engine::GameObject* buttonWindow = nullptr;
    engine::GameObject* playButton = nullptr;   // the single-button layout
    engine::GameObject* playButton2 = nullptr;  // the two-button layout, beside earnButton
    engine::GameObject* rateButton = nullptr;
    engine::GameObject* leaderBoardButton = nullptr;
    engine::GameObject* achievementsButton = nullptr;
    engine::GameObject* optionsButton = nullptr;
    engine::GameObject* shopButton = nullptr;
    engine::GameObject* giftButton = nullptr;       // shines while a gift is ready
    engine::GameObject* moreGamesButton = nullptr;  // its parent is shown and hidden
    engine::GameObject* earnButton = nullptr;
    engine::GameObject* earnButtonShineParticle = nullptr;
    // Buttons whose highlight ("PFX_StageLight") is on, in the order lit; duplicates allowed.
    std::vector<engine::GameObject*> ShiningButtons;
    engine::UiText* highScoreText = nullptr;
    engine::UiInputReceiver* graphicRaycaster = nullptr;
    // Game time since the last Show; -100 once play is pressed (more games hides at once).
    float showTime = 0;

    // Best score, the play buttons hidden at scale 0, Open after 0.5 s, the buttons laid out
    // and the panel fading in after 0.51 s, the title's sparkles, the gift's highlight.
    void Show() override;
    // The earn button's shine off, then the one-second close.
    void Hide() override;
    std::string ClassName() const override { return "HomeCanvas"; }

    // Play beside earn when a video is ready and a game has been counted, unless forced to
    // the single play button; a button still at scale 0 pops in.
    void OrganizeButtons(bool forceEarnButtonClose);
    // The child "PFX_StageLight" of `btn` on or off; lit buttons are listed, each switch-off
    // takes one entry away.
    void ShineButton(engine::GameObject* btn, bool state);
    // Every highlight off, newest first; leaves ShiningButtons empty.
    void FadeShiningButtons();
    void DefaultButtonClickActions(bool soundActive);
    engine::Routine FadePanel(float seconds);
    // Waits, then does what the play button does.
    engine::Routine ForceStart(float seconds);
    // Waits, then (from the second launch on, while the rate prompt has not been shown) opens
    // the more-games screen as soon as it can. Nothing starts it yet.
    engine::Routine LateStart(float waitTime);

    void PlayButton_Click();
    void RateButton_Click();
    void OptionsButton_Click();
    void SoundButton_Click();
    void LeaderBoardButton_Click();
    void AchievementsButton_Click();
    void GiftButton_Click();
    void ShopButton_Click();
    void MoreGamesButton_Click();
    void EarnButton_Click();

    void Start() override;
    void Update() override;
};

}  // namespace flonkit
