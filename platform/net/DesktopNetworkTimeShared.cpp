/*
 * Keeps late or overdue time queries from reaching a service that no longer waits for them. Wait
 * notes a handle twice, in shared_->open for whoever answers and in waiting_ for the main loop;
 * BeginFrame then drops the handles already answered and fails those past their deadline.
 */
#include "platform/net/DesktopNetworkTimeShared.h"

#include <fmt/format.h>

namespace platform {

using Clock = std::chrono::steady_clock;

DesktopNetworkTime::DesktopNetworkTime(engine::Engine& engine, DesktopNetworkTimeConfig config)
    : NetworkTime(engine), config_(std::move(config)), shared_(std::make_shared<Shared>()) {
    shared_->post = [this](std::int64_t handle, const NetworkTimeReply& reply) {
        if (reply.failure == NetworkTimeFailure::None)
            AnswerTime(handle, reply.time);
        else
            AnswerFailure(handle, reply.failure);
    };
}

DesktopNetworkTime::~DesktopNetworkTime() {
    // `post` holds a bare `this`, so it is cleared under the lock Finish posts under; a Finish
    // that comes later returns early.
    std::lock_guard lock(shared_->mutex);
    shared_->post = nullptr;
    shared_->open.clear();
}

std::size_t DesktopNetworkTime::Pending() const { return waiting_.size(); }

Clock::time_point DesktopNetworkTime::Wait(std::int64_t handle) {
    auto bound = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(config_.boundSeconds));
    Clock::time_point deadline = Clock::now() + bound;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->open.insert(handle);
    }
    waiting_.push_back({handle, deadline});
    return deadline;
}

void DesktopNetworkTime::BeginFrame() {
    Clock::time_point now = Clock::now();
    std::erase_if(waiting_, [&](const Waiting& w) {
        bool open;
        {
            std::lock_guard lock(shared_->mutex);
            open = shared_->open.contains(w.handle);
        }
        // The lock is released by now because Finish takes the same non-recursive mutex. Should an
        // answer slip in between, Finish no longer finds the handle and posts nothing.
        if (open && now >= w.giveUpAt) {
            shared_->Finish(w.handle, {engine::kMinDate, NetworkTimeFailure::NoReply},
                            fmt::format("no answer from {} within {} s", Source(), config_.boundSeconds));
            return true;
        }
        return !open;
    });
}

}  // namespace platform
