// The pause screen over a stopped run: resume, home and replay. It opens after the game time
// has been stopped and each of its buttons starts it again before anything else happens.
#pragma once

#include "game/screens/BaseCanvas.h"

namespace flonkit {

class FadeControl;

class PauseCanvas final : public BaseCanvas {
public:
    PauseCanvas() = default;
    PauseCanvas(const PauseCanvas& other) = default;

    FadeControl* darkPanelFade = nullptr;

    // The dark panel opaque at once, then the base Show.
    void Show() override;
    std::string ClassName() const override { return "PauseCanvas"; }

    void Resume_Click();
    // The run is abandoned and the home screen comes back.
    void Home_Click();
    // A new run instead of this one.
    void RePlay_Click();

    void Start() override { HideNow(); }

private:
    // The panel gone at once, the one-second close and the click, after each button's work.
    void Close();
};

}  // namespace flonkit
