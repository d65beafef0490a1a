// The catalogue's icons: downloaded bytes turned into a picture, PNG or JPEG only, within
// limits on the bytes and on the picture's size, checked before anything is decoded (a small
// file may claim a huge picture, or inflate to one). Pure, for any bytes at all. PNG goes to
// stb_image, JPEG to the system's JPEG library (JpegDecode.h).
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/render/Image.h"

namespace flonkit {

enum class IconError {
    None,
    TooManyBytes,  // over kMostIconBytes
    NotAnImage,    // neither PNG nor JPEG, or damaged
    TooBig,        // wider or higher than kLargestIconSide
};
const char* FailureName(IconError error);

inline constexpr std::size_t kMostIconBytes = 256u << 10;
inline constexpr int kLargestIconSide = 512;
// A progressive JPEG may hold thousands of tiny scans in 256 KiB, each one a pass over the whole
// picture; a real one holds about ten.
inline constexpr int kMostJpegScans = 100;

struct DecodedIcon {
    engine::Image image;  // RGBA, top row first; empty on failure
    IconError error = IconError::None;
};

DecodedIcon DecodeIcon(std::string_view bytes);

}  // namespace flonkit
