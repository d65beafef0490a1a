// The pause screen over a stopped run: resume, home and replay.
#pragma once

#include "game/screens/BaseCanvas.h"

namespace flonkit {

class PauseCanvas final : public BaseCanvas {
public:

    std::string ClassName() const override { return "PauseCanvas"; }
    void Start() override { HideNow(); }
};

}  // namespace flonkit
