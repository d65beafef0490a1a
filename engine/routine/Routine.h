// Timed routines: C++20 coroutines started on a behaviour, which wait in game time, for the
// next frame or for the end of the frame. A routine ends, without running further, when the
// object it runs on is deactivated or destroyed. The scheduler lives in the scene.
//
//   engine::Routine Fader::FadeLater(float seconds) {
//       co_await engine::WaitForSeconds(seconds);   // stands still while the time scale is 0
//       panel->FadeIn(0.5f);
//       co_await engine::NextFrame();
//       ...
//   }
//   StartRoutine(FadeLater(1.0f));
#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>

namespace engine {

class RoutineScheduler;

enum class WaitKind : std::uint8_t { None, Seconds, NextFrame, EndOfFrame };

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;          // game time, for Seconds
        std::int64_t waitedFrame = 0; // frame in which the wait began
        std::int64_t waitedPass = 0;  // resume pass during or after which the wait began

        // Routine frames come from a pool of recycled blocks: a routine started every jump costs
        // no trip to the heap once the pool has warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Waits this many seconds of game time (scaled; frozen at time scale 0). A wait of 0 or less
// resumes in the next frame.
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes in the next frame, after that frame's per-frame callbacks.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after drawing and before destroyed objects go.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Identifies a started routine, to stop it early. Stopping a finished routine does nothing.
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

}  // namespace engine
