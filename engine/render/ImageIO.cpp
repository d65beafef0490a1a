#include "engine/render/ImageIO.h"

#include <cstdio>

#include <stb_image_write.h>

namespace engine {

std::vector<std::uint8_t> EncodePng(const Image& image, bool withAlpha) {
    std::vector<std::uint8_t> png;
    if (image.Empty() || image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) return png;
    auto append = [](void* to, void* data, int size) {
        auto& out = *static_cast<std::vector<std::uint8_t>*>(to);
        auto* bytes = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    };
    int written = 0;
    if (withAlpha) {
        written =
            stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4);
    } else {
        std::vector<unsigned char> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
        for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
            rgb[i * 3] = image.rgba[i * 4];
            rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
            rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
        }
        written = stbi_write_png_to_func(append, &png, image.width, image.height, 3, rgb.data(), image.width * 3);
    }
    if (written == 0) png.clear();
    return png;
}

bool WritePng(const Image& image, const std::filesystem::path& path, bool withAlpha) {
    std::vector<std::uint8_t> png = EncodePng(image, withAlpha);
    if (png.empty()) return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool whole = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    return std::fclose(out) == 0 && whole;
}

}  // namespace engine
