#include "engine/render/Material.h"

namespace engine {
namespace {
int DefaultQueue(ShaderKind kind) {
    return (kind == ShaderKind::Lit || kind == ShaderKind::Unlit) ? kQueueOpaque : kQueueTransparent;
}
}  // namespace

Material::Material(ShaderKind kind, std::string name)
    : kind_(kind), name_(std::move(name)), renderQueue_(DefaultQueue(kind)) {}

void Material::SetKind(ShaderKind kind) {
    kind_ = kind;
    renderQueue_ = DefaultQueue(kind);
}

void Material::SetColor(std::string_view property, Color c) {
    for (auto& [name, value] : colors_)
        if (name == property) {
            value = c;
            return;
        }
    colors_.emplace_back(std::string(property), c);
}

Color Material::GetColor(std::string_view property) const {
    for (auto& [name, value] : colors_)
        if (name == property) return value;
    return Color::White();
}

bool Material::HasColor(std::string_view property) const {
    for (auto& entry : colors_)
        if (entry.first == property) return true;
    return false;
}

Color Material::EffectiveColor() const {
    return GetColor("_Color") * GetColor("_TintColor");
}

bool Material::IsTransparent() const {
    return kind_ == ShaderKind::Transparent || kind_ == ShaderKind::TransparentLit || kind_ == ShaderKind::Additive ||
           renderQueue_ >= kQueueTransparent;
}

}  // namespace engine
