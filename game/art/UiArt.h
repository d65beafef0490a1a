// The pictures of the screens, painted in code: icons, medals, the record badge, the
// tutorial's hand, costume portraits, the title, confetti and the highlight glow.
#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/render/Image.h"

namespace flonkit::art {

enum class Icon : std::uint8_t {
    Play, Pause, Resume, SoundOn, SoundOff, Shop, Leaderboard, Achievements, Share,
    Replay, Home, ExtraLife, EarnGems, Gift, MoreGames, Rate, Options, Close, Ok, Gem, Check, Lock, Tutorial
};
const char* IconName(Icon icon);
// A white glyph on transparent, square, to tint on a coloured button.
engine::Image IconImage(Icon icon, int pixels);
enum class Medal : std::uint8_t { Bronze, Silver, Gold };
engine::Image MedalImage(Medal medal, int pixels);
engine::Image NewRecordBadgeImage(int width, int height);
engine::Image HandImage(int frame, int pixels);
engine::Image CostumePortrait(int costumeId, int pixels);
engine::Image TitleImage(int width, int height);
engine::Image ConfettiImage(int pixels);
engine::Image RoundedPanelImage(int width, int height, int radius, engine::Color top, engine::Color bottom);
engine::Image StageLightImage(int pixels);

}  // namespace flonkit::art
