// One engine instance: the scene, time, input, the random source, the clock, the settings
// store and the systems that backends add. Frame() runs one frame in this order:
//   application pause events; Start of new behaviours; physics steps (FixedUpdate, then the
//   systems' step and its events) as the fixed-step accumulator allows; Update; timed routines;
//   LateUpdate; systems' AfterUpdate and Render; end-of-frame routines; destruction.
// Several engines can live in one process; none of their state is global.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/System.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"

namespace engine {

class SettingsStore;
enum class FlushStatus;

struct EngineConfig {
    std::uint64_t seed = 1;
    float fixedDeltaTime = 0.02f;  // the physics step, a project setting
    int maxStepsPerFrame = 8;
    float maximumDeltaTime = 1.0f / 3.0f;
};

class Engine {
public:
    // The frame at whose end a store opened on a file that did not exist makes it
    // (SettingsStore::MakeFile), and the games service its own file: a first launch draws its
    // first frames without waiting for SQLite.
    static constexpr std::int64_t kStoreFileFrame = 3;

    // `clock` and `store` are not owned and must outlive the engine.
    Engine(EngineConfig config, Clock& clock, SettingsStore& store);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& GetScene() { return *scene_; }
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    Input& GetInput() { return input_; }
    Random& GetRandom() { return random_; }
    const Clock& GetClock() const { return clock_; }
    SettingsStore& Settings() { return store_; }

    // Runs one frame that lasted `realSeconds` of wall (unscaled) time.
    void Frame(float realSeconds);

    // The application goes to the background (true) or comes back; delivered at the next frame.
    // Going to the background flushes the settings store at once.
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return paused_; }
    // A pause or resume asked for and not yet delivered.
    std::optional<bool> PendingPause() const { return pendingPause_; }

    // Frame pacing the game asks for; the window backend honours it.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int VSyncCount() const { return vSyncCount_; }
    void SetVSyncCount(int count) { vSyncCount_ = count; }

    // The game asks to quit; the loop ends after this frame and the store is flushed.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    // When the application ends: every system closes its files, then the settings store makes
    // its last flush, retried for a few seconds if the file is locked or the disk full. Failed:
    // the session's changes are lost, and the store's LastFailure() says why.
    FlushStatus Shutdown();

    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        systems_.push_back(std::move(owned));
        return ref;
    }
    // The system of this type, made with its default constructor (taking the engine) on first
    // use: a subsystem nobody installed runs its headless form.
    template <class T>
    T& SystemOf() {
        if (T* found = GetSystem<T>()) return *found;
        return AddSystem<T>(*this);
    }
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

private:
    Time time_;
    Input input_;
    Random random_;
    Clock& clock_;
    SettingsStore& store_;
    std::vector<std::unique_ptr<engine::System>> systems_;
    std::unique_ptr<Scene> scene_;  // after the systems: objects unregister from them when destroyed
    std::optional<bool> pendingPause_;
    bool paused_ = false;
    bool quitRequested_ = false;
    int targetFrameRate_ = 60;
    int vSyncCount_ = 1;
};

}  // namespace engine
