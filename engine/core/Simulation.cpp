#include "engine/core/Simulation.h"

#include <bit>
#include <cmath>

namespace engine {
namespace {

struct Fnv {
    std::uint64_t h = 1469598103934665603ULL;
    void Bytes(const void* p, std::size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    }
    void Float(float f) {
        auto bits = std::bit_cast<std::uint32_t>(f);
        Bytes(&bits, sizeof bits);
    }
};

}  // namespace

Simulation::Simulation(SimulationConfig config)
    : config_(std::move(config)), clock_(config_.startUtc, config_.utcOffsetMinutes) {
    if (config_.dataDir.empty()) {
        store_ = SettingsStore::InMemory();
        storeStatus_ = StoreStatus::Opened;
    } else {
        // A damaged file set aside is named after the real time, whatever clock the game runs on.
        OpenResult opened = SettingsStore::Open(config_.dataDir / "settings.db");
        storeStatus_ = opened.status;
        // Held by another process: it is left alone, and the caller decides what to tell whom.
        store_ = opened.store ? std::move(opened.store) : SettingsStore::InMemory();
    }
    EngineConfig engineConfig;
    engineConfig.seed = config_.seed;
    engineConfig.fixedDeltaTime = config_.fixedDeltaTime;
    engine_ = std::make_unique<Engine>(engineConfig, config_.clock ? *config_.clock : SourceClock(), *store_);
    engine_->GetInput().SetScreenSize(config_.screenSize);
}

Clock& Simulation::SourceClock() {
    return config_.systemClock ? static_cast<Clock&>(systemClock_) : static_cast<Clock&>(clock_);
}

Simulation::~Simulation() {
    Shutdown();
    engine_.reset();
}

FlushStatus Simulation::Shutdown() {
    if (!shutdown_) shutdown_ = engine_->Shutdown();
    return *shutdown_;
}

void Simulation::Step(int frames) {
    for (int i = 0; i < frames; ++i) StepFrame(config_.frameSeconds);
}

void Simulation::StepFrame(float seconds) {
    std::int64_t next = engine_->GetTime().FrameCount() + 1;
    auto [begin, end] = scheduled_.equal_range(next);
    for (auto it = begin; it != end; ++it) Apply(it->second);
    scheduled_.erase(begin, end);
    if (beforeFrame) beforeFrame(next);
    engine_->Frame(seconds);
    // The manual clock keeps whole milliseconds; the remainder is carried so it never drifts.
    clockCarry_ += static_cast<double>(seconds) * 1000.0;
    auto whole = static_cast<std::int64_t>(clockCarry_);
    clockCarry_ -= static_cast<double>(whole);
    clock_.Advance(std::chrono::milliseconds{whole});
}

void Simulation::RunFor(double seconds) {
    Step(static_cast<int>(std::ceil(seconds / config_.frameSeconds - 1e-9)));
}

void Simulation::Apply(const InputEvent& e) {
    Input& in = engine_->GetInput();
    switch (e.kind) {
        case InputEvent::Kind::PointerDown: in.PressPointer(e.position); break;
        case InputEvent::Kind::PointerUp: in.ReleasePointer(e.position); break;
        case InputEvent::Kind::Back: in.PressBack(); break;
        case InputEvent::Kind::Pause: engine_->SetApplicationPaused(true); break;
        case InputEvent::Kind::Resume: engine_->SetApplicationPaused(false); break;
        case InputEvent::Kind::Key: in.PressKey(e.key); break;
        case InputEvent::Kind::Move: in.MovePointer(e.position); break;
        case InputEvent::Kind::Wheel: in.Scroll(e.position.x); break;
    }
}

void Simulation::Schedule(std::int64_t frame, InputEvent event) { scheduled_.emplace(frame, event); }

void Simulation::PressPointer(Vector2 pixels) { Schedule(FrameCount() + 1, {InputEvent::Kind::PointerDown, pixels}); }
void Simulation::ReleasePointer(Vector2 pixels) { Schedule(FrameCount() + 1, {InputEvent::Kind::PointerUp, pixels}); }
void Simulation::Tap(Vector2 pixels) {
    Schedule(FrameCount() + 1, {InputEvent::Kind::PointerDown, pixels});
    Schedule(FrameCount() + 2, {InputEvent::Kind::PointerUp, pixels});
}
void Simulation::PressBack() { Schedule(FrameCount() + 1, {InputEvent::Kind::Back, {}}); }
void Simulation::PressKey(Key key) {
    if (key == Key::Back) return PressBack();
    Schedule(FrameCount() + 1, {InputEvent::Kind::Key, {}, key});
}
void Simulation::MovePointer(Vector2 pixels) { Schedule(FrameCount() + 1, {InputEvent::Kind::Move, pixels}); }
void Simulation::Scroll(float notches) { Schedule(FrameCount() + 1, {InputEvent::Kind::Wheel, {notches, 0}}); }
void Simulation::SendToBackground() { Schedule(FrameCount() + 1, {InputEvent::Kind::Pause, {}}); }
void Simulation::BringToForeground() { Schedule(FrameCount() + 1, {InputEvent::Kind::Resume, {}}); }

void Simulation::ForEachHashedObject(const std::function<void(const HashedObject&)>& visit) const {
    engine_->GetScene().ForEachObject([&](GameObject& o) {
        const Transform& t = o.GetTransform();
        Vector3 p = t.LocalPosition(), s = t.LocalScale();
        Quaternion q = t.LocalRotation();
        visit({o.Name(), o.ActiveSelf(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z}});
    });
}

std::uint64_t Simulation::StateHash() const {
    Fnv f;
    ForEachHashedObject([&](const HashedObject& o) {
        f.Bytes(o.name.data(), o.name.size());
        f.Bytes(&o.active, 1);
        for (float v : o.pose) f.Float(v);
    });
    return f.h;
}

}  // namespace engine
