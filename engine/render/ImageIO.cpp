#include "engine/render/ImageIO.h"

#include <vector>

#include <stb_image_write.h>

namespace engine {

bool WritePng(const Image& image, const std::filesystem::path& path, bool withAlpha) {
    if (image.Empty() || image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) return false;
    if (withAlpha)
        return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
        rgb[i * 3] = image.rgba[i * 4];
        rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
        rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
    }
    return stbi_write_png(path.c_str(), image.width, image.height, 3, rgb.data(), image.width * 3) != 0;
}

}  // namespace engine
