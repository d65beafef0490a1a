// Frame and physics-step time of one engine instance. Game time is scaled by the time scale:
// at scale 0 no physics step runs and game-time waits stand still, while frames go on.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    // Scaled length of this frame, or the physics step length while inside a physics step.
    float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Game time in seconds since the engine started; inside a physics step, the step's time.
    double GameTime() const { return inFixedStep_ ? fixedTime_ : time_; }
    double UnscaledTime() const { return unscaledTime_; }
    std::int64_t FrameCount() const { return frameCount_; }

    float FixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float seconds) { fixedDeltaTime_ = seconds > 0 ? seconds : fixedDeltaTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

    // A frame longer than this counts as this long, so a stall cannot flood the physics.
    float MaximumDeltaTime() const { return maximumDeltaTime_; }
    void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }
    int MaxStepsPerFrame() const { return maxStepsPerFrame_; }
    void SetMaxStepsPerFrame(int steps) { maxStepsPerFrame_ = steps < 1 ? 1 : steps; }

    // How far the game time has moved past the last physics step, in steps (0..1): the
    // renderer draws bodies this far between their last two physics states.
    float InterpolationFactor() const { return interpolation_; }
    bool InFixedStep() const { return inFixedStep_; }
    // Physics steps taken in this frame so far.
    int StepsThisFrame() const { return stepsThisFrame_; }

private:
    friend class Engine;

    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    double unscaledTime_ = 0;
    double fixedTime_ = 0;
    double accumulator_ = 0;
    std::int64_t frameCount_ = 0;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    int maxStepsPerFrame_ = 8;
    float interpolation_ = 0;
    bool inFixedStep_ = false;
    int stepsThisFrame_ = 0;
};

}  // namespace engine
