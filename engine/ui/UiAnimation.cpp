/*
 * Plays one element's entrance or exit as a delay followed by an eased curve. Begin divides the
 * step's times by the animation speed, records the starting state and applies the curve at 0;
 * Advance then adds unscaled seconds and applies the curve until it reaches 1, where the phase
 * becomes Rest or Gone. Pops write the transform's scale, while fades and slides only change
 * alpha_ and offset_.
 */
#include "engine/ui/UiAnimation.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

float SmoothStep(float t) { return t * t * (3 - 2 * t); }
float EaseOutCubic(float t) {
    float u = 1 - t;
    return 1 - u * u * u;
}
float EaseInCubic(float t) { return t * t * t; }
// Overshoots a little past 1 before settling: the "pop".
float BackOut(float t) {
    const float c1 = 1.70158f, c3 = c1 + 1;
    float u = t - 1;
    // At t = 0 this is 1 - c3 + c1 = 0, and at t = 1 it is exactly 1.
    return 1 + c3 * u * u * u + c1 * u * u;
}

bool IsSlide(UiMotion m) {
    return m == UiMotion::SlideFromLeft || m == UiMotion::SlideFromRight || m == UiMotion::SlideFromTop ||
           m == UiMotion::SlideFromBottom;
}

// A rest scale with a zero x or y would leave an entrance pop invisible at its end.
Vector3 RestOf(const Vector3& s) { return (s.x == 0 || s.y == 0) ? Vector3::One() : s; }

}  // namespace

void UiAnimation::Awake() {
    if (!restScale) restScale = RestOf(GetTransform().LocalScale());
}

void UiAnimation::OnEnable() {
    if (GetEngine().SystemOf<UiSystem>().AutoAnimation()) PlayEntrance();
}

void UiAnimation::PlayEntrance() { Begin(true); }
void UiAnimation::PlayExit() { Begin(false); }

float UiAnimation::SecondsLeft() const { return Playing() ? std::max(0.0f, delay_ + duration_ - elapsed_) : 0.0f; }

// The same vector is where an entrance starts and where an exit ends.
Vector2 UiAnimation::SlideVector(UiMotion m) const {
    switch (m) {
        case UiMotion::SlideFromLeft: return {-slideDistance, 0};
        case UiMotion::SlideFromRight: return {slideDistance, 0};
        case UiMotion::SlideFromTop: return {0, slideDistance};
        case UiMotion::SlideFromBottom: return {0, -slideDistance};
        default: return {0, 0};
    }
}

void UiAnimation::SetScale(float factor) {
    // An exit shrinks from the scale it found, so interrupting an entrance pop causes no jump.
    Vector3 s = entering_ ? *restScale : fromScale_;
    GetTransform().SetLocalScale(s * factor);
}

void UiAnimation::Begin(bool entering) {
    if (!restScale) restScale = RestOf(GetTransform().LocalScale());
    const UiSystem& ui = GetEngine().SystemOf<UiSystem>();
    const UiMotionStep& step = entering ? entrance : exit;
    if (entering) {
        // Whatever an earlier exit did is undone before the entrance starts from its own state.
        if (poppedAway_) GetTransform().SetLocalScale(*restScale);
        poppedAway_ = false;
        alpha_ = 1;
        offset_ = {};
    }
    entering_ = entering;
    motion_ = step.motion;
    if (motion_ == UiMotion::None) {
        phase_ = entering ? UiAnimationPhase::Rest : phase_;
        return;
    }
    float speed = ui.AnimationSpeed();
    delay_ = std::max(0.0f, step.delay) / speed;
    duration_ = std::max(0.0f, step.duration) / speed;
    if (!entering && delay_ + duration_ > UiSystem::kMaxExitSeconds) {
        // One factor shortens both parts and keeps their proportion: a total of twice the limit
        // halves each.
        float k = UiSystem::kMaxExitSeconds / (delay_ + duration_);
        delay_ *= k;
        duration_ *= k;
    }
    if (!entering && motion_ == UiMotion::Pop) poppedAway_ = true;
    fromAlpha_ = alpha_;
    fromOffset_ = offset_;
    fromScale_ = GetTransform().LocalScale();
    elapsed_ = 0;
    phase_ = entering ? UiAnimationPhase::Entering : UiAnimationPhase::Exiting;
    // Applied before the delay runs, so a popping element waits at scale 0 instead of showing at
    // rest first.
    Apply(0);
    if (delay_ <= 0 && duration_ <= 0) Advance(0);
}

void UiAnimation::Apply(float t) {
    if (entering_) {
        if (motion_ == UiMotion::Pop) SetScale(BackOut(t));
        else if (motion_ == UiMotion::Fade) alpha_ = SmoothStep(t);
        else if (IsSlide(motion_)) offset_ = SlideVector(motion_) * (1 - EaseOutCubic(t));
    } else {
        if (motion_ == UiMotion::Pop) SetScale(1 - t * t);
        else if (motion_ == UiMotion::Fade) alpha_ = fromAlpha_ * (1 - SmoothStep(t));
        else if (IsSlide(motion_)) offset_ = fromOffset_ + (SlideVector(motion_) - fromOffset_) * EaseInCubic(t);
    }
}

void UiAnimation::Advance(float unscaledSeconds) {
    if (!Playing()) return;
    elapsed_ += unscaledSeconds;
    if (elapsed_ < delay_) return;
    // A zero duration goes straight to the end without dividing by it. With delay 0.1 and duration
    // 0.4, 0.3 seconds elapsed gives t = 0.5.
    float t = duration_ > 0 ? std::clamp((elapsed_ - delay_) / duration_, 0.0f, 1.0f) : 1.0f;
    Apply(t);
    if (t < 1) return;
    if (entering_) {
        // Exactly at rest, whatever the curve's rounding.
        phase_ = UiAnimationPhase::Rest;
        alpha_ = 1;
        offset_ = {};
        if (motion_ == UiMotion::Pop) GetTransform().SetLocalScale(*restScale);
    } else {
        phase_ = UiAnimationPhase::Gone;
    }
}

}  // namespace engine
