#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Image::Image(int w, int h, Color fill) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {
    // One pixel's bytes, laid on each (a screen's worth is half a million pixels).
    const std::uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    if (px[0] == 0 && px[1] == 0 && px[2] == 0 && px[3] == 0) return;  // as the bytes start
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::copy_n(px, 4, &rgba[i]);
}

Color Image::At(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Image::Set(int x, int y, Color c) {
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

}  // namespace engine
