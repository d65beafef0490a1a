// Text styles for the stand-ins' windows: whole pixel sizes, never below a readable 8.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/math/Color.h"
#include "engine/text/Text.h"

namespace platform {

inline engine::TextStyle TextStyleOf(float pixels, engine::Color color, bool bold = false) {
    engine::TextStyle s;
    s.sizePixels = std::max(8.0f, std::round(pixels));
    s.color = color;
    s.bold = bold;
    return s;
}

}  // namespace platform
