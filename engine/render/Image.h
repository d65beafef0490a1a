// CPU-side pictures: 8-bit RGBA pixels, top row first. Procedural textures, rasterised text
// and screen captures are Images; a Texture wraps one for drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    Image() = default;
    Image(int w, int h, Color fill = Color::Clear());
    bool Empty() const { return width == 0 || height == 0; }
    Color At(int x, int y) const;
    void Set(int x, int y, Color c);
};

}  // namespace engine
