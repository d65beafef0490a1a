#include "game/screens/TellwickGame.h"

#include "engine/ui/UI.h"
#include "game/core/XmlRecords.h"

namespace flonkit {

void TellwickGame::RemapReferences(const engine::CloneMap& map) {
    IconImage = map.Remap(IconImage);
    NameText = map.Remap(NameText);
}

std::string ShownName(const std::optional<std::string>& name) {
    if (!name) return {};
    // Only the first few characters can show: the rest is not even looked at.
    std::string safe = XmlSafeText(std::string_view(*name).substr(0, TellwickGame::kLongestName * 4 + 4));
    std::size_t characters = 0;
    for (std::size_t i = 0; i < safe.size(); ++i) {
        if ((static_cast<unsigned char>(safe[i]) & 0xC0) == 0x80) continue;  // inside a character
        if (++characters > TellwickGame::kLongestName) {
            // XmlSafeText leaves whole characters only, so `i` starts one.
            return safe.substr(0, i) + "...";
        }
    }
    return safe;
}

}  // namespace flonkit
