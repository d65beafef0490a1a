// The options screen: the sound pair (on, off) and the tutorial pair, the choice in force
// drawn green and its partner blue. A new tutorial choice takes effect at the next run.
#pragma once

#include "engine/render/Texture.h"
#include "game/screens/BaseCanvas.h"

namespace engine {
class UiButton;
}

namespace flonkit {

class FadeControl;

class OptionsCanvas final : public BaseCanvas {
public:
    OptionsCanvas() = default;
    OptionsCanvas(const OptionsCanvas& other) = default;

    FadeControl* darkPanelFade = nullptr;
    engine::UiButton* soundsOffButton = nullptr;
    engine::UiButton* soundsOnButton = nullptr;
    engine::UiButton* tutorialOffButton = nullptr;
    engine::UiButton* tutorialOnButton = nullptr;
    engine::TextureRef blueButtonSprite;   // the choice not in force
    engine::TextureRef greenButtonSprite;  // the choice in force
    engine::UiButton* okButton = nullptr;

    // Panel fading in over 0.5 s, the base Show, the pairs drawn as the settings are.
    void Show() override;
    // Show, remembering that closing it starts a run from the home screen.
    void ForceShow();
    bool IsForceShow() const { return isForceShow; }
    std::string ClassName() const override { return "OptionsCanvas"; }

    // The on button (true) or the off button (false); the choice in force changes nothing.
    void Sound_Click(bool openSounds);
    void Tutorial_Click(bool isTutorial);
    void OK_Click();

    void Start() override { HideNow(); }

private:
    void RefreshButtons();

    bool isForceShow = false;
};

}  // namespace flonkit
