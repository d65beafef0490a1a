// The headless driver: one engine without window, GPU or audio device, stepped frame by
// frame with scripted input. Tests, benchmarks, bots and the command line drive the game
// through it. The same seed and the same input give bit-identical results.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"

namespace engine {

struct SimulationConfig {
    std::uint64_t seed = 1;
    float frameSeconds = 1.0f / 120.0f;  // wall time of one frame
    Vector2 screenSize{540, 960};
    float fixedDeltaTime = 0.02f;
    // Where the settings store lives; empty keeps it in memory.
    std::filesystem::path dataDir;
    DateTime startUtc = MakeDate(2026, 1, 1, 12, 0, 0);
    int utcOffsetMinutes = 0;
    // The operating system's clock instead of the manual one (the windowed game).
    bool systemClock = false;
    // When set, the engine reads this clock instead (not owned; it outlives the simulation),
    // which may itself read SourceClock(): a session's clock that notes or replays readings.
    Clock* clock = nullptr;
};

// One scripted input event. Move: the held pointer moved there (a drag); Wheel: the wheel
// turned by position.x notches over the pointer; Key: a named key other than Back.
struct InputEvent {
    enum class Kind : std::uint8_t { PointerDown, PointerUp, Back, Pause, Resume, Key, Move, Wheel };
    Kind kind;
    Vector2 position;  // pixels from the bottom-left, for pointer events
    Key key = Key::Up;  // for Key
};

class Simulation {
public:
    explicit Simulation(SimulationConfig config = {});
    ~Simulation();  // shuts down, if Shutdown() has not been called
    // Ends the session: the last flush of the settings store (see Engine::Shutdown). Only the
    // first call flushes; later ones give its result.
    FlushStatus Shutdown();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    Engine& GetEngine() { return *engine_; }
    Scene& GetScene() { return engine_->GetScene(); }
    ManualClock& GetClock() { return clock_; }
    // The clock the configuration picks: the system's or the manual one, advanced frame by frame.
    Clock& SourceClock();
    SettingsStore& Store() { return *store_; }
    const SimulationConfig& Config() const { return config_; }
    // How the settings store opened (a damaged file is set aside). Locked: another process holds
    // the data folder; the file is left alone and the simulation runs on an in-memory store,
    // which a caller that must not share the folder refuses to play on.
    StoreStatus StoreOpenStatus() const { return storeStatus_; }

    // Runs frames of the configured length; the clock advances with them.
    void Step(int frames = 1);
    // Runs one frame of the given wall length (a windowed loop's measured time, a replay's).
    void StepFrame(float seconds);
    // Called before each frame, after its scheduled input reached the engine (recorders).
    std::function<void(std::int64_t frame)> beforeFrame;
    // Runs as many frames as cover `seconds` of wall time.
    void RunFor(double seconds);
    // Input for the next frame to run.
    void PressPointer(Vector2 pixels);
    void ReleasePointer(Vector2 pixels);
    // A tap: pressed in the next frame, released in the one after.
    void Tap(Vector2 pixels);
    void PressBack();
    // A named key pressed in the next frame (Key::Back is PressBack).
    void PressKey(Key key);
    // The pointer moves there in the next frame (held: a drag).
    void MovePointer(Vector2 pixels);
    // The wheel turns by `notches` (positive away from the player) over the pointer.
    void Scroll(float notches);
    void SendToBackground();
    void BringToForeground();
    // Input for a given frame number (as counted by Time::FrameCount).
    void Schedule(std::int64_t frame, InputEvent event);
    void SetSeed(std::uint64_t seed) { engine_->GetRandom().Seed(seed); }

    std::int64_t FrameCount() const { return engine_->GetTime().FrameCount(); }
    // A hash of every live object's name, active flag and exact local pose, in scene order.
    std::uint64_t StateHash() const;
    // What StateHash holds of one object: its local position, rotation (x, y, z, w) and scale.
    struct HashedObject {
        std::string_view name;
        bool active;
        std::array<float, 10> pose;
    };
    // Every object as StateHash sees it, in the same order (for finding where two sessions part).
    void ForEachHashedObject(const std::function<void(const HashedObject&)>& visit) const;

private:
    void Apply(const InputEvent& event);

    SimulationConfig config_;
    ManualClock clock_;
    SystemClock systemClock_;
    std::unique_ptr<SettingsStore> store_;
    StoreStatus storeStatus_;
    std::unique_ptr<Engine> engine_;
    std::multimap<std::int64_t, InputEvent> scheduled_;
    double clockCarry_ = 0;
    std::optional<FlushStatus> shutdown_;
};

}  // namespace engine
