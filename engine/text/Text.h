// Text rasterised into images, with the DejaVu fonts: for UI labels and text in the world.
// Implemented over SDL2_ttf in the backend (no window needed); opened fonts are cached per
// size, the pictures are cached by the caller, not here.
#pragma once

#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Image.h"

namespace engine {

// Where text sits relative to its rectangle or its anchor point.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// How lines of different widths line up in a multi-line text.
enum class TextAlign { Left, Center, Right };

struct TextStyle {
    float sizePixels = 32;
    bool bold = false;
    Color color = Color::White();
    // An outline of this many pixels (0 for none) in outlineColor, drawn under the glyphs.
    float outlinePixels = 0;
    Color outlineColor = Color::Black();
    // A drop shadow offset in pixels (0, 0 for none), right and down.
    Vector2 shadowOffset{0, 0};
    Color shadowColor{0, 0, 0, 0.5f};
    TextAlign align = TextAlign::Left;
};

// The text's pixels (one line per '\n'), tightly sized, or an empty image when the text is
// empty or the font cannot be loaded (that failure is logged once).
Image RasterizeText(std::string_view utf8, const TextStyle& style);
// The size in pixels RasterizeText would produce.
Vector2 MeasureText(std::string_view utf8, const TextStyle& style);

}  // namespace engine
