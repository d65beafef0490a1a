// The more-games screen: the maker's other games (comes with the network features).
#pragma once

#include "game/screens/BaseCanvas.h"

namespace flonkit {

class MoreGamesCanvas final : public BaseCanvas {
public:

    std::string ClassName() const override { return "MoreGamesCanvas"; }
    void Start() override { HideNow(); }
};

}  // namespace flonkit
