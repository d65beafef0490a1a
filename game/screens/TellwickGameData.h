// The catalogue's records: one listed game (`TellwickGameData`) and the server's reply around
// the list (`DataPack`). Plain values; a text that was never given is null (std::nullopt), which
// the cached copy keeps apart from an empty one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace flonkit {

struct TellwickGameData {
    int Index = 0;                          // the shown position; the screen sets it
    std::optional<std::string> ID;          // the listed game's store identifier
    std::optional<std::string> Name;        // the entry's label
    std::optional<std::string> Platform;    // not read
    std::optional<std::string> ImageUrl;    // the icon, PNG or JPEG
    std::optional<std::string> MarketUrl;   // opened by a tap; none or empty: not shown

    bool operator==(const TellwickGameData&) const = default;
};

struct DataPack {
    std::optional<std::string> ID;  // not read
    std::vector<TellwickGameData> List;
};

}  // namespace flonkit
