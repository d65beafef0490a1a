// Icon files as the catalogue server would send them, made by the game's own encoders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "engine/render/Image.h"
#include "engine/render/ImageIO.h"

namespace testing_support {

// A picture of noise, which compresses badly: its file is about as large as its pixels.
inline std::string PngBytes(int w, int h) {
    engine::Image image(w, h, engine::Color{0.9f, 0.3f, 0.2f, 1});
    std::uint32_t seed = 7;
    for (std::uint8_t& byte : image.rgba) byte = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    std::vector<std::uint8_t> png = engine::EncodePng(image, true);
    return {png.begin(), png.end()};
}

// A baseline JPEG of one grey, 120 in each channel.
inline std::string JpegBytes(int w, int h) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3, 120);
    std::string out;
    auto append = [](void* to, void* data, int size) { static_cast<std::string*>(to)->append(static_cast<char*>(data), size); };
    stbi_write_jpg_to_func(append, &out, w, h, 3, rgb.data(), 90);
    return out;
}

}  // namespace testing_support
