// The UI system of one engine: lays out every active screen over the window, draws it into
// the 2D overlay, hit-tests the primary pointer and dispatches presses, clicks, drags and the
// wheel, and runs the UI animation kit. Everything here runs on unscaled time: menus, scroll
// glides and animations keep going while the game is paused at time scale 0.
//
// Scaling: screens are laid out on a reference canvas (540 x 960 units by default) scaled to
// the window. Expand (the default) picks the largest scale at which the whole reference
// canvas fits, and the canvas grows along the other axis; on a portrait phone taller than
// 9:16 that is the same as matching the width. MatchWidthOrHeight blends the two scales
// logarithmically (0 matches the width, 1 the height).
//
// Taps: screens are tried from the top (highest sort order, later in the scene on ties);
// a screen whose input receiver is off is skipped, so a tap falls through to the screen
// under it. Within a screen the last-drawn raycast target under the point is hit, and the
// press goes to the nearest button and scroll view at or above it.
//
// Keys: the arrow keys move a focus, drawn as a ring, between the clickable buttons of the
// topmost screen that takes input (the nearest one in the arrow's direction); the first arrow
// (or Submit) shows it on the screen's focusFirst button, else the one nearest the top-left.
// Submit clicks the focused button as a pointer would; a pointer press hides the focus. When
// the focused button can no longer be clicked or another screen comes on top, the focus goes
// to that screen's first button, or hides when it has none. A focused button in a scroll view
// is scrolled into view.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/System.h"
#include "engine/math/Vector.h"
#include "engine/render/Image.h"
#include "engine/render/Overlay2D.h"
#include "engine/scene/Weak.h"
#include "engine/text/Text.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class Engine;
class GameObject;
class UiAnimation;
class UiButton;
class UiImage;
class UiParticles;
class UiRect;
class UiScreen;
class UiScrollView;
class UiText;

enum class UiScaleMode { Expand, MatchWidthOrHeight };

struct UiScaling {
    Vector2 referenceResolution{540, 960};
    UiScaleMode mode = UiScaleMode::Expand;
    float matchWidthOrHeight = 0;  // MatchWidthOrHeight only: 0 width, 1 height
};

// Turns text into pixels; engine::RasterizeText unless replaced (tests use a fake).
using TextRasterizer = std::function<Image(std::string_view, const TextStyle&)>;

class UiSystem final : public System, public OverlayProvider {
public:
    explicit UiSystem(Engine& engine);

    // Lays out, then handles this frame's pointer and wheel, then advances animations and glides.
    void AfterUpdate() override;
    // The UI draws over everything else in the overlay.
    int OverlayOrder() const override { return 100; }
    // Lays out and submits every visible image and label, screens in sort order.
    void DrawOverlay(Overlay2D& overlay) override;

    // --- Scaling and layout
    void SetScaling(const UiScaling& scaling) { scaling_ = scaling; }
    const UiScaling& Scaling() const { return scaling_; }
    // Pixels per reference unit for the current window size.
    float ScaleFactor() const;
    // The window in reference units.
    Vector2 CanvasSize() const;
    // Computes every element's rectangle now (the frame does this by itself).
    void Layout();

    // The raycast target hit at this point (pixels from the bottom-left), after a fresh
    // layout; nullptr when the point hits nothing on a screen that takes taps.
    GameObject* HitTest(Vector2 pixels);

    // --- Animation kit
    // Plays the entrance (exit) of the object and of all its active descendants that carry a
    // UiAnimation. Exits are cut to end within kMaxExitSeconds whatever the durations.
    void PlayEntrance(GameObject& root);
    void PlayExit(GameObject& root);
    // Higher is faster: durations and delays are divided by it. At least 0.01.
    void SetAnimationSpeed(float speed);
    float AnimationSpeed() const { return animationSpeed_; }
    // When on (the default), an element plays its entrance whenever it is switched on.
    void SetAutoAnimation(bool on) { autoAnimation_ = on; }
    bool AutoAnimation() const { return autoAnimation_; }
    static constexpr float kMaxExitSeconds = 0.9f;

