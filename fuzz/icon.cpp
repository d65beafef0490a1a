// Decodes any bytes as a downloaded icon: what is not a PNG or JPEG within the limits is an error
// value, never a crash, a hang, a leak or a picture larger than the limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/screens/IconDecode.h"

// The PNG decoder's library is built without the fuzzer's coverage, which would leave the fuzzer
// blind inside it: this program carries its own instrumented copy, which the linker takes in
// place of the library's. The JPEG library is the system's as it is: inside it the fuzzer sees
// no coverage and the sanitizers check nothing, so what this target checks of JPEG is our side
// of it (the limits, the errors coming back, the picture handed over).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    flonkit::DecodedIcon icon = flonkit::DecodeIcon(bytes);
    const engine::Image& image = icon.image;
    bool fits = image.width >= 0 && image.height >= 0 && image.width <= flonkit::kLargestIconSide &&
                image.height <= flonkit::kLargestIconSide &&
                image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
    bool decoded = icon.error == flonkit::IconError::None;
    if (!fits || decoded == image.Empty()) __builtin_trap();
    return 0;
}
