// The in-game screen over a run: the score and the pause button, or the tutorial.
#pragma once

#include "game/screens/BaseCanvas.h"

namespace flonkit {

class InGameCanvas final : public BaseCanvas {
public:

    std::string ClassName() const override { return "InGameCanvas"; }
    void Start() override { HideNow(); }
};

}  // namespace flonkit
