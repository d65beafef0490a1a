/*
 * Supplies network time to routines that poll for it, and decodes a time server's raw reply into a
 * date. A query starts in GetNetworkTime and is finished by Done(), which has to be called for
 * Result() to change.
 */
#include "game/core/Helpers.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/Engine.h"
#include "platform/net/NetworkTime.h"

namespace flonkit {

// Once done_ is set the service is not asked again, so further calls are harmless and the result
// stays fixed.
bool NetworkTimeQuery::Done() {
    if (done_) return true;
    if (!service_) return done_ = true;
    if (auto reply = service_->TakeReply(handle_)) {
        result_ = reply->time;
        done_ = true;
    }
    return done_;
}

NetworkTimeQuery Helpers::GetNetworkTime(engine::Engine& engine) {
    auto* service = engine.GetSystem<platform::NetworkTime>();
    if (!service) return {};
    return {service, service->Query()};
}

std::uint32_t Helpers::SwapEndianness(std::uint64_t x) {
    auto low = static_cast<std::uint32_t>(x);
    return ((low & 0x000000FFu) << 24) | ((low & 0x0000FF00u) << 8) | ((low & 0x00FF0000u) >> 8) |
           ((low & 0xFF000000u) >> 24);
}

engine::DateTime Helpers::NtpReplyTime(const std::uint8_t* bytes, std::size_t length) {
    std::array<std::uint8_t, 48> buffer{};
    buffer[0] = 0x1B;
    if (bytes) std::memcpy(buffer.data(), bytes, std::min(length, buffer.size()));
    // Read as the machine's little-endian words, then turned round.
    auto word = [&](std::size_t at) {
        // Bytes 12 34 56 78 (hex) first give 0x78563412, which the swap turns into 0x12345678.
        std::uint32_t v = static_cast<std::uint32_t>(buffer[at]) | static_cast<std::uint32_t>(buffer[at + 1]) << 8 |
                          static_cast<std::uint32_t>(buffer[at + 2]) << 16 |
                          static_cast<std::uint32_t>(buffer[at + 3]) << 24;
        return static_cast<std::uint64_t>(SwapEndianness(v));
    };
    std::uint64_t seconds = word(40);
    std::uint64_t fraction = word(44);
    // A fraction of 0x80000000 gives 500 ms. The 64-bit operands keep both products from
    // overflowing.
    std::uint64_t ms = seconds * 1000 + (fraction * 1000) / 0x100000000ull;
    return kNtpEpoch + std::chrono::milliseconds{static_cast<std::int64_t>(ms)};
}

}  // namespace flonkit
