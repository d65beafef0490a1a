// Reads any text as the catalogue server's reply: what is not a catalogue is an error value,
// never a crash, a hang or a leak. A list it accepts is cached as XML records, as the game
// does, and must read back from the cache as written, every text as the writer keeps it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/CatalogueReply.h"
#include "game/core/XmlRecords.h"

namespace {

std::optional<std::string> Kept(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return flonkit::XmlSafeText(*text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Records = std::vector<flonkit::TellwickGameData>;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    flonkit::CatalogueReply reply = flonkit::ReadCatalogueReply(text);
    if (reply.error != flonkit::CatalogueError::None) return 0;
    flonkit::XmlRead<Records> cached = flonkit::DeSerializeObject<Records>(flonkit::SerializeObject(reply.pack.List));
    if (cached.error != flonkit::XmlError::None || cached.value.size() != reply.pack.List.size()) __builtin_trap();
    for (std::size_t i = 0; i < cached.value.size(); ++i) {
        const flonkit::TellwickGameData& r = reply.pack.List[i];
        flonkit::TellwickGameData kept{.Index = r.Index, .ID = Kept(r.ID), .Name = Kept(r.Name),
                                       .Platform = Kept(r.Platform), .ImageUrl = Kept(r.ImageUrl),
                                       .MarketUrl = Kept(r.MarketUrl)};
        if (!(cached.value[i] == kept)) __builtin_trap();
    }
    return 0;
}
