/*
 * A blend runs from a snapshot of the colour on show to a target, with blendValue as its progress:
 * 0 at the start, 1 when idle. SwitchColor and ResetColor only set a blend up, and Update carries
 * it out.
 */
#include "game/course/ColorChanger.h"

#include "engine/math/Mathf.h"

namespace flonkit {

void ColorChanger::Start() {
    blendValue = 1;
    currentColorID = 1;
    currentColor = colorFrom = colorTo = color1;
}

void ColorChanger::Update() {
    if (blendValue == 1) return;
    // A blend of 0 s has an infinite step; the clamp turns it into a jump.
    blendValue = engine::Clamp01(blendValue + stepSize);
    currentColor = engine::Lerp(colorFrom, colorTo, blendValue);
}

void ColorChanger::SwitchColor(float seconds) {
    // Starting from the colour on show means a blend interrupted halfway carries on without a
    // jump.
    colorFrom = currentColor;
    currentColorID = currentColorID + 1;
    colorTo = GetColorByID(currentColorID);
    stepSize = (1.0f / 60.0f) / seconds;
    blendValue = 0;
}

void ColorChanger::ResetColor(float seconds) {
    colorFrom = currentColor;
    currentColorID = 1;
    colorTo = color1;
    stepSize = (1.0f / 60.0f) / seconds;
    blendValue = 0;
}

engine::Color ColorChanger::GetColorByID(int id) {
    switch (id) {
        case 2: return color2;
        case 3: return color3;
        case 4: return color4;
        case 5: return color5;
        case 6: return color6;
        case 7: return color7;
        case 8: return color8;
        case 9: return color9;
        case 10: return color10;
        case 11: return color11;
        case 12: return color12;
        case 13: return color13;
        // After color13 SwitchColor asks for id 14 and lands here, so storing 1 is what wraps the
        // cycle.
        default: currentColorID = 1; return color1;
    }
}

}  // namespace flonkit
