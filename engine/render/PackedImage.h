// A picture kept deflated (zlib) while nothing needs its pixels: the pictures painted ahead are
// mostly flat colours and soft edges, a tenth or less of their size packed. Unpacking a
// 192 x 192 picture takes about as long as copying it into the overlay atlas.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

struct PackedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;  // the deflated rgba; empty when nothing is packed

    bool Empty() const { return bytes.empty(); }
};

// Deflates the pixels; an empty image packs to an empty PackedImage.
PackedImage Pack(const Image& image);
// The pixels again, exactly as packed; an empty image for an empty or damaged pack.
Image Unpack(const PackedImage& packed);

}  // namespace engine
