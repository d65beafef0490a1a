// The layout of one UI element: anchors in its parent's rectangle, a pivot, a size and a
// position, as on phone UI toolkits. The anchored position is the transform's local position
// (x, y), so moving an element's local position moves it on screen; its local scale (x, y)
// scales it and its children about the pivot. Rotation is not used by the UI.
// UiSystem::Layout fills in the computed rectangles each frame.
#pragma once

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiTypes.h"

namespace engine {

// Everything but the position, for building elements with designated initialisers.
struct UiRectDef {
    Vector2 anchorMin{0.5f, 0.5f};  // fractions of the parent's rectangle
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};      // fractions of the own rectangle
    Vector2 anchoredPosition{0, 0};  // reference units, pivot from the anchors' reference point
    Vector2 sizeDelta{100, 100};     // reference units added to the anchors' span
};

class UiRect final : public Component {
public:
    UiRect() = default;
    explicit UiRect(const UiRectDef& def)
        : anchorMin(def.anchorMin), anchorMax(def.anchorMax), pivot(def.pivot), sizeDelta(def.sizeDelta) {}
    // A copy keeps the layout settings; its rectangles wait for the next layout.
    UiRect(const UiRect& o)
        : Component(o), anchorMin(o.anchorMin), anchorMax(o.anchorMax), pivot(o.pivot), sizeDelta(o.sizeDelta) {}

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};

    // Reference units (of the parent's space); stored in the transform's local x and y.
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    // Anchors at 0..1 with no size delta: the element fills its parent.
    void Stretch();

    // Results of the last layout. Before the first layout, or when the element is not under
    // an active screen, LaidOut() is false and the rectangles are empty.
    bool LaidOut() const { return laidOut_; }
    // The element's own size in its own units (before scaling).
    Vector2 Size() const { return size_; }
    // On screen, pixels from the bottom-left corner (scales included).
    UiBounds PixelRect() const { return pixels_; }
    // The same in reference units of the screen's canvas.
    UiBounds CanvasRect() const { return canvas_; }

private:
    friend class UiSystem;
    bool laidOut_ = false;
    Vector2 size_{};
    UiBounds pixels_{};
    UiBounds canvas_{};
};

}  // namespace engine
