// The share service for tests and replays: notes every share the game asked for (its caption,
// message, filter and the picture's size, with the frame it asked in) and writes nothing. It
// answers only when the test says so, and the game reads none of its answers anyway; a replay
// hands it the recorded ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/share/Share.h"

namespace platform {

class ScriptedShare final : public NativeShare {
public:
    explicit ScriptedShare(engine::Engine& engine) : NativeShare(engine) {}

    struct Request {
        std::int64_t handle;
        std::int64_t frame;
        std::string caption;
        std::string message;
        std::string filter;
        int width, height;  // the picture's, in pixels
    };
    std::vector<Request> requests;

    // How share `handle` went, answered at the start of the next frame.
    void FinishShare(std::int64_t handle, ShareFailure failure = ShareFailure::None) {
        if (failure == ShareFailure::None)
            AnswerShared(handle, "scripted");
        else
            AnswerFailed(handle, failure);
    }

protected:
    ShareFailure Send(std::int64_t handle, ShareItem item) override {
        requests.push_back({handle, GetEngine().GetTime().FrameCount(), std::move(item.caption),
                            std::move(item.message), std::move(item.filter), item.image.width, item.image.height});
        return ShareFailure::None;
    }
};

}  // namespace platform
