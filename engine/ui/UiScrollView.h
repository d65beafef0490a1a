// Scroll views: the element is the viewport, `content` a child element moved inside it.
// Everything below the viewport is clipped to it. Dragging moves the content along the
// enabled axes, the wheel scrolls it, and on release it glides on (inertia). The content is
// kept within bounds: a content larger than the viewport covers it, a smaller one sits at
// the top (vertical) or the left (horizontal).
// With keepDrawn, what the viewport shows is kept drawn in a picture of its own while it stands
// still (OverlayCache): over a plain opaque panel, software GL then shades it once a frame.
#pragma once

#include "engine/math/Vector.h"
#include "engine/render/OverlayCache.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class GameObject;

class UiScrollView final : public Component {
public:
    UiScrollView() = default;
    explicit UiScrollView(GameObject* contentObject) : content(contentObject) {}
    UiScrollView(const UiScrollView& o)
        : Component(o), content(o.content), horizontal(o.horizontal), vertical(o.vertical), inertia(o.inertia),
          decelerationRate(o.decelerationRate), wheelStep(o.wheelStep), keepDrawn(o.keepDrawn) {}

    GameObject* content = nullptr;  // a child with a UiRect; set in the scene
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // fraction of the gliding speed left after one second
    float wheelStep = 40;             // reference units per wheel notch
    // What the viewport shows is drawn as one layer of the overlay, kept drawn while it stands still.
    bool keepDrawn = false;
    const OverlayCache& Cache() const { return cache_; }

    // Reference units per second of the content's glide.
    Vector2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    bool Dragging() const { return dragging_; }

    void RemapReferences(const CloneMap& map) override;

private:
    friend class UiSystem;
    void BeginDrag(Vector2 pointerPixels);
    void Drag(Vector2 pointerPixels, float dt);
    void EndDrag();
    void Scroll(float notches);
    void Glide(float dt);
    // Moves the content the least that brings `target` inside `viewport` (both pixels).
    void Reveal(const UiBounds& target, const UiBounds& viewport);
    // Moves the content back within bounds; the viewport's own rectangle is from the last layout.
    void Clamp();
    Vector2 Mask(Vector2 v) const { return {horizontal ? v.x : 0, vertical ? v.y : 0}; }

    float pixelsPerUnit_ = 1;  // of the viewport's space, from the last layout
    UiBounds viewportLocal_{};  // the viewport's own rectangle, own units, from the last layout
    bool laidOut_ = false;
    bool dragging_ = false;
    Vector2 dragStartPointer_{};
    Vector2 dragStartContent_{};
    Vector2 lastContent_{};
    Vector2 velocity_{};
    OverlayCache cache_;
    UiBounds shownArea_{};  // pixels: the viewport within the clips above it, from the last layout
};

}  // namespace engine
