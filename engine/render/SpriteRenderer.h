// A textured, tinted rectangle in the world: facing the camera, or flat in its object's x-y
// plane. Drawn alpha blended after the opaque world.
#pragma once

#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace engine {

class SpriteRenderer final : public Component {
public:
    TextureRef texture;              // none: a plain rectangle of `color`
    Color color = Color::White();    // multiplies the texture, alpha included
    Vector2 size{1, 1};              // world units, before the object's scale
    bool faceCamera = true;
    bool additive = false;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
