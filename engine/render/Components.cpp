// Registration of the drawable components with the renderer, and their small behaviours.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Interpolate.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/text/Text.h"

namespace engine {
namespace {
Renderer& Of(const Component& c) { return c.GetEngine().SystemOf<Renderer>(); }
}  // namespace

void Camera::OnEnable() { Of(*this).Add(this); }
void Camera::OnDisable() { Of(*this).Remove(this); }
void DirectionalLight::OnEnable() { Of(*this).Add(this); }
void DirectionalLight::OnDisable() { Of(*this).Remove(this); }
void MeshRenderer::OnEnable() { Of(*this).Add(this); }
void MeshRenderer::OnDisable() { Of(*this).Remove(this); }
void LineRenderer::OnEnable() { Of(*this).Add(this); }
void LineRenderer::OnDisable() { Of(*this).Remove(this); }
void SpriteRenderer::OnEnable() { Of(*this).Add(this); }
void SpriteRenderer::OnDisable() { Of(*this).Remove(this); }
void TextMesh::OnEnable() { Of(*this).Add(this); }
void TextMesh::OnDisable() { Of(*this).Remove(this); }
void Interpolate::OnEnable() { Of(*this).Add(this); }
void Interpolate::OnDisable() { Of(*this).Remove(this); }

void Interpolate::Teleport() { primed = false; }

const MaterialRef& MeshRenderer::Material() {
    if (material_ && !ownsCopy_) {
        material_ = std::make_shared<engine::Material>(*material_);
        ownsCopy_ = true;
    }
    return material_;
}

const MaterialRef& LineRenderer::Material() {
    if (material_ && !ownsCopy_) {
        material_ = std::make_shared<engine::Material>(*material_);
        ownsCopy_ = true;
    }
    return material_;
}

PixelRect Camera::ViewportFor(Vector2 screen) const {
    if (fit == CameraFit::Stretch || aspect <= 0 || screen.x <= 0 || screen.y <= 0) return {0, 0, screen.x, screen.y};
    float w = screen.x, h = screen.x / aspect;
    if (h > screen.y) {
        h = screen.y;
        w = screen.y * aspect;
    }
    // Whole pixels, centred: the picture never spills over the screen.
    w = std::floor(w + 0.5f);
    h = std::floor(h + 0.5f);
    return {std::floor((screen.x - w) * 0.5f), std::floor((screen.y - h) * 0.5f), w, h};
}

Matrix4 Camera::ProjectionMatrix(Vector2 screen) const {
    return Matrix4::Perspective(fieldOfView, AspectFor(screen), nearClip, farClip);
}

Matrix4 Camera::ViewMatrixFor(Vector3 position, Quaternion rotation) {
    // The camera looks along its +z; GL's eye space looks along -z, hence the flip.
    Matrix4 flip;
    flip.m[10] = -1;
    return flip * Matrix4::InverseRigid(position, rotation);
}

Matrix4 Camera::ViewMatrix() const { return ViewMatrixFor(GetTransform().Position(), GetTransform().Rotation()); }

Vector3 Camera::WorldToViewportPoint(Vector3 world, Vector2 screen) const {
    Matrix4 vp = ProjectionMatrix(screen) * ViewMatrix();
    Vector4 c = vp * Vector4{world.x, world.y, world.z, 1};
    float w = std::fabs(c.w) > 1e-12f ? c.w : 1e-12f;
    return {(c.x / w) * 0.5f + 0.5f, (c.y / w) * 0.5f + 0.5f, c.w};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, Vector2 screen) const {
    Vector3 v = WorldToViewportPoint(world, screen);
    PixelRect r = ViewportFor(screen);
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

TextureRef TextPictures::Get(const std::string& text, const TextStyle& style) {
    std::erase_if(entries_, [](const Entry& e) { return e.picture.expired(); });
    for (const Entry& e : entries_)
        if (e.text == text && e.bold == style.bold && e.pixels == style.sizePixels && e.outline == style.outlinePixels &&
            e.outlineColor == style.outlineColor)
            return e.picture.lock();
    auto picture = std::make_shared<Texture>(Image(), "TextMesh");
    // Let go once uploaded, painted again from the same words should they be needed again.
    picture->SetPixels(RasterizeText(text, style), [text, style] { return RasterizeText(text, style); });
    picture->repeat = false;
    entries_.push_back({text, style.bold, style.sizePixels, style.outlinePixels, style.outlineColor, picture});
    return picture;
}

const Texture* TextMesh::Refresh(TextPictures& pictures) {
    if (text.empty()) return nullptr;
    if (!texture_ || text != rasterText_ || bold != rasterBold_ || fontPixels != rasterPixels_ ||
        outlinePixels != rasterOutline_ || !(outlineColor == rasterOutlineColor_)) {
        TextStyle style;
        style.sizePixels = fontPixels;
        style.bold = bold;
        style.outlinePixels = outlinePixels;
        style.outlineColor = outlineColor;
        style.align = TextAlign::Center;
        texture_ = pictures.Get(text, style);
        rasterText_ = text;
        rasterBold_ = bold;
        rasterPixels_ = fontPixels;
        rasterOutline_ = outlinePixels;
        rasterOutlineColor_ = outlineColor;
        ++rasterCount_;
    }
    return texture_->Empty() ? nullptr : texture_.get();
}

Vector2 TextMesh::WorldSize() const {
    if (!texture_ || fontPixels <= 0) return {};
    float perPixel = size / fontPixels;
    return {texture_->Width() * perPixel, texture_->Height() * perPixel};
}

}  // namespace engine
