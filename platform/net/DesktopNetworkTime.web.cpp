// The web build's network time: a browser cannot send UDP, so every query is answered
// Unavailable at the start of the next frame (the gifts then wait as with no server), until
// the time comes from the Date of an HTTP reply.
#include "platform/net/DesktopNetworkTime.h"

namespace platform {

struct DesktopNetworkTime::Shared {};

DesktopNetworkTime::DesktopNetworkTime(engine::Engine& engine, DesktopNetworkTimeConfig config)
    : NetworkTime(engine), config_(std::move(config)) {}

DesktopNetworkTime::~DesktopNetworkTime() = default;

std::size_t DesktopNetworkTime::Pending() const { return 0; }

void DesktopNetworkTime::Ask(std::int64_t handle) { AnswerFailure(handle, NetworkTimeFailure::Unavailable); }

void DesktopNetworkTime::BeginFrame() {}

}  // namespace platform
