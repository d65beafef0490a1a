// Writing Images to files (screenshots for sharing, test output).
#pragma once

#include <filesystem>

#include "engine/render/Image.h"

namespace engine {

// Writes a PNG with 24-bit RGB (alpha dropped) when `withAlpha` is false, else RGBA.
// False when the image is empty or the file cannot be written.
bool WritePng(const Image& image, const std::filesystem::path& path, bool withAlpha = false);

}  // namespace engine
