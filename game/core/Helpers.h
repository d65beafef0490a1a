// Small helpers with no state: the time server's reply read into a date, the byte-order swap
// it uses, the query for network time in the form a routine can wait on without holding a
// frame, and angle and colour conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/math/Color.h"
#include "engine/time/DateTime.h"

namespace engine {
class Engine;
}
namespace platform {
class NetworkTime;
}

namespace flonkit {

// A network time query on its way. A routine asks Done() once a frame (frames go on while it
// waits); Result() is the server's time, or the minimum date once the query has failed.
class NetworkTimeQuery {
public:
    NetworkTimeQuery() = default;  // done at once: the minimum date
    NetworkTimeQuery(platform::NetworkTime* service, std::int64_t handle) : service_(service), handle_(handle) {}

    bool Done();
    engine::DateTime Result() const { return result_; }

private:
    platform::NetworkTime* service_ = nullptr;
    std::int64_t handle_ = 0;
    bool done_ = false;
    engine::DateTime result_ = engine::kMinDate;
};

struct Helpers {
    // 1 January 1900 00:00 UTC, where the time server counts from.
    static constexpr engine::DateTime kNtpEpoch = engine::MakeDate(1900, 1, 1);

    // Asks the engine's network time service (none installed: done at once, minimum date).
    static NetworkTimeQuery GetNetworkTime(engine::Engine& engine);
    // The time in a server's reply of `length` bytes (more than 48 are ignored). The reply is
    // not checked: the bytes it does not reach keep the request's (0x1B, then zeros), so an
    // empty reply reads as 1 January 1900. Whole seconds from offset 40, the fraction from 44,
    // both big-endian; the fraction is cut to whole milliseconds (never 1000).
    static engine::DateTime NtpReplyTime(const std::uint8_t* bytes, std::size_t length);
    // The low 32 bits of `x` with their four bytes in reverse order.
    static std::uint32_t SwapEndianness(std::uint64_t x);

    static float ToRadians(float val) { return val * kDegToRad; }
    static float ConvertToRadians(float angle) { return angle * kDegToRad; }
    static float ToDegree(float val) { return val / kDegToRad; }
    // Colour channels on a 0-255 scale to 0-1.
    static engine::Color hexColor(float r, float g, float b, float a) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

private:
    static constexpr float kDegToRad = 0.017453292f;
};

}  // namespace flonkit
