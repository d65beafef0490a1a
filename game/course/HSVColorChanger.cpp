/*
 * Steps one hue per frame and derives three colours from it, for others to read from the public
 * fields. Start sets the step and first colours; Update also sets their alpha, 0.5 for two and 1
 * for the emission.
 */
#include "game/course/HSVColorChanger.h"

namespace flonkit {
namespace {
engine::Color WithAlpha(engine::Color c, float a) {
    c.a = a;
    return c;
}
}  // namespace

void HSVColorChanger::Start() {
    // 45 x 30 gives 1350 frames for a full turn.
    stepSize = 1.0f / (CYCLETIME * 30.0f);
    hueValue = 0;
    currentColor = engine::Color::FromHSV(0, SATURATION, 1);
    currentColorSaturated = engine::Color::FromHSV(0, SATURATED_SATURATION, 1);
    currentColorEmission = engine::Color::FromHSV(0, SATURATED_SATURATION, 0.125f);
}

void HSVColorChanger::Update() {
    float h = hueValue + stepSize;
    if (h >= 1) h = 0;
    hueValue = h;
    currentColor = WithAlpha(engine::Color::FromHSV(h, SATURATION, 1), 0.5f);
    currentColorSaturated = WithAlpha(engine::Color::FromHSV(h, SATURATED_SATURATION, 1), 0.5f);
    currentColorEmission = WithAlpha(engine::Color::FromHSV(h, SATURATED_SATURATION, 0.125f), 1);
}

}  // namespace flonkit
