// The UI animation kit's part on one element: how it enters and leaves. UiSystem plays these
// for an object and its active descendants (PlayEntrance / PlayExit), or by itself when the
// element is switched on and automatic animation is on. Animations run in unscaled time, so
// screens keep animating while the game is paused at time scale 0.
// Effects: a pop writes the element's local scale (0 to its rest scale and back); a fade and
// a slide only change how the element and its children are drawn (alpha, offset), never the
// layout of its neighbours. An entrance ends with the element at rest on its laid-out rect.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

enum class UiMotion : std::uint8_t { None, Pop, Fade, SlideFromLeft, SlideFromRight, SlideFromTop, SlideFromBottom };

struct UiMotionStep {
    UiMotion motion = UiMotion::Pop;
    float duration = 0.4f;  // seconds at animation speed 1
    float delay = 0;        // seconds at animation speed 1
};

enum class UiAnimationPhase : std::uint8_t {
    Rest,      // at its laid-out place, fully shown
    Entering,  // an entrance is waiting for its delay or playing
    Exiting,   // an exit is waiting for its delay or playing
    Gone,      // an exit finished: popped to scale 0, faded out or slid away
};

class UiAnimation final : public Component {
public:
    UiAnimation() = default;
    UiAnimation(UiMotionStep in, UiMotionStep out) : entrance(in), exit(out) {}
    UiAnimation(const UiAnimation& o)
        : Component(o), entrance(o.entrance), exit(o.exit), slideDistance(o.slideDistance), restScale(o.restScale) {}

    UiMotionStep entrance;
    UiMotionStep exit{UiMotion::Pop, 0.3f, 0};
    float slideDistance = 600;  // reference units a slide travels
    // The scale an entrance pop ends at; when unset, the object's scale when the component
    // wakes (or 1 where that is 0).
    std::optional<Vector3> restScale;

    // This element alone; speed and clamping as set on the UiSystem.
    void PlayEntrance();
    void PlayExit();

    UiAnimationPhase Phase() const { return phase_; }
    bool Playing() const { return phase_ == UiAnimationPhase::Entering || phase_ == UiAnimationPhase::Exiting; }
    // Seconds (unscaled) until the animation playing now ends; 0 when none is playing.
    float SecondsLeft() const;
    // What the layout applies: an alpha factor and an offset in the parent's reference units.
    float VisualAlpha() const { return alpha_; }
    Vector2 VisualOffset() const { return offset_; }

    void Awake() override;
    void OnEnable() override;

private:
    friend class UiSystem;
    void Begin(bool entering);
    void Advance(float unscaledSeconds);
    void Apply(float t);
    void SetScale(float factor);
    Vector2 SlideVector(UiMotion m) const;

    UiAnimationPhase phase_ = UiAnimationPhase::Rest;
    bool entering_ = true;
    bool poppedAway_ = false;  // an exit pop shrank the element; the next entrance restores it
    UiMotion motion_ = UiMotion::None;
    float elapsed_ = 0;
    float delay_ = 0;
    float duration_ = 0;
    float fromAlpha_ = 1;
    Vector2 fromOffset_{};
    Vector3 fromScale_{1, 1, 1};
    float alpha_ = 1;
    Vector2 offset_{};
};

}  // namespace engine
