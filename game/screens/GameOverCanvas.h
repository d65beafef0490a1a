// The game-over screen: score, best, medal, replay, home, extra life and share.
#pragma once

#include "game/screens/BaseCanvas.h"

namespace flonkit {

class GameOverCanvas final : public BaseCanvas {
public:
    bool isFirstTour = false;
    // While above 0 the buttons ignore clicks.
    float buttonLock = 0;
    void Show(bool firstTour) {
        isFirstTour = firstTour;
        Show();
    }
    using BaseCanvas::Show;
    std::string ClassName() const override { return "GameOverCanvas"; }
    void Start() override { HideNow(); }
};

}  // namespace flonkit
