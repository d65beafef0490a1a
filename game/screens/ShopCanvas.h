// The character shop: buy costumes with gems and choose the one the ball wears.
#pragma once

#include "game/screens/BaseCanvas.h"

namespace flonkit {

class ShopCanvas final : public BaseCanvas {
public:

    std::string ClassName() const override { return "ShopCanvas"; }
    void Start() override { HideNow(); }
};

}  // namespace flonkit
