// A screen that blinks a full-screen panel in and out; nothing in the game opens one today.
#pragma once

#include "game/screens/BaseCanvas.h"

namespace flonkit {

class FadeControl;

class FadeCanvas final : public BaseCanvas {
public:
    FadeControl* darkPanelFade = nullptr;

    std::string ClassName() const override { return "FadeCanvas"; }
    void Blink(float fadeInTime, float fadeOutTime) { Blink(0, fadeInTime, 0, fadeOutTime); }
    // Waits, fades the panel in, and after fadeInTime + fadeOutDelay fades it out and hides.
    void Blink(float delaySeconds, float fadeInTime, float fadeOutDelay, float fadeOutTime);

private:
    engine::Routine BlinkRoutine(float delaySeconds, float fadeInTime, float fadeOutDelay, float fadeOutTime);
    engine::Routine FadeOutLater(float seconds, float fadeOutTime);
};

// Keeps the button of its object switched on: every frame it enables it again if something
// switched it off.
class ButtonActivateFix final : public engine::Behaviour {
public:
    engine::UiButton* button = nullptr;
    void Awake() override;
    void Update() override;
};

}  // namespace flonkit
