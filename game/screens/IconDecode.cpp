#include "game/screens/IconDecode.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <stb_image.h>

#include "game/screens/JpegDecode.h"

namespace flonkit {
namespace {

bool IsPng(std::string_view b) { return b.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)); }
bool IsJpeg(std::string_view b) { return b.starts_with("\xFF\xD8\xFF"); }

std::uint32_t Big32(std::string_view b, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// What a PNG's chunks say before anything is decoded: its header, and its picture data joined
// into the one compressed stream they carry.
struct PngLayout {
    std::uint32_t width = 0, height = 0;
    int depth = 0, colour = 0;
    bool interlaced = false;
    std::string data;
};

// The chunks, each within the file, the header first. Refused as well, for what the decoder does
// with them: an empty data chunk (it copies nothing into no buffer), and Apple's variant (its
// stream would have no zlib header for the check below). A file cut inside a chunk's header
// ends the walk there and is left to the decoder.
std::optional<PngLayout> ReadPngLayout(std::string_view b) {
    PngLayout png;
    bool header = false;
    std::size_t at = 8;  // after the signature
    while (b.size() - at >= 8) {  // length and type; the crc follows the data
        std::uint32_t length = Big32(b, at);
        std::string_view type = b.substr(at + 4, 4), body = b.substr(at + 8);
        if (length > body.size()) return std::nullopt;
        body = body.substr(0, length);
        if (!header) {
            if (type != "IHDR" || length != 13) return std::nullopt;
            png.width = Big32(body, 0);
            png.height = Big32(body, 4);
            png.depth = static_cast<unsigned char>(body[8]);
            png.colour = static_cast<unsigned char>(body[9]);
            png.interlaced = body[12] != 0;
            header = true;
        } else if (type == "IDAT") {
            if (length == 0) return std::nullopt;
            png.data.append(body);
        } else if (type == "CgBI") {
            return std::nullopt;
        } else if (type == "IEND") {
            break;
        }
        at += 8 + length;
        at += std::min<std::size_t>(4, b.size() - at);
    }
    if (!header) return std::nullopt;
    return png;
}

// The bytes the picture's stream inflates to: each row of each pass (seven of them when
// interlaced) is a filter byte and its packed samples. Zero for a colour and depth PNG has not.
std::size_t InflatedSize(const PngLayout& png) {
    const bool packed = png.depth == 1 || png.depth == 2 || png.depth == 4 || png.depth == 8;
    const bool wide = png.depth == 8 || png.depth == 16;
    std::size_t samples = 0;  // per pixel
    switch (png.colour) {
        case 0: samples = packed || png.depth == 16 ? 1 : 0; break;  // grey
        case 2: samples = wide ? 3 : 0; break;                        // RGB
        case 3: samples = packed ? 1 : 0; break;                      // palette
        case 4: samples = wide ? 2 : 0; break;                        // grey and alpha
        case 6: samples = wide ? 4 : 0; break;                        // RGBA
    }
    if (samples == 0) return 0;
    auto pass = [&](std::size_t columns, std::size_t rows) {
        return columns == 0 ? 0 : ((columns * samples * png.depth + 7) / 8 + 1) * rows;
    };
    if (!png.interlaced) return pass(png.width, png.height);
    constexpr int kX[] = {0, 4, 0, 2, 0, 1, 0}, kY[] = {0, 0, 4, 0, 2, 0, 1};
    constexpr int kStepX[] = {8, 8, 4, 4, 2, 2, 1}, kStepY[] = {8, 8, 8, 4, 4, 2, 2};
    std::size_t size = 0;
    for (int p = 0; p < 7; ++p)
        if (png.width > static_cast<std::uint32_t>(kX[p]) && png.height > static_cast<std::uint32_t>(kY[p]))
            size += pass((png.width - kX[p] + kStepX[p] - 1) / kStepX[p], (png.height - kY[p] + kStepY[p] - 1) / kStepY[p]);
    return size;
}

// Whether the zlib `stream` inflates to exactly `size` bytes, finding out in that much room.
bool InflatesTo(const std::string& stream, std::size_t size) {
    std::vector<char> room(size);
    return stbi_zlib_decode_buffer(room.data(), static_cast<int>(size), stream.data(), static_cast<int>(stream.size())) ==
           static_cast<int>(size);
}

DecodedIcon Refused(IconError error) {
    DecodedIcon out;
    out.error = error;
    return out;
}

// The header's size is checked first; then the stream is inflated into room for exactly what
// the picture needs, so a few bytes that inflate to hundreds of megabytes stop there (the
// decoder itself would grow its buffer to whatever the stream holds). Only then does the
// decoder see the file, and it inflates the stream again, now known to fit.
DecodedIcon DecodePng(std::string_view bytes) {
    std::optional<PngLayout> png = ReadPngLayout(bytes);
    if (!png || png->width == 0 || png->height == 0) return Refused(IconError::NotAnImage);
    if (png->width > kLargestIconSide || png->height > kLargestIconSide) return Refused(IconError::TooBig);
    std::size_t inflated = InflatedSize(*png);
    if (inflated == 0 || png->data.empty()) return Refused(IconError::NotAnImage);
    if (!InflatesTo(png->data, inflated)) return Refused(IconError::NotAnImage);

    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                            &w, &h, &channels, 4);
    if (pixels == nullptr || w != static_cast<int>(png->width) || h != static_cast<int>(png->height)) {
        stbi_image_free(pixels);
        return Refused(IconError::NotAnImage);
    }
    DecodedIcon out;
    out.image.width = w;
    out.image.height = h;
    out.image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return out;
}

unsigned char* ReserveIn(void* context, int width, int height) {
    auto& image = *static_cast<engine::Image*>(context);
    try {
        image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    image.width = width;
    image.height = height;
    return image.rgba.data();
}

DecodedIcon DecodeJpeg(std::string_view bytes) {
    DecodedIcon out;
    JpegResult result = DecodeJpegRgba(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                       {.largestSide = kLargestIconSide, .mostScans = kMostJpegScans}, ReserveIn, &out.image);
    if (result == JpegResult::Decoded) return out;
    return Refused(result == JpegResult::TooBig ? IconError::TooBig : IconError::NotAnImage);
}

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
    if (bytes.size() > kMostIconBytes) return Refused(IconError::TooManyBytes);
    if (IsPng(bytes)) return DecodePng(bytes);
    if (IsJpeg(bytes)) return DecodeJpeg(bytes);
    return Refused(IconError::NotAnImage);
}

}  // namespace flonkit
