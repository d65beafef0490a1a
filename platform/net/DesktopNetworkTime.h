// The desktop's network time: one UDP query to the configured server on a worker thread of
// its own, so that neither the name lookup (which has no time limit of its own) nor the wait
// for the reply holds a frame. The main loop gives up on a query after `boundSeconds` and
// answers NoReply; a worker that comes back later (a lookup that outlived the bound, or the
// service already gone at quit) only finds that nobody waits for it any more and touches
// nothing else. The reply's bytes are turned into a time by `readReply`, the game's reader.
// The web build, which has no UDP, reads the Date of a reply from `dateUrl` instead, under the
// same bound (DesktopNetworkTime.web.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "platform/net/NetworkTime.h"

namespace platform {

struct DesktopNetworkTimeConfig {
    std::string host;  // empty: no server, every query fails at once with NoServer
    int port = 123;
    // The web build's time source, which has no UDP: an http(s) address whose reply's Date
    // header is the time (one HEAD request, bounded as the UDP query is). Empty: no source,
    // every query fails at once with NoServer (Unavailable when only `host` is set).
    std::string dateUrl;
    int receiveTimeoutMs = 3000;  // the socket's receive time-out
    double boundSeconds = 3.0;    // the whole query, name lookup included
    // The reply's bytes (at most 48; fewer when the reply was short) to a UTC time.
    std::function<engine::DateTime(const std::uint8_t* bytes, std::size_t length)> readReply;
};

class DesktopNetworkTime final : public NetworkTime {
public:
    DesktopNetworkTime(engine::Engine& engine, DesktopNetworkTimeConfig config);
    ~DesktopNetworkTime() override;

    // Gives up on the queries that have outlived the bound; the engine calls it each frame.
    void BeginFrame() override;
    // Queries asked and not yet answered.
    std::size_t Pending() const;

    struct Shared;  // what a worker and the service share

protected:
    void Ask(std::int64_t handle) override;

private:
    struct Waiting {
        std::int64_t handle;
        std::chrono::steady_clock::time_point giveUpAt;
    };
    // Waits for `handle` until the bound from now, which it returns.
    std::chrono::steady_clock::time_point Wait(std::int64_t handle);
    // What is asked, for the log: the host, or the web build's address.
    const std::string& Source() const;

    DesktopNetworkTimeConfig config_;
    std::shared_ptr<Shared> shared_;
    std::vector<Waiting> waiting_;
};

}  // namespace platform
