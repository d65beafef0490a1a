// The options screen: the sound pair and the tutorial pair.
#pragma once

#include "game/screens/BaseCanvas.h"

namespace flonkit {

class OptionsCanvas final : public BaseCanvas {
public:

    std::string ClassName() const override { return "OptionsCanvas"; }
    void Start() override { HideNow(); }
};

}  // namespace flonkit
