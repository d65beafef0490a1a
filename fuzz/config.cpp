// Reads any bytes as the configuration file: a file that is not a configuration is refused with
// a message, never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    flonkit::ConfigResult result = flonkit::ParseConfig(text, "config.json");
    if (!result.Ok() && result.message.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
