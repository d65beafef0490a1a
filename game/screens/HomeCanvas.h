// The home screen: title, best score, play and the buttons to the other screens and services.
#pragma once

#include "game/screens/BaseCanvas.h"

namespace flonkit {

class HomeCanvas final : public BaseCanvas {
public:

    std::string ClassName() const override { return "HomeCanvas"; }
    void Start() override { Show(); }
};

}  // namespace flonkit
