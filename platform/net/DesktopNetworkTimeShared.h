// What a query's worker (or the web build's fetch) and the desktop network time share, and the
// part of the service both builds have alike: the bound on each query, kept by the main loop.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "engine/log/Log.h"
#include "platform/net/DesktopNetworkTime.h"

namespace platform {

// The service answers through `post` while it lives and waits for a handle; a worker posts only
// under the lock, so once the service has gone (or given up on its handle) nothing is posted.
struct DesktopNetworkTime::Shared {
    std::mutex mutex;
    std::set<std::int64_t> open;  // handles still waited for
    std::function<void(std::int64_t, const NetworkTimeReply&)> post;

    // `why`: what went wrong, logged only while somebody waits (at quit the log may be gone).
    void Finish(std::int64_t handle, const NetworkTimeReply& reply, const std::string& why = {}) {
        std::lock_guard lock(mutex);
        if (!open.erase(handle) || !post) return;
        if (!why.empty()) engine::Log().info("NetworkTime: {}", why);
        post(handle, reply);
    }
};

}  // namespace platform
