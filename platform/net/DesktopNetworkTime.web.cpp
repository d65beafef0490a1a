// The web build's network time: a browser cannot send UDP, so the time is the Date header of the
// reply to one HEAD request to the configured address (`dateUrl`), made through the browser's
// fetch on its worker (platform/net/BrowserFetch.h). As on the desktop, the main loop gives up on
// a query after `boundSeconds` and answers NoReply, the request itself is aborted then, and a
// reply that comes later finds nobody waiting for it. The Date is whole seconds, any status's
// counts (a 404 still says the server's time), and a reply without one the page may read (a
// server of another origin must expose it) is Unreadable. No address: NoServer, or Unavailable
// when only the UDP server is configured.
#include "platform/net/DesktopNetworkTimeShared.h"

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "platform/net/BrowserFetch.h"
#include "platform/net/HttpDate.h"

namespace platform {

namespace {

// What the reply to the HEAD request comes to.
NetworkTimeReply ReadOutcome(const std::string& url, const FetchOutcome& outcome, std::string& why) {
    NetworkTimeReply reply;
    if (outcome.failure == HttpFailure::Unavailable) {
        why = fmt::format("cannot ask {}: {}", url, outcome.why);
        reply.failure = NetworkTimeFailure::Unavailable;
    } else if (outcome.failure != HttpFailure::None) {
        why = fmt::format("no reply from {}: {}", url, outcome.why.empty() ? FailureName(outcome.failure) : outcome.why);
        reply.failure = NetworkTimeFailure::NoReply;
    } else if (outcome.date.empty()) {
        why = fmt::format("the reply from {} has no Date the page may read (another origin's server must expose it)",
                          url);
        reply.failure = NetworkTimeFailure::Unreadable;
    } else if (std::optional<engine::DateTime> time = ParseHttpDate(outcome.date)) {
        reply.time = *time;
    } else {
        why = fmt::format("the Date of {}'s reply is not a date: {:.60}", url, outcome.date);
        reply.failure = NetworkTimeFailure::Unreadable;
    }
    return reply;
}

}  // namespace

void DesktopNetworkTime::Ask(std::int64_t handle) {
    if (config_.dateUrl.empty()) {
        // The UDP server alone is of no use here: say which it is.
        if (!config_.host.empty())
            engine::Log().info("NetworkTime: the web build cannot ask {} (no UDP) and has no networkTime.dateUrl",
                               config_.host);
        AnswerFailure(handle, config_.host.empty() ? NetworkTimeFailure::NoServer : NetworkTimeFailure::Unavailable);
        return;
    }
    Wait(handle);
    FetchJob job{.url = config_.dateUrl, .headersOnly = true, .mostBytes = 0, .timeoutSeconds = config_.boundSeconds};
    BrowserFetch(std::move(job), [shared = shared_, url = config_.dateUrl, handle](FetchOutcome outcome) {
        std::string why;
        NetworkTimeReply reply = ReadOutcome(url, outcome, why);
        shared->Finish(handle, reply, why);
    });
}

const std::string& DesktopNetworkTime::Source() const { return config_.dateUrl; }

}  // namespace platform
