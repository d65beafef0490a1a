// The network time service: asks a time server for the current UTC time, so that a gift's wait
// cannot be shortened by moving the device clock. A query never blocks the main loop; its
// answer comes at the start of a later frame as a "net" answer (so recordings hold it and a
// replay gives it back): the time, or the minimum date with the failure's kind.
// Limits: one 48-byte request over UDP and one reply, read without any check of its form; the
// whole query, name lookup included, is bounded at about 3 s. Depends on platform/core.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/time/DateTime.h"
#include "platform/core/Service.h"

namespace platform {

enum class NetworkTimeFailure {
    None,
    NoServer,    // no server configured: nothing is asked
    Lookup,      // the host name gave no IPv4 address
    Socket,      // the socket could not be made, connected or written to
    NoReply,     // nothing came back in time (the lookup's time counts too)
    Unreadable,  // an answer whose text is not a time (a damaged recording)
    Unavailable, // this build cannot ask a time server (the web build has no UDP)
};
const char* FailureName(NetworkTimeFailure failure);
std::optional<NetworkTimeFailure> ParseNetworkTimeFailure(std::string_view name);

// What a query came to: the server's time, or the minimum date with why.
struct NetworkTimeReply {
    engine::DateTime time = engine::kMinDate;
    NetworkTimeFailure failure = NetworkTimeFailure::None;
};

class NetworkTime : public Service {
public:
    explicit NetworkTime(engine::Engine& engine) : Service(engine, "net") {}

    // Main loop. Starts a query; its handle (1, 2, 3... in the order of the queries, the same in
    // a replay) names its reply.
    std::int64_t Query() {
        ++queries_;
        Ask(queries_);
        return queries_;
    }
    // Main loop. The reply of query `handle` once it has come, handed over once; nothing while
    // it is still on its way.
    std::optional<NetworkTimeReply> TakeReply(std::int64_t handle);
    // Replies that came and were not taken yet (a query whose asker went away leaves one).
    std::size_t Unclaimed() const { return replies_.size(); }

protected:
    virtual void Ask(std::int64_t handle) = 0;
    // Any thread: query `handle` came to `time` (milliseconds since 1970, whole).
    void AnswerTime(std::int64_t handle, engine::DateTime time) {
        Answer("time", handle, std::to_string(time.time_since_epoch().count()));
    }
    void AnswerFailure(std::int64_t handle, NetworkTimeFailure failure) {
        Answer("failed", handle, FailureName(failure));
    }
    void Receive(const platform::Answer& answer) override;

private:
    std::int64_t queries_ = 0;
    std::map<std::int64_t, NetworkTimeReply> replies_;
};

}  // namespace platform
