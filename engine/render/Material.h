// Materials: which shader draws a surface, its main texture and its named colour properties
// ("_Color", "_TintColor"). Shared between renderers through MaterialRef; a renderer's
// Material() makes its private copy on first call so colour changes stay on that object.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace engine {

enum class ShaderKind {
    Lit,             // opaque, diffuse + ambient + a little specular from the directional light
    Unlit,           // opaque, texture times colour
    Transparent,     // alpha blended, unlit (sprites, text, faders)
    TransparentLit,  // alpha blended, lit (water)
    Additive,        // added to what is behind (lasers, glows, particles)
};

// Where a kind is drawn: opaque first, then the blended ones back to front.
constexpr int kQueueOpaque = 2000;
constexpr int kQueueTransparent = 3000;

class Material {
public:
    explicit Material(ShaderKind kind = ShaderKind::Lit, std::string name = {});

    ShaderKind Kind() const { return kind_; }
    // Also moves the render queue to the kind's default.
    void SetKind(ShaderKind kind);
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Named colour properties; a missing one reads as white. The surface is drawn with the
    // product of "_Color" and "_TintColor" (and the vertex and renderer colours).
    void SetColor(std::string_view property, Color c);
    Color GetColor(std::string_view property) const;
    bool HasColor(std::string_view property) const;
    // "_Color".
    Color MainColor() const { return GetColor("_Color"); }
    void SetMainColor(Color c) { SetColor("_Color", c); }
    // "_Color" times "_TintColor": what the shader multiplies by.
    Color EffectiveColor() const;

    const TextureRef& MainTexture() const { return mainTexture_; }
    void SetMainTexture(TextureRef texture) { mainTexture_ = std::move(texture); }

    int RenderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }
    // Blended kinds, or a queue at or past the transparent queue.
    bool IsTransparent() const;

private:
    ShaderKind kind_;
    std::string name_;
    TextureRef mainTexture_;
    std::vector<std::pair<std::string, Color>> colors_;
    int renderQueue_;
};

using MaterialRef = std::shared_ptr<Material>;

// A new shared material.
inline MaterialRef MakeMaterial(ShaderKind kind, Color color = Color::White(), std::string name = {}) {
    auto m = std::make_shared<Material>(kind, std::move(name));
    m->SetMainColor(color);
    return m;
}

}  // namespace engine
