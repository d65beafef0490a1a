// One entry of the more-games screen: the record it shows, its icon (the template's picture
// until a downloaded one replaces it) and its name label.
#pragma once

#include <optional>
#include <string>

#include "engine/scene/Behaviour.h"
#include "game/screens/TellwickGameData.h"

namespace engine {
class UiImage;
class UiText;
}  // namespace engine

namespace flonkit {

class TellwickGame final : public engine::Behaviour {
public:
    // The longest name shown, in characters; a longer one ends in "...".
    static constexpr std::size_t kLongestName = 16;

    TellwickGameData Data;
    engine::UiImage* IconImage = nullptr;
    engine::UiText* NameText = nullptr;

    void RemapReferences(const engine::CloneMap& map) override;
};

// What the label shows of a record's name: valid UTF-8 without control characters, at most
// TellwickGame::kLongestName characters; none shows as an empty label.
std::string ShownName(const std::optional<std::string>& name);

}  // namespace flonkit
