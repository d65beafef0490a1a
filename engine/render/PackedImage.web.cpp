#include "engine/render/PackedImage.h"

// The web build has no zlib of its own: a picture is kept as it is, its bytes the rgba itself.
namespace engine {

PackedImage Pack(const Image& image) {
    if (image.Empty() || image.rgba.empty()) return {};
    return {image.width, image.height, image.rgba};
}

Image Unpack(const PackedImage& packed) {
    if (packed.Empty() || packed.width <= 0 || packed.height <= 0 ||
        packed.bytes.size() != static_cast<std::size_t>(packed.width) * packed.height * 4)
        return {};
    Image image;
    image.width = packed.width;
    image.height = packed.height;
    image.rgba = packed.bytes;
    return image;
}

}  // namespace engine
