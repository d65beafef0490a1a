/*
 * Moves currentAlpha towards alphaTarget: the fade calls set the target and the step, Update takes
 * one step per frame, and Apply writes the result out.
 */
#include "game/screens/FadeControl.h"

#include <algorithm>

#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace flonkit {

void FadeControl::Awake() {
    group = Object().GetComponent<engine::UiGroup>();
    renderer = Object().GetComponent<engine::SpriteRenderer>();
    img = Object().GetComponent<engine::UiImage>();
    // Faders that share a material must not tint each other.
    if (img) img->SetMaterialColor({1, 1, 1, currentAlpha});
}

void FadeControl::FadeIn(float seconds) {
    if (currentAlpha != 0) return;
    alphaTarget = 1;
    // For 0.5 s the step is about 0.044, so a full fade takes 23 frames.
    stepSize = kStepAt45 / seconds;
}

void FadeControl::FadeOut(float seconds) {
    alphaTarget = 0;
    stepSize = kStepAt45 / seconds;
}

void FadeControl::FadeNow() {
    alphaTarget = currentAlpha = 1;
    Apply();
}

void FadeControl::FadeOutNow() {
    alphaTarget = currentAlpha = 0;
    Apply();
}

void FadeControl::Apply() {
    if (group) group->alpha = currentAlpha;
    if (img) {
        img->SetMaterialColor({1, 1, 1, currentAlpha});
    } else if (renderer) {
        renderer->color = {1, 1, 1, currentAlpha};
    }
}

void FadeControl::Update() {
    if (alphaTarget == currentAlpha) return;
    currentAlpha += alphaTarget > currentAlpha ? stepSize : -stepSize;
    // Lands exactly on 0 or 1 even when the last step overshoots, so the equality test above can
    // end the fade.
    currentAlpha = std::clamp(currentAlpha, 0.0f, 1.0f);
    Apply();
}

}  // namespace flonkit
