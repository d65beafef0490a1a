// A slow, endless hue cycle (45 s at 30 frames per second, advanced per frame) publishing
// three colours of the current hue: pale, saturated and a dim emission.
#pragma once

#include "engine/math/Color.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

class HSVColorChanger final : public engine::Behaviour {
public:
    static constexpr float SATURATION = 0.3f;
    static constexpr float SATURATED_SATURATION = 0.8f;
    static constexpr float CYCLETIME = 45;

    void Start() override;
    void Update() override;

    engine::Color currentColor;
    engine::Color currentColorSaturated;
    engine::Color currentColorEmission;
    float stepSize = 0;
    float hueValue = 0;  // 0 <= hue < 1
};

}  // namespace flonkit
