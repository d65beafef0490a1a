// The dark panel's fader: steps the opacity of its element group (and the tint of its image or
// sprite) towards a target by a fixed amount every frame. The step is per frame, not per
// second: a fade asked for over d seconds lasts d seconds at 45 frames per second and less at
// higher rates (0.022222223 is 1/45). It keeps stepping while the game is paused.
#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {
class SpriteRenderer;
class UiGroup;
class UiImage;
}  // namespace engine

namespace flonkit {

class FadeControl final : public engine::Behaviour {
public:
    static constexpr float kStepAt45 = 0.022222223f;

    FadeControl() = default;
    FadeControl(const FadeControl& other) = default;

    engine::UiGroup* group = nullptr;
    engine::SpriteRenderer* renderer = nullptr;
    engine::UiImage* img = nullptr;
    float alphaTarget = 0;
    float currentAlpha = 0;
    float stepSize = 0;

    // Only from a fully transparent panel: target 1. Otherwise nothing (not even while a
    // fade-out is still running).
    void FadeIn(float seconds);
    // Target 0 from wherever it is.
    void FadeOut(float seconds);
    // Opaque / transparent at once.
    void FadeNow();
    void FadeOutNow();
    // The opacity of currentAlpha, applied now.
    void Apply();

    void Awake() override;
    void Update() override;
};

}  // namespace flonkit
