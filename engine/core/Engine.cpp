#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/store/SettingsStore.h"

namespace engine {

Engine::Engine(EngineConfig config, Clock& clock, SettingsStore& store)
    : random_(config.seed), clock_(clock), store_(store), scene_(std::make_unique<Scene>(*this)) {
    time_.SetFixedDeltaTime(config.fixedDeltaTime);
    time_.SetMaxStepsPerFrame(config.maxStepsPerFrame);
    time_.SetMaximumDeltaTime(config.maximumDeltaTime);
}

Engine::~Engine() {
    // The scene goes before the systems its components are registered with.
    scene_.reset();
    // Newest first: a system may use the ones added before it until it goes.
    while (!systems_.empty()) systems_.pop_back();
}

void Engine::SetApplicationPaused(bool paused) {
    if (paused) store_.Flush();
    pendingPause_ = paused;
}

FlushStatus Engine::Shutdown() {
    for (auto& system : systems_) system->Shutdown();
    return store_.FlushAtExit();
}

void Engine::Frame(float realSeconds) {
    Time& t = time_;
    ++t.frameCount_;
    float unscaled = std::clamp(realSeconds, 0.0f, t.maximumDeltaTime_);
    t.unscaledDeltaTime_ = unscaled;
    t.deltaTime_ = unscaled * t.timeScale_;
    t.unscaledTime_ += unscaled;
    t.time_ += t.deltaTime_;
    t.stepsThisFrame_ = 0;

    for (auto& s : systems_) s->BeginFrame();
    if (pendingPause_) {
        paused_ = *pendingPause_;
        pendingPause_.reset();
        scene_->DispatchApplicationPause(paused_);
    }
    scene_->RunStarts();

    // Fixed steps: the accumulator holds game time not yet simulated.
    const double step = t.fixedDeltaTime_;
    t.accumulator_ += t.deltaTime_;
    while (t.accumulator_ >= step - 1e-9 && t.stepsThisFrame_ < t.maxStepsPerFrame_) {
        t.accumulator_ -= step;
        t.fixedTime_ += step;
        t.inFixedStep_ = true;
        scene_->RunStarts();
        scene_->DispatchFixedUpdate();
        for (auto& s : systems_) s->FixedStep(t.fixedDeltaTime_);
        t.inFixedStep_ = false;
        ++t.stepsThisFrame_;
    }
    // Past the cap, the rest is dropped rather than carried into a spiral of catch-up frames.
    if (t.accumulator_ >= step) t.accumulator_ = std::fmod(t.accumulator_, step);
    if (t.accumulator_ < 0) t.accumulator_ = 0;
    t.fixedTime_ = t.time_ - t.accumulator_;
    t.interpolation_ = static_cast<float>(t.accumulator_ / step);

    scene_->RunStarts();
    scene_->DispatchUpdate();
    scene_->Routines().ResumeTimed();
    scene_->DispatchLateUpdate();
    for (auto& s : systems_) s->AfterUpdate();
    for (auto& s : systems_) s->Render(t.interpolation_);
    scene_->Routines().ResumeEndOfFrame();
    for (auto& s : systems_) s->EndOfFrame();
    scene_->ProcessDestroyed();
    input_.EndFrame();
    // A first launch's store makes its file once the first frames are up: the first is drawn
    // from the defaults, and the browser opens its sound in the second.
    if (t.frameCount_ == kStoreFileFrame) store_.MakeFile();
    // Reading the clock costs more than the rest of an idle frame; only pending writes need it.
    if (store_.HasPending()) store_.Tick(std::chrono::steady_clock::now());
}

}  // namespace engine
