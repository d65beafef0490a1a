// The web build's HTTP: the browser's fetch on a worker of its own (platform/net/BrowserFetch.h),
// with the desktop's limits: each request's size limit and time-out, http and https only. The
// replies reach the game through the mailbox as the desktop's do, so recordings hold them. A
// request still running when the service goes is answered to nobody.
#include "platform/net/DesktopHttp.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "engine/log/Log.h"
#include "platform/net/BrowserFetch.h"

// The fields of libcurl's worker have no use here.
#pragma clang diagnostic ignored "-Wunused-private-field"

namespace platform {
namespace {

// The services alive, each with a number of its own: a reply finds its service by both, so one
// made later at the same address is never given another's replies.
std::mutex liveMutex;
std::map<const DesktopHttp*, std::uint64_t> live;
std::uint64_t made = 0;

}  // namespace

DesktopHttp::DesktopHttp(engine::Engine& engine) : Http(engine) {
    std::lock_guard lock(liveMutex);
    live[this] = ++made;
}

DesktopHttp::~DesktopHttp() {
    std::lock_guard lock(liveMutex);
    live.erase(this);
}

void DesktopHttp::Send(std::int64_t handle, const HttpRequest& request) {
    std::uint64_t serial;
    {
        std::lock_guard lock(liveMutex);
        serial = live[this];
    }
    FetchJob job{.url = request.url, .mostBytes = request.mostBytes, .timeoutSeconds = request.timeoutSeconds};
    BrowserFetch(std::move(job), [this, serial, handle](FetchOutcome outcome) {
        // Posting under the lock: the service cannot go between the look and the post.
        std::lock_guard lock(liveMutex);
        auto found = live.find(this);
        if (found == live.end() || found->second != serial) return;
        if (outcome.failure == HttpFailure::None) {
            AnswerBody(handle, outcome.body);
            AnswerDone(handle, outcome.status);
            return;
        }
        engine::Log().info("http: request {} failed ({}): {}", handle, FailureName(outcome.failure), outcome.why);
        AnswerFailed(handle, outcome.failure);
    });
}

void DesktopHttp::Run() {}

}  // namespace platform
