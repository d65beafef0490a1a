#include "engine/render/PackedImage.h"

#include <zlib.h>

namespace engine {

PackedImage Pack(const Image& image) {
    PackedImage packed;
    const auto size = static_cast<uLong>(image.rgba.size());
    if (image.Empty() || size == 0) return packed;
    packed.bytes.resize(compressBound(size));
    auto written = static_cast<uLongf>(packed.bytes.size());
    // zlib's default level: the packs of the game's pictures come to 0.9 MiB against 1.2 at the
    // fastest level, for 2 ms a portrait more on a painter; unpacking is as fast either way.
    if (compress2(packed.bytes.data(), &written, image.rgba.data(), size, Z_DEFAULT_COMPRESSION) != Z_OK) return {};
    packed.bytes.resize(written);
    packed.bytes.shrink_to_fit();
    packed.width = image.width;
    packed.height = image.height;
    return packed;
}

Image Unpack(const PackedImage& packed) {
    if (packed.Empty() || packed.width <= 0 || packed.height <= 0) return {};
    Image image;
    image.rgba.resize(static_cast<std::size_t>(packed.width) * packed.height * 4);
    auto size = static_cast<uLongf>(image.rgba.size());
    if (uncompress(image.rgba.data(), &size, packed.bytes.data(), static_cast<uLong>(packed.bytes.size())) != Z_OK ||
        size != image.rgba.size())
        return {};
    image.width = packed.width;
    image.height = packed.height;
    return image;
}

}  // namespace engine
