// The catalogue's icons: downloaded bytes turned into a picture, PNG or JPEG only, within
// limits on the bytes and on the picture's size, checked before anything is decoded (a small
// file may claim a huge picture). Pure, for any bytes at all.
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

struct DecodedIcon {
    engine::Image image;  // RGBA, top row first; empty on failure
    IconError error = IconError::None;
};

DecodedIcon DecodeIcon(std::string_view bytes);

}  // namespace flonkit
