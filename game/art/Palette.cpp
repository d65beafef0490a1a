#include "game/art/Palette.h"

namespace flonkit::art {

std::array<engine::Color, 13> BackgroundColors() {
    using engine::Color;
    return {
        Color::FromBytes(135, 199, 235),  // sky blue
        Color::FromBytes(124, 210, 206),  // light teal
        Color::FromBytes(150, 220, 180),  // mint
        Color::FromBytes(196, 224, 150),  // spring green
        Color::FromBytes(242, 220, 140),  // pale gold
        Color::FromBytes(249, 194, 148),  // peach
        Color::FromBytes(244, 163, 150),  // coral
        Color::FromBytes(238, 158, 185),  // rose
        Color::FromBytes(213, 163, 220),  // orchid
        Color::FromBytes(178, 168, 234),  // lavender
        Color::FromBytes(152, 178, 245),  // periwinkle
        Color::FromBytes(120, 158, 220),  // dusk blue
        Color::FromBytes(110, 178, 228),  // evening blue, leading back to the sky
    };
}

}  // namespace flonkit::art
