// Reads any bytes as a network-time server's reply, as the gift screen's query does: whatever
// arrives gives a date, never a crash or a read beyond the reply.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/core/Helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the reply's length, so that the sanitizer sees any read past it.
    std::vector<std::uint8_t> reply(data, data + size);
    (void)flonkit::Helpers::NtpReplyTime(reply.data(), reply.size());
    return 0;
}
