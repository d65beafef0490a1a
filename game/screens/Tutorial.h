// The tapping hand: flips between its two pictures every half second and shows only while the
// run's ball waits for its first tap. It draws on its object's UI image (the in-game screen's
// hand) or, when the object has none, on its sprite renderer (the hand at a lily leaf, in the
// world). Whether its object is active is up to its owner; the hand hides and shows itself.
#pragma once

#include "engine/render/Texture.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class SpriteRenderer;
class UiImage;
}  // namespace engine

namespace flonkit {

class Tutorial final : public engine::Behaviour {
public:
    // The two pictures, set in the scene. Their names matter: the flip tells them apart by
    // whether the shown picture's name contains sprite1's.
    engine::TextureRef sprite1;
    engine::TextureRef sprite2;
    // Where the pictures are shown: the object's own image, taken when created.
    engine::UiImage* image = nullptr;
    engine::SpriteRenderer* worldImage = nullptr;
    float speed = 0.5f;           // seconds between flips
    float timePast = 0;           // seconds since the last Reset
    float nextSwitchTime = 0.5f;  // timePast at the next flip

    void Awake() override;
    void Update() override;
    // First picture, hidden, timers restarted.
    void Reset();

    // The picture shown now, and whether it is drawn.
    const engine::TextureRef& Shown() const;
    bool ImageEnabled() const;

private:
    void Flip();
    void ShowPicture(const engine::TextureRef& picture);
    void SetImageEnabled(bool on);
};

}  // namespace flonkit
