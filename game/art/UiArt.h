// The screens' pictures, painted in code: button icons, medals, the new-record badge, the
// tutorial's hand, the shop's costume portraits, the title, confetti, gradient cards and the
// glow behind a highlighted button. Pure functions of their arguments (the same bytes on every
// run), safe to call from any thread; a few milliseconds each at button sizes, so they can be
// painted at start-up off the main thread. The words on them are left to UI labels.
// Pixels are straight (not premultiplied) RGBA, as the UI overlay blends them; edges are
// antialiased, and fully transparent pixels carry the colour next to them so that smaller
// mipmap levels keep their edges light.
#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Image.h"

namespace flonkit::art {

enum class Icon : std::uint8_t {
    Play, Pause, Resume, SoundOn, SoundOff, Shop, Leaderboard, Achievements, Share,
    Replay, Home, ExtraLife, EarnGems, Gift, MoreGames, Rate, Options, Close, Ok, Gem, Check, Lock, Tutorial };
inline constexpr int kIconCount = static_cast<int>(Icon::Tutorial) + 1;

// The icon's texture name, lowerCamel ("play", "soundOff", "extraLife", ...).
const char* IconName(Icon icon);
// A white glyph with a faint dark drop shadow on transparent, `pixels` square (at least 8),
// to tint on a coloured button: the tint colours the glyph and leaves the shadow dark.
engine::Image IconImage(Icon icon, int pixels);

enum class Medal : std::uint8_t { Bronze, Silver, Gold };
// A metal medal with a star, hanging from a striped ribbon, `pixels` square, on transparent.
engine::Image MedalImage(Medal medal, int pixels);

// A red banner with folded swallow-tail ends, `width` x `height`, on transparent; the words
// go on it as a UI label, centred a little above the middle: the front band spans the middle
// 80 % of the width and the top 80 % of the height.
engine::Image NewRecordBadgeImage(int width, int height);

// The tutorial's hand pointing up, white with a dark outline, `pixels` square: frame 0 the
// finger raised, frame 1 pressing (lower, with a ring where it taps). Its fingertip touches
// kHandTip (fractions of the image, from the top left) when pressing.
engine::Image HandImage(int frame, int pixels);
inline constexpr engine::Vector2 kHandTip{0.40f, 0.17f};

// The ball dressed in costume `costumeId` (1..21), `pixels` square: its own skin on a shaded
// sphere turned a little towards the viewer's left, with its eyes, eyebrows and the animals'
// face parts, and a soft shadow under it. An empty image for an id outside 1..21.
engine::Image CostumePortrait(int costumeId, int pixels);

// The title, `width` x `height` on transparent: "Flonkit" in fat rounded letters whose "o" is
// a basketball, with a swoosh of a throw under it. The lettering is painted, not a label.
engine::Image TitleImage(int width, int height);

// One confetti strip, white with a light fold shading, `pixels` square on transparent: tint it.
engine::Image ConfettiImage(int pixels);

// A card filling `width` x `height` with corners of `radius` pixels, shading from `top` to
// `bottom`, a light rim along its top edge and a darker lip along its bottom one.
engine::Image RoundedPanelImage(int width, int height, int radius, engine::Color top, engine::Color bottom);

// The soft white glow with faint rays behind a highlighted button, `pixels` square: tint it and
// draw it additively or blended; it fades to nothing before the edges.
engine::Image StageLightImage(int pixels);

}  // namespace flonkit::art
