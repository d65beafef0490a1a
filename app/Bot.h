// A bot that plays through the same input path as a player: it presses the pointer at
// mid-height. It decides only from what is on screen now: the ball, the live hoops ahead and
// their motion. Used by --autoplay, the playability tests and the benchmarks.
#pragma once

#include <optional>

#include "engine/core/Simulation.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsWorld.h"

namespace platform {
class OverlayLayer;
}

namespace flonkit {

class Bot {
public:
    // `seed` drives the bot's own unsteadiness (never the game's random source): like a person,
    // it misjudges where each hoop is by up to `aimError` units, so runs end sooner or later.
    explicit Bot(std::uint64_t seed = 1, float aimError = 1.3f) : random_(seed ^ 0x9e3779b97f4a7c15ULL), aimError_(aimError) {}

    // Looks at the scene before a frame and says whether to tap in it.
    bool WantsTap(engine::Engine& engine);
    // Where the bot presses to answer a service's window that is in the way, as a player would
    // (the rate dialog: "Later"); none when nothing it answers is up.
    std::optional<engine::Vector2> ServiceButton(engine::Engine& engine);
    // Where the bot presses on the game's screens, as a player would once a screen has been up
    // a moment: play on the home screen when `playWanted`; after a game over the extra life
    // for a run worth it (once a game over), otherwise replay, or home when `lastRun`.
    std::optional<engine::Vector2> ScreenButton(engine::Engine& engine, bool playWanted, bool lastRun);
    // A run that scored this much is worth an extra life for a rewarded video.
    static constexpr int kExtraLifeScore = 10;
    // Where the bot taps: the middle of the screen.
    static engine::Vector2 TapPosition(engine::Engine& engine) {
        engine::Vector2 s = engine.GetInput().ScreenSize();
        return {s.x * 0.5f, s.y * 0.5f};
    }

private:
    long long lastTapFrame_ = -1000;
    long long lastServiceFrame_ = -1000;
    static constexpr float kReadingTime = 0.8f;  // seconds the bot reads a dialog before answering
    static constexpr float kAdvertLock = 2.2f;   // seconds an advert stays before the bot closes it
    static constexpr float kScreenLook = 0.6f;   // seconds the bot looks at a screen before pressing
    float homeSeconds_ = 0, gameOverSeconds_ = 0;
    bool extraLifeTried_ = false;  // at this game over
    long long lastScreenFrame_ = -1000;
    float windowSeconds_ = 0;
    engine::Vector3 lastPosition_{};
    float lastVy_ = 0;
    engine::Random random_;
    float aimError_;
    const void* aimedHoop_ = nullptr;
    float aim_ = 0;
    engine::Engine* engine_ = nullptr;  // the engine the bot looked at last, and its physics
    engine::PhysicsWorld* physics_ = nullptr;
    engine::Engine* layerEngine_ = nullptr;  // the engine whose service windows the bot looked at last
    platform::OverlayLayer* layer_ = nullptr;
};

}  // namespace flonkit
