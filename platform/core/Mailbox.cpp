#include "platform/core/Mailbox.h"

#include "engine/log/Log.h"

namespace platform {

void Mailbox::Post(Answer answer) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(answer));
}

void Mailbox::Listen(const std::string& service, Listener listener) { listeners_[service] = std::move(listener); }

void Mailbox::StopListening(const std::string& service) { listeners_.erase(service); }

void Mailbox::Schedule(std::int64_t frame, Answer answer) { scheduled_.emplace(frame, std::move(answer)); }

std::size_t Mailbox::Waiting() const {
    std::lock_guard lock(mutex_);
    return posted_.size();
}

void Mailbox::BeginFrame() {
    delivering_.clear();
    {
        std::lock_guard lock(mutex_);
        delivering_.swap(posted_);
    }
    if (replaying_) {
        // What the services say now is not what the recorded session was given.
        delivering_.clear();
        std::int64_t frame = engine_.GetTime().FrameCount();
        auto [first, last] = scheduled_.equal_range(frame);
        for (auto i = first; i != last; ++i) delivering_.push_back(i->second);
        scheduled_.erase(first, last);
    }
    // A listener may post again (a service answering at once): that waits for the next frame.
    for (const Answer& answer : delivering_) Deliver(answer);
}

void Mailbox::Deliver(const Answer& answer) {
    if (onDelivered) onDelivered(engine_.GetTime().FrameCount(), answer);
    auto listener = listeners_.find(answer.service);
    if (listener == listeners_.end()) {
        engine::Log().debug("services: nobody listens to {} ({})", answer.service, answer.event);
        return;
    }
    listener->second(answer);
}

}  // namespace platform
