// The sky behind the course: the thirteen background colours the score steps through, and
// the few fixed colours of the course's materials.
#pragma once

#include <array>

#include "engine/math/Color.h"

namespace flonkit::art {

// color1 ... color13 in cycling order: a soft sky blue at rest, then round the colour wheel
// through teal, greens, gold, peach, rose and lilac, and down through dusk blues back to it.
std::array<engine::Color, 13> BackgroundColors();

// Material colours of the course.
inline constexpr engine::Color kWaterColor{0.22f, 0.55f, 0.78f, 0.85f};
inline constexpr engine::Color kLaserColor{1.0f, 0.18f, 0.12f, 1.0f};
inline constexpr engine::Color kGemColor{0.25f, 0.85f, 0.95f, 1.0f};
inline constexpr engine::Color kBubbleColor{0.85f, 0.95f, 1.0f, 0.6f};

}  // namespace flonkit::art
