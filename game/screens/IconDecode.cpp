/*
 * Turns raw PNG or JPEG bytes into four-channel pixels and reports the first check that failed in
 * the result's error. DecodeIcon goes from cheap tests to costly ones: byte count, leading
 * signature, dimensions from the image header, and only then the full decode, whose buffer it
 * copies and frees.
 */
#include "game/screens/IconDecode.h"

#include <cstring>

#include <stb_image.h>

namespace flonkit {
namespace {

bool IsPng(std::string_view b) { return b.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)); }
bool IsJpeg(std::string_view b) { return b.starts_with("\xFF\xD8\xFF"); }

}  // namespace

const char* FailureName(IconError error) {
    switch (error) {
        case IconError::None: return "none";
        case IconError::TooManyBytes: return "the icon file is too large";
        case IconError::NotAnImage: return "not a PNG or JPEG picture";
        case IconError::TooBig: return "the picture is too large";
    }
    return "unknown";
}

DecodedIcon DecodeIcon(std::string_view bytes) {
    DecodedIcon out;
    if (bytes.size() > kMostIconBytes) {
        out.error = IconError::TooManyBytes;
        return out;
    }
    if (!IsPng(bytes) && !IsJpeg(bytes)) {
        out.error = IconError::NotAnImage;
        return out;
    }
    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // The byte limit above keeps the length at 262144 or less, so narrowing it to int loses
    // nothing.
    int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
        out.error = IconError::NotAnImage;
        return out;
    }
    // Passing this bounds the decoded buffer: 512 by 512 at four bytes a pixel is 1048576 bytes.
    if (w <= 0 || h <= 0 || w > kLargestIconSide || h > kLargestIconSide) {
        out.error = IconError::TooBig;
        return out;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (pixels == nullptr || w > kLargestIconSide || h > kLargestIconSide) {
        stbi_image_free(pixels);
        out.error = pixels ? IconError::TooBig : IconError::NotAnImage;
        return out;
    }
    out.image.width = w;
    out.image.height = h;
    // Four channels were requested, so a pixel takes four bytes here whatever `channels` says of
    // the source.
    out.image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return out;
}

}  // namespace flonkit