    // --- Text
    void SetTextRasterizer(TextRasterizer rasterizer) { rasterizer_ = std::move(rasterizer); }

    // --- Input tuning
    // How far (reference units) the pointer moves before a press on a scroll view becomes a
    // drag, which cancels the press of the button under it.
    float dragThreshold = 10;

    // --- Keyboard and controller focus
    // The focused button while the focus is on show, else nullptr.
    UiButton* FocusedButton() const { return focusShown_ ? focus_.Get() : nullptr; }

    // Elements laid out in the last layout (objects with an image or a label).
    std::size_t DrawnElementCount() const { return nodes_.size(); }

    // Used by UiScreen.
    void AddScreen(UiScreen& screen);
    void RemoveScreen(UiScreen& screen);

private:
    struct Frame {
        Vector2 origin;  // the pivot on screen, pixels
        Vector2 scale;   // pixels per own unit
        UiBounds local;  // the own rectangle around the pivot, own units
    };
    struct Context {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
        bool clipped = false;
        UiBounds clip{};
        UiScrollView* layer = nullptr;  // the scroll view kept drawn that this lies in, if any
    };
    struct Node {
        GameObject* object;
        UiImage* image;
        UiText* text;
        UiButton* button;
        UiParticles* particles;
        int screen;  // index into sorted_
        UiBounds pixels;
        Vector2 scale;  // pixels per own unit
        float alpha;
        bool interactable;
        bool raycast;
        bool clipped;
        UiBounds clip;
        UiScrollView* layer;  // drawn as a part of this scroll view's layer, if any
    };

    void SortScreens();
    void Visit(GameObject& object, const Frame& parent, Context ctx, int screen, bool root);
    void ClampContent(UiScrollView& view, const Frame& viewport);
    const Node* HitNode(Vector2 pixels) const;
    void HandlePointer();
    void HandleKeys();
    // The buttons the focus may rest on, with their rectangles (pixels): of the topmost
    // screen that takes input, in draw order.
    struct Target {
        UiButton* button;
        UiBounds pixels;
    };
    std::vector<Target> FocusTargets() const;
    void MoveFocusTo(UiButton* button, const std::vector<Target>& targets);
    void DrawFocus(Overlay2D& overlay, const Node& node) const;
    void Dispatch(UiButton& button);
    void DrawImage(Overlay2D& overlay, const Node& node) const;
    void DrawText(Overlay2D& overlay, const Node& node);
    void DrawParticles(Overlay2D& overlay, const Node& node) const;
    static void PlayTree(GameObject& root, bool entering);

    Engine& engine_;
    UiScaling scaling_;
    float scale_ = 1;
    Vector2 screenPixels_{};
    TextRasterizer rasterizer_;
    float animationSpeed_ = 1;
    bool autoAnimation_ = true;

    std::vector<Weak<UiScreen>> screens_;  // registered while enabled, in registration order
    std::vector<UiScreen*> sorted_;        // of the last layout
    std::vector<Node> nodes_;              // draw order of the last layout
    std::vector<UiAnimation*> animations_;   // active, of the last layout
    std::vector<UiParticles*> particles_;    // active, of the last layout
    std::vector<UiScrollView*> scrollViews_;  // active, of the last layout

    // The press in progress.
    Weak<UiButton> pressButton_;
    Weak<UiScrollView> pressScroll_;
    Vector2 pressStart_{};
    bool pressActive_ = false;

    // The focus of the arrow keys.
    Weak<UiButton> focus_;
    bool focusShown_ = false;
    float focusClock_ = 0;  // unscaled seconds, for the ring's pulse
    mutable std::map<int, std::shared_ptr<Texture>> focusRings_;  // by band width, painted when first drawn
};

}  // namespace engine
