// Reads any text as the catalogue's cached XML records, as a launch reads the settings value:
// a damaged cache is an error value, never a crash, a hang or a leak. What the reader accepts,
// the writer writes, and that text reads back to itself, so a cache the game wrote once is
// never refused later.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/XmlRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Records = std::vector<flonkit::TellwickGameData>;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    flonkit::XmlRead<Records> read = flonkit::DeSerializeObject<Records>(text);
    if (read.error != flonkit::XmlError::None) return 0;
    std::string written = flonkit::SerializeObject(read.value);
    flonkit::XmlRead<Records> again = flonkit::DeSerializeObject<Records>(written);
    if (again.error != flonkit::XmlError::None || flonkit::SerializeObject(again.value) != written) __builtin_trap();
    return 0;
}
