// The sky's colour cycle: every fifth point the background blends to the next of thirteen
// colours, and after a run it blends back to the first. Blends advance a fixed amount per
// frame (about 60 frames for each second asked), not by elapsed time.
// The game manager copies `currentColor` to the main camera's background every frame.
#pragma once

#include "engine/math/Color.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

class ColorChanger final : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

    // Blends from the colour shown now to the next of the cycle over about 60 x seconds frames.
    void SwitchColor(float seconds);
    // Blends from the colour shown now back to color1.
    void ResetColor(float seconds);
    // color2 ... color13 for ids 2 to 13; any other id resets the cycle to 1 and gives color1.
    engine::Color GetColorByID(int id);

    engine::Color currentColor;
    float stepSize = 0;
    float blendValue = 1;
    // The thirteen background colours in cycling order; color1 is the resting colour.
    engine::Color color1, color2, color3, color4, color5, color6, color7, color8, color9, color10, color11,
        color12, color13;
    engine::Color colorFrom;
    engine::Color colorTo;
    int currentColorID = 1;
};

}  // namespace flonkit
