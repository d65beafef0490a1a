// The small widgets: rectangles, screens, images, labels, buttons and the builders.
#include <exception>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

namespace engine {

// Implements the small UI components and the builders that assemble them into scene objects. A
// rectangle keeps its position in the object's transform, while a screen registers with UiSystem
// as it is enabled and takes input through a separate receiver component. Images and labels hold
// the look that drawing reads, including the material sharing and pixel-sized text style. Buttons
// check their own state and the groups above them before a click reaches the listeners.
Vector2 UiRect::AnchoredPosition() const {
    Vector3 p = GetTransform().LocalPosition();
    return {p.x, p.y};
}

// Keeps the local z, so moving an element in the plane does not change its depth.
void UiRect::SetAnchoredPosition(Vector2 position) {
    Vector3 p = GetTransform().LocalPosition();
    GetTransform().SetLocalPosition({position.x, position.y, p.z});
}

// Pins the corners to the parent's and adds no extra size; the anchored position is left as it
// was.
void UiRect::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
}

UiInputReceiver* UiScreen::Receiver() const { return Object().GetComponent<UiInputReceiver>(); }

bool UiScreen::ReceivesInput() const {
    UiInputReceiver* r = Receiver();
    return r && r->Enabled();
}

void UiScreen::SetReceivesInput(bool on) {
    UiInputReceiver* r = Receiver();
    if (!r) {
        // A screen without a receiver already takes no input, so switching it off adds no
        // component.
        if (!on) return;
        r = &Object().AddComponent<UiInputReceiver>();
    }
    r->SetEnabled(on);
}

void UiScreen::OnEnable() { GetEngine().SystemOf<UiSystem>().AddScreen(*this); }

void UiScreen::OnDisable() {
    if (auto* ui = GetEngine().GetSystem<UiSystem>()) ui->RemoveScreen(*this);
}

UiImage::UiImage(const UiImage& o)
    : Component(o), color(o.color), sprite(o.sprite), uvMin(o.uvMin), uvMax(o.uvMax), cornerRadius(o.cornerRadius),
      raycastTarget(o.raycastTarget), dropOffset(o.dropOffset), dropColor(o.dropColor), material(o.material),
      privateMaterial_(o.privateMaterial_) {
    // A private material is cloned so that tinting the copy leaves the source image alone; a
    // shared one stays shared.
    if (privateMaterial_ && material) material = std::make_shared<UiMaterial>(*material);
}

UiMaterial& UiImage::MaterialCopy() {
    // Only the first call clones; later calls return the same private material, so earlier edits
    // are kept.
    if (!privateMaterial_ || !material) {
        material = material ? std::make_shared<UiMaterial>(*material) : std::make_shared<UiMaterial>();
        privateMaterial_ = true;
    }
    return *material;
}

Color UiImage::EffectiveColor() const {
    if (!material) return color;
    return color * material->color;
}

UiText::UiText(const UiText& o)
    : Component(o), text(o.text), fontSize(o.fontSize), color(o.color), alignment(o.alignment), bold(o.bold),
      outline(o.outline), outlineColor(o.outlineColor), shadowOffset(o.shadowOffset), shadowColor(o.shadowColor),
      raycastTarget(o.raycastTarget) {}

const Texture* UiText::RasterTexture() const {
    return texture_ && !texture_->Empty() ? texture_.get() : nullptr;
}

TextStyle UiText::StyleFor(float pixelsPerUnit) const {
    TextStyle s;
    // Reference units become pixels here: size 32 at 1.5 pixels per unit gives 48.
    s.sizePixels = fontSize * pixelsPerUnit;
    s.bold = bold;
    s.color = color;
    s.outlinePixels = outline * pixelsPerUnit;
    s.outlineColor = outlineColor;
    s.shadowOffset = shadowOffset * pixelsPerUnit;
    s.shadowColor = shadowColor;
    // Relies on anchors being numbered in rows of left, center, right: value 5 leaves 2, which is
    // Right.
    int column = static_cast<int>(alignment) % 3;
    s.align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
    return s;
}

bool UiButton::IsInteractable() const {
    if (!IsActiveAndEnabled() || !interactable) return false;
    for (const GameObject* o = &Object(); o; o = o->Parent()) {
        if (auto* g = o->GetComponent<UiGroup>(); g && g->IsActiveAndEnabled()) {
            // Tested before ignoreParentGroups, so a group that ignores its parents can still
            // block its own buttons.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
        if (o->GetComponent<UiScreen>()) break;
    }
    return true;
}

bool UiButton::Click() {
    if (!IsInteractable()) return false;
    // Counted before the listeners run, so a click whose listener throws still counts.
    ++clickCount_;
    // A listener may add or remove listeners; this click runs the ones there were.
    std::vector<Listener> listeners = listeners_;
    for (auto& listener : listeners) {
        try {
            listener();
        } catch (const SceneError&) {
            // A SceneError leaves Click at once and skips the remaining listeners; other standard
            // exceptions are logged and the loop goes on.
            throw;
        } catch (const std::exception& e) {
            Log().error("click on \"{}\" failed: {}", Object().Name(), e.what());
        }
    }
    return true;
}

UiScreen& MakeScreen(Scene& scene, std::string name, int sortOrder, GameObject* parent) {
    GameObject& o = scene.CreateObject(std::move(name), parent);
    o.AddComponent<UiInputReceiver>();
    return o.AddComponent<UiScreen>(sortOrder);
}

GameObject& MakeElement(Scene& scene, GameObject& parent, std::string name, const UiRectDef& def) {
    GameObject& o = scene.CreateObject(std::move(name), &parent);
    // The position goes through the setter because it lives in the transform.
    o.AddComponent<UiRect>(def).SetAnchoredPosition(def.anchoredPosition);
    return o;
}

}  // namespace engine
