// Comparing two pictures of the game pixel for pixel: screenshots of one screen from two builds,
// to show that a change left the picture as it was, or where it did not.
#pragma once

#include <filesystem>
#include <optional>

#include "engine/render/Image.h"

namespace flonkit::tools {

struct ImageDifference {
    long long differingPixels = 0;  // pixels with any channel different
    int largestChannelDifference = 0;  // 0..255, over red, green, blue and alpha
    // The first picture dimmed to grey, each differing pixel in red, brighter the larger its difference.
    engine::Image picture;
};

// Nothing when the pictures are not of one size.
std::optional<ImageDifference> CompareImages(const engine::Image& a, const engine::Image& b);

// A PNG (or any picture stb_image reads) as RGBA; nothing when it cannot be read.
std::optional<engine::Image> ReadImage(const std::filesystem::path& path);

}  // namespace flonkit::tools
