#include "engine/math/Portable.h"
#include "engine/ui/UiScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/UiRect.h"

namespace engine {
namespace {

UiRect* ContentRect(GameObject* content) { return content ? content->GetComponent<UiRect>() : nullptr; }

// The content's rectangle in the viewport's own units, as the layout places it (no animation).
UiBounds ContentBounds(const UiRect& r, const UiBounds& parent) {
    Vector2 psize = parent.Size();
    Vector2 aMin{parent.min.x + psize.x * r.anchorMin.x, parent.min.y + psize.y * r.anchorMin.y};
    Vector2 aMax{parent.min.x + psize.x * r.anchorMax.x, parent.min.y + psize.y * r.anchorMax.y};
    Vector2 span = aMax - aMin;
    Vector2 size = span + r.sizeDelta;
    Vector2 pos = r.AnchoredPosition();
    Vector2 pivot{aMin.x + span.x * r.pivot.x + pos.x, aMin.y + span.y * r.pivot.y + pos.y};
    Vector3 s = r.GetTransform().LocalScale();
    float x0 = pivot.x - size.x * r.pivot.x * s.x, x1 = pivot.x + size.x * (1 - r.pivot.x) * s.x;
    float y0 = pivot.y - size.y * r.pivot.y * s.y, y1 = pivot.y + size.y * (1 - r.pivot.y) * s.y;
    return {{std::min(x0, x1), std::min(y0, y1)}, {std::max(x0, x1), std::max(y0, y1)}};
}

}  // namespace

void UiScrollView::RemapReferences(const CloneMap& map) { content = map.Remap(content); }

void UiScrollView::Clamp() {
    UiRect* rect = ContentRect(content);
    if (!laidOut_ || !rect || content->Parent() != &Object()) return;
    UiBounds c = ContentBounds(*rect, viewportLocal_);
    const UiBounds& v = viewportLocal_;
    Vector2 delta{};
    if (vertical) {
        if (c.Size().y <= v.Size().y || c.max.y < v.max.y) delta.y = v.max.y - c.max.y;  // short lists sit at the top
        else if (c.min.y > v.min.y) delta.y = v.min.y - c.min.y;
    }
    if (horizontal) {
        if (c.Size().x <= v.Size().x || c.min.x > v.min.x) delta.x = v.min.x - c.min.x;  // narrow rows sit at the left
        else if (c.max.x < v.max.x) delta.x = v.max.x - c.max.x;
    }
    if (delta.x == 0 && delta.y == 0) return;
    rect->SetAnchoredPosition(rect->AnchoredPosition() + delta);
    // Pushing past the end and back responds at once, with no dead zone to drag through.
    dragStartContent_ = dragStartContent_ + delta;
    lastContent_ = lastContent_ + delta;
    if (delta.x != 0) velocity_.x = 0;
    if (delta.y != 0) velocity_.y = 0;
}

void UiScrollView::BeginDrag(Vector2 pointerPixels) {
    UiRect* rect = ContentRect(content);
    if (!rect) return;
    dragging_ = true;
    dragStartPointer_ = pointerPixels;
    dragStartContent_ = lastContent_ = rect->AnchoredPosition();
    velocity_ = {};
}

void UiScrollView::Drag(Vector2 pointerPixels, float dt) {
    UiRect* rect = ContentRect(content);
    if (!rect) return;
    Vector2 now = dragStartContent_ + Mask((pointerPixels - dragStartPointer_) / pixelsPerUnit_);
    rect->SetAnchoredPosition(now);
    Clamp();
    now = rect->AnchoredPosition();
    if (dt > 0) {
        // Smoothed over the last few frames so one jittery frame does not fling the list.
        Vector2 frameVelocity = (now - lastContent_) / dt;
        float k = std::min(1.0f, dt * 10);
        velocity_ = velocity_ + (frameVelocity - velocity_) * k;
    }
    lastContent_ = now;
}

void UiScrollView::EndDrag() {
    dragging_ = false;
    if (!inertia) velocity_ = {};
}

void UiScrollView::Scroll(float notches) {
    UiRect* rect = ContentRect(content);
    if (!rect) return;
    velocity_ = {};
    Vector2 p = rect->AnchoredPosition();
    // Away from the player brings the earlier (upper, left) part of the content into view.
    if (vertical) p.y -= notches * wheelStep;
    else if (horizontal) p.x += notches * wheelStep;
    rect->SetAnchoredPosition(p);
    Clamp();
}

void UiScrollView::Reveal(const UiBounds& target, const UiBounds& viewport) {
    UiRect* rect = ContentRect(content);
    if (!rect) return;
    auto shift = [](float lo, float hi, float vlo, float vhi) {
        if (hi - lo > vhi - vlo || lo < vlo) return vlo - lo;  // too tall: its start shows
        if (hi > vhi) return vhi - hi;
        return 0.0f;
    };
    // Pixels grow up and right, as the content's position does.
    Vector2 delta{shift(target.min.x, target.max.x, viewport.min.x, viewport.max.x),
                  -shift(-target.max.y, -target.min.y, -viewport.max.y, -viewport.min.y)};
    velocity_ = {};
    rect->SetAnchoredPosition(rect->AnchoredPosition() + Mask(delta / pixelsPerUnit_));
    Clamp();
}

void UiScrollView::Glide(float dt) {
    if (velocity_.x == 0 && velocity_.y == 0) return;
    UiRect* rect = ContentRect(content);
    if (!rect || !inertia) {
        velocity_ = {};
        return;
    }
    rect->SetAnchoredPosition(rect->AnchoredPosition() + Mask(velocity_) * dt);
    velocity_ = velocity_ * portable::Pow(decelerationRate, dt);
    Clamp();
    if (velocity_.Length() < 1) velocity_ = {};
}

}  // namespace engine
