// The main loop's inbox for the mobile services. A service posts its answers here from any
// thread (an SDK's callback thread, a worker, or the main loop itself); the engine delivers
// them at the start of the next frame, in the order they were posted, to the listener of that
// service. So no service ever calls into game code from another thread or in mid-frame.
//
// Recording and replay: `onDelivered` sees every answer with the frame it is delivered in.
// In replay mode, answers the services post are dropped and the recorded ones are delivered
// at their frames instead, so the game is given exactly what it was given before.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/System.h"
#include "platform/core/Answer.h"

namespace platform {

class Mailbox final : public engine::System {
public:
    using Listener = std::function<void(const Answer&)>;

    explicit Mailbox(engine::Engine& engine) : engine_(engine) {}

    // The one mailbox of an engine, made on first use.
    static Mailbox& Of(engine::Engine& engine) { return engine.SystemOf<Mailbox>(); }

    // Any thread. Delivered at the start of the next frame.
    void Post(Answer answer);
    // Main loop only. One listener a service; a second replaces the first. Answers to a service
    // nobody listens to are dropped (and logged).
    void Listen(const std::string& service, Listener listener);
    void StopListening(const std::string& service);

    // Replay: from now on, posted answers are dropped and only scheduled ones are delivered.
    void StartReplay() { replaying_ = true; }
    bool Replaying() const { return replaying_; }
    // Delivers `answer` at the start of frame `frame` (as Time::FrameCount counts it).
    void Schedule(std::int64_t frame, Answer answer);

    // Recorders: every answer as it is delivered, with its frame.
    std::function<void(std::int64_t frame, const Answer&)> onDelivered;

    // Answers waiting for the next frame (posted, not yet delivered).
    std::size_t Waiting() const;

    // Delivers now what is waiting; the engine calls it at the start of each frame.
    void BeginFrame() override;

private:
    void Deliver(const Answer& answer);

    engine::Engine& engine_;
    mutable std::mutex mutex_;
    std::vector<Answer> posted_;
    std::vector<Answer> delivering_;
    std::multimap<std::int64_t, Answer> scheduled_;
    std::map<std::string, Listener, std::less<>> listeners_;
    bool replaying_ = false;
};

}  // namespace platform
