// HTTP downloads for the game: a GET of an http or https address, answered once, whole, at the
// start of a later frame. The game never waits on a transfer: a routine asks, then looks each
// frame whether the reply has come (HttpCall does both and forgets the request when the
// routine ends).
// Limits: only http and https, redirects included (at most kMostRedirects of them); a time-out
// and a size limit for each request; TLS certificates and host names always verified. A reply
// is its status and body; whether a status is a success is the caller's call.
// Recording: the body arrives as answers of at most kChunkBytes each, followed by the end, so a
// recording holds every reply with the frame it arrived in and a replay gives it back. Chunks
// beyond the request's size limit, for a request never made or already answered, are dropped
// here, whoever posted them.
// Depends on platform/core; DesktopHttp on libcurl.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "platform/core/Service.h"

namespace platform {

enum class HttpFailure {
    None,
    NotAllowed,        // not an http or https address, or a redirect to one that is not
    CannotConnect,     // no such host, or nobody answered
    TimedOut,          // the whole transfer took longer than its time-out
    TooLarge,          // the body grew past the request's limit
    TooManyRedirects,  // more than kMostRedirects
    Tls,               // a certificate or host name that does not check out
    Failed,            // anything else on the way (a broken connection, a garbled reply)
    Unavailable,       // this build cannot download at all (the web build, until it has the browser's)
};
const char* FailureName(HttpFailure failure);
std::optional<HttpFailure> ParseHttpFailure(std::string_view name);

struct HttpRequest {
    std::string url;
    std::size_t mostBytes = 1u << 20;  // of the body
    float timeoutSeconds = 10;         // connection, redirects and body together
};

struct HttpReply {
    HttpFailure failure = HttpFailure::None;
    int status = 0;  // the last response's, 0 with a failure
    std::string body;
    bool Succeeded() const { return failure == HttpFailure::None && status >= 200 && status < 300; }
};

// Whether `url` is one an HTTP request may go to: http:// or https:// (any letter case) with
// a host, in printable ASCII, at most 2048 bytes.
bool IsHttpAddress(std::string_view url);

class Http : public Service {
public:
    static constexpr int kMostRedirects = 5;
    static constexpr std::size_t kChunkBytes = 16u << 10;

    explicit Http(engine::Engine& engine) : Service(engine, "http") {}

    // Main loop. Starts a GET and returns its handle (1, 2, 3... in the order of the requests,
    // the same in a replay). An address IsHttpAddress refuses is answered at once, NotAllowed.
    std::int64_t Get(HttpRequest request);
    // The whole reply once it has come, else null. Valid until Forget.
    const HttpReply* Reply(std::int64_t handle) const;
    // Drops the request's reply, and whatever of it is still to come.
    void Forget(std::int64_t handle) { requests_.erase(handle); }
    // Requests asked for and not yet forgotten.
    std::size_t Open() const { return requests_.size(); }

protected:
    virtual void Send(std::int64_t handle, const HttpRequest& request) = 0;
    // Any thread: the body of `handle` (split into chunks), then how it ended.
    void AnswerBody(std::int64_t handle, std::string_view bytes);
    void AnswerDone(std::int64_t handle, int status) { Answer(kDone, handle, std::to_string(status)); }
    void AnswerFailed(std::int64_t handle, HttpFailure failure) { Answer(kFailed, handle, FailureName(failure)); }
    void Receive(const platform::Answer& answer) override;

    static constexpr const char* kChunk = "http.chunk";
    static constexpr const char* kDone = "http.done";
    static constexpr const char* kFailed = "http.failed";

private:
    struct Pending {
        std::size_t mostBytes = 0;
        bool done = false;
        HttpReply reply;
    };
    std::map<std::int64_t, Pending> requests_;
    std::int64_t count_ = 0;
};

// A request for the length of a routine: asked for when made, forgotten when it goes (also
// when the routine is stopped while waiting, which drops the reply still to come).
class HttpCall {
public:
    HttpCall(Http& http, HttpRequest request) : http_(&http), handle_(http.Get(std::move(request))) {}
    ~HttpCall() { http_->Forget(handle_); }
    HttpCall(const HttpCall&) = delete;
    HttpCall& operator=(const HttpCall&) = delete;

    bool Done() const { return http_->Reply(handle_) != nullptr; }
    // Only once Done.
    const HttpReply& Reply() const { return *http_->Reply(handle_); }
    std::int64_t Handle() const { return handle_; }

private:
    Http* http_;
    std::int64_t handle_;
};

}  // namespace platform
