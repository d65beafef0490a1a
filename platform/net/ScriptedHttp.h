// The HTTP service for tests and replays: notes every request (its handle, address and the
// frame it was asked in) and answers only when told, at the start of the next frame; a replay
// hands it the recorded answers instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/Http.h"

namespace platform {

class ScriptedHttp final : public Http {
public:
    explicit ScriptedHttp(engine::Engine& engine) : Http(engine) {}

    struct Request {
        std::int64_t handle;
        std::int64_t frame;
        HttpRequest request;
    };
    std::vector<Request> requests;

    void Answer(std::int64_t handle, int status, std::string_view body) {
        AnswerBody(handle, body);
        AnswerDone(handle, status);
    }
    void Fail(std::int64_t handle, HttpFailure failure) { AnswerFailed(handle, failure); }
    // The handle of the latest request for `url`, or 0.
    std::int64_t Latest(std::string_view url) const {
        for (auto r = requests.rbegin(); r != requests.rend(); ++r)
            if (r->request.url == url) return r->handle;
        return 0;
    }

protected:
    void Send(std::int64_t handle, const HttpRequest& request) override {
        requests.push_back({handle, GetEngine().GetTime().FrameCount(), request});
    }
};

}  // namespace platform
