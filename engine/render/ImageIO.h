// Writing Images to files (screenshots for sharing, test output).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

// The image as the bytes of a PNG file: 24-bit RGB (alpha dropped) when `withAlpha` is false,
// else RGBA. Empty when the image is empty or its pixels do not match its size.
std::vector<std::uint8_t> EncodePng(const Image& image, bool withAlpha = false);

// Writes EncodePng's bytes to `path`, replacing what is there. False when the image is empty
// or the file cannot be written.
bool WritePng(const Image& image, const std::filesystem::path& path, bool withAlpha = false);

}  // namespace engine
