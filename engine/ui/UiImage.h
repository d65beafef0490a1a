// Images: a rectangle of plain colour or of a sprite (a texture, optionally a part of it by
// uv), tinted, with rounded corners. Images share a UiMaterial whose colour tints them all;
// MaterialCopy gives one image a private copy so that tinting it leaves the others alone.
// A disabled image component is not drawn and cannot be hit.
#pragma once

#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace engine {

struct UiMaterial {
    Color color = Color::White();
    std::string name;
};

class UiImage final : public Component {
public:
    UiImage() = default;
    explicit UiImage(Color c, TextureRef s = nullptr) : color(c), sprite(std::move(s)) {}
    // A copy shares the original's shared material but gets its own copy of a private one.
    UiImage(const UiImage& o);

    Color color = Color::White();
    TextureRef sprite;  // none: plain colour
    Vector2 uvMin{0, 0};
    Vector2 uvMax{1, 1};
    float cornerRadius = 0;     // reference units
    bool raycastTarget = true;  // taps on it stop here (and go to its button, if any above)
    // A solid copy of the image's shape drawn just under it, shifted by `dropOffset` (reference
    // units, right and down): a button's darker edge or a card's shadow, for one more quad.
    Vector2 dropOffset{0, 0};
    Color dropColor{0, 0, 0, 0};
    // Shared between images; none counts as white.
    std::shared_ptr<UiMaterial> material;

    // Makes the material private to this image (once) and returns it.
    UiMaterial& MaterialCopy();
    bool HasPrivateMaterial() const { return privateMaterial_; }
    // Tints this image alone: sets the colour of its private material copy.
    void SetMaterialColor(Color c) { MaterialCopy().color = c; }
    // The colour this image is drawn in before groups and buttons: color times the material's.
    Color EffectiveColor() const;
    // A screen coming up: its picture, if it waits packed for its first use, is unpacked ahead.
    void OnEnable() override {
        if (sprite) sprite->UnpackAhead();
    }

private:
    bool privateMaterial_ = false;
};

}  // namespace engine
