#include "platform/net/NetworkTime.h"

#include <charconv>

#include "engine/log/Log.h"

namespace platform {

namespace {

constexpr NetworkTimeFailure kFailures[] = {NetworkTimeFailure::None,    NetworkTimeFailure::NoServer,
                                            NetworkTimeFailure::Lookup,  NetworkTimeFailure::Socket,
                                            NetworkTimeFailure::NoReply, NetworkTimeFailure::Unreadable,
                                            NetworkTimeFailure::Unavailable};
// Replies nobody takes (their screen closed first) are forgotten once this many newer ones came.
constexpr std::int64_t kKeptReplies = 8;

}  // namespace

const char* FailureName(NetworkTimeFailure failure) {
    switch (failure) {
        case NetworkTimeFailure::None: return "none";
        case NetworkTimeFailure::NoServer: return "no-server";
        case NetworkTimeFailure::Lookup: return "lookup";
        case NetworkTimeFailure::Socket: return "socket";
        case NetworkTimeFailure::NoReply: return "no-reply";
        case NetworkTimeFailure::Unreadable: return "unreadable";
        case NetworkTimeFailure::Unavailable: return "unavailable";
    }
    return "?";
}

std::optional<NetworkTimeFailure> ParseNetworkTimeFailure(std::string_view name) {
    for (NetworkTimeFailure f : kFailures)
        if (name == FailureName(f)) return f;
    return std::nullopt;
}

std::optional<NetworkTimeReply> NetworkTime::TakeReply(std::int64_t handle) {
    auto found = replies_.find(handle);
    if (found == replies_.end()) return std::nullopt;
    NetworkTimeReply reply = found->second;
    replies_.erase(found);
    return reply;
}

void NetworkTime::Receive(const platform::Answer& answer) {
    NetworkTimeReply reply;
    if (answer.event == "time") {
        std::int64_t ms = 0;
        const char* end = answer.text.data() + answer.text.size();
        auto [at, error] = std::from_chars(answer.text.data(), end, ms);
        if (error == std::errc() && at == end)
            reply.time = engine::DateTime{std::chrono::milliseconds{ms}};
        else
            reply.failure = NetworkTimeFailure::Unreadable;
    } else if (answer.event == "failed") {
        reply.failure = ParseNetworkTimeFailure(answer.text).value_or(NetworkTimeFailure::Unreadable);
        if (reply.failure == NetworkTimeFailure::None) reply.failure = NetworkTimeFailure::Unreadable;
    } else {
        engine::Log().warn("NetworkTime: an answer of an unknown kind \"{}\" is dropped", answer.event);
        return;
    }
    if (reply.failure != NetworkTimeFailure::None)
        engine::Log().info("NetworkTime: query {} failed: {}", answer.number, FailureName(reply.failure));
    replies_[answer.number] = reply;
    replies_.erase(replies_.begin(), replies_.lower_bound(answer.number - kKeptReplies));
}

}  // namespace platform
