// The gift screen: a box that opens at growing intervals (comes with the network features).
#pragma once

#include "game/screens/BaseCanvas.h"

namespace flonkit {

class GiftCanvas final : public BaseCanvas {
public:
    // A gift can be collected now; false until the gift box comes with the network features.
    bool isGiftReady = false;
    std::string ClassName() const override { return "GiftCanvas"; }
    void Start() override { HideNow(); }
};

}  // namespace flonkit
