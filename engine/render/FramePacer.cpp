#include "engine/render/FramePacer.h"

#include <algorithm>
#include <thread>

namespace engine {

void FramePacer::SetTargetFrameRate(int fps) {
    if (fps == fps_) return;
    fps_ = fps;
    started_ = false;
    if (fps > 0) interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
}

double FramePacer::SecondsLeft() const {
    if (fps_ <= 0 || !started_) return -1;
    return std::max(0.0, std::chrono::duration<double>(next_ - Clock::now()).count());
}

void FramePacer::Wait() {
    if (fps_ <= 0) return;
    auto now = Clock::now();
    if (!started_) {
        started_ = true;
        next_ = now + interval_;
        return;
    }
    if (now < next_ && mode_ == PacerMode::Sleep) {
        // sleep_until is clock_nanosleep underneath: no spinning, the core is free meanwhile.
        std::this_thread::sleep_until(next_);
        slept_ += std::chrono::duration<double>(Clock::now() - now).count();
        next_ += interval_;
    } else {
        // Late, or the wait is not ours: the next frame is due one interval from now, rather
        // than racing to catch up.
        next_ = now + interval_;
    }
}

}  // namespace engine
