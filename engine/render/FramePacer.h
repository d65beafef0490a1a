// Frame pacing for the windowed loop: sleeps until the next frame is due at a target rate,
// without spinning. The sleep ends a little early and the deadline advances by whole frames,
// so the average rate holds even when one sleep overshoots. Where something else paces the
// frames (the browser's animation frames) it keeps the deadlines without sleeping.
#pragma once

#include <chrono>

namespace engine {

// Sleep: Wait sleeps until the frame is due. KeepTime: Wait returns at once and the next
// deadline is one interval from then, so that SecondsLeft still tells what is left of a
// frame's time at the target rate.
enum class PacerMode { Sleep, KeepTime };

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(PacerMode mode = PacerMode::Sleep) : mode_(mode) {}

    // Frames per second; 0 or less leaves pacing to vertical sync (Wait returns at once).
    void SetTargetFrameRate(int fps);
    int TargetFrameRate() const { return fps_; }
    // Blocks until the next frame is due (returns at once in KeepTime mode).
    void Wait();
    // Seconds until the next frame is due (0 once it is); -1 when there is no deadline (no
    // target rate, or before the first frame).
    double SecondsLeft() const;
    // Seconds slept in total, for measuring.
    double SleptSeconds() const { return slept_; }

private:
    PacerMode mode_;
    int fps_ = 0;
    Clock::duration interval_{};
    Clock::time_point next_{};
    bool started_ = false;
    double slept_ = 0;
};

}  // namespace engine
