// The network time service for tests and replays: notes every query with the frame it was
// made in and answers only when told (the answer reaches the game at the start of the next
// frame). Left alone it never answers, so a replay can give the game the recorded answers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/net/NetworkTime.h"

namespace platform {

class ScriptedNetworkTime final : public NetworkTime {
public:
    explicit ScriptedNetworkTime(engine::Engine& engine) : NetworkTime(engine) {}

    struct Request {
        std::int64_t handle;
        std::int64_t frame;
    };
    std::vector<Request> queries;

    void Give(std::int64_t handle, engine::DateTime time) { AnswerTime(handle, time); }
    void Fail(std::int64_t handle, NetworkTimeFailure failure) { AnswerFailure(handle, failure); }
    // The last query made, or 0 before any.
    std::int64_t LastQuery() const { return queries.empty() ? 0 : queries.back().handle; }

protected:
    void Ask(std::int64_t handle) override { queries.push_back({handle, GetEngine().GetTime().FrameCount()}); }
};

}  // namespace platform
