/*
 * Decodes pictures to four bytes a pixel and compares two in a single pass that both counts the
 * differences and paints them.
 */
#include "tools/imagediff/ImageDiff.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace flonkit::tools {

std::optional<ImageDifference> CompareImages(const engine::Image& a, const engine::Image& b) {
    if (a.width != b.width || a.height != b.height) return std::nullopt;
    ImageDifference d;
    d.picture = engine::Image(a.width, a.height);
    const std::size_t pixels = static_cast<std::size_t>(a.width) * a.height;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* pa = &a.rgba[i * 4];
        const std::uint8_t* pb = &b.rgba[i * 4];
        int most = 0;
        for (int k = 0; k < 4; ++k) most = std::max(most, std::abs(pa[k] - pb[k]));
        std::uint8_t* out = &d.picture.rgba[i * 4];
        // Red is 129 for a difference of 1 and reaches 255 at 64; larger ones are clamped there.
        if (most > 0) {
            ++d.differingPixels;
            d.largestChannelDifference = std::max(d.largestChannelDifference, most);
            // Even the smallest difference stands out against the grey.
            out[0] = static_cast<std::uint8_t>(std::min(255, 128 + most * 127 / 64));
            out[1] = out[2] = 0;
        } else {
            // The weights sum to 10 and the 4 dims, so white gives 2550 / 10 / 4 = 63, well below
            // the faintest red.
            const auto grey = static_cast<std::uint8_t>((pa[0] * 3 + pa[1] * 6 + pa[2]) / 10 / 4);
            out[0] = out[1] = out[2] = grey;
        }
        // Opaque, so a difference in alpha alone still shows.
        out[3] = 255;
    }
    return d;
}

std::optional<engine::Image> ReadImage(const std::filesystem::path& path) {
    int w = 0, h = 0, channels = 0;
    // The 4 makes stb_image expand any file to RGBA, the layout the copy below relies on.
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    engine::Image image(w, h);
    std::memcpy(image.rgba.data(), pixels, image.rgba.size());
    stbi_image_free(pixels);
    return image;
}

}  // namespace flonkit::tools
