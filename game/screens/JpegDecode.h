// The JPEG decoder behind the icons, and the only place that includes the system's JPEG library:
// a build for another platform brings that library (or another decoder) in behind this one call.
// Grey, RGB and YCbCr pictures come out as RGBA; CMYK ones are refused.
#pragma once

#include <cstddef>

namespace flonkit {

enum class JpegResult {
    Decoded,
    Damaged,  // not a JPEG, cut short, or anything the decoder warns of
    TooBig,   // wider or higher than the limit given, found from the header before decoding
};

struct JpegLimits {
    int largestSide = 0;  // in pixels
    int mostScans = 0;    // a progressive picture of more scans is refused (each scan costs a pass over it)
};

// Where the pixels go: called once the header has passed the limits, with the picture's size;
// returns room for width * height * 4 bytes, or null to give up. Must not throw.
using ReserveRgba = unsigned char* (*)(void* context, int width, int height);

// Decodes `size` bytes into the room `reserve` gives, top row first. On failure the room may
// hold part of the picture.
JpegResult DecodeJpegRgba(const unsigned char* bytes, std::size_t size, JpegLimits limits, ReserveRgba reserve,
                          void* context);

}  // namespace flonkit
