#include "game/screens/IconDecode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <stb_image.h>

namespace flonkit {
namespace {

bool IsPng(std::string_view b) { return b.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)); }
bool IsJpeg(std::string_view b) { return b.starts_with("\xFF\xD8\xFF"); }

// No chunk claims more bytes than follow it, and no data chunk is empty. The decoder grows its buffer to what a chunk claims
// before it reads the chunk, so a few bytes claiming a chunk of gigabytes would cost that much
// memory before they are found short. (A file cut inside a chunk's header is left to it.)
// The Huffman tables are sound before the system's decoder builds them: none holds more than
// 256 codes (it builds a table from the counts before checking their sum, writing past the
// table), and every scan uses tables defined before it (it would decode with tables it never
// filled). Every "FF C4" (tables) and "FF DA" (a scan) in the bytes is looked at, in order (the
// decoder may read one anywhere a marker can be), with zeros past the end as the decoder reads.
bool JpegTablesFit(std::string_view b) {
    auto byte = [&](std::size_t i) { return i < b.size() ? static_cast<int>(static_cast<unsigned char>(b[i])) : 0; };
    bool defined[2][4] = {};  // [DC, AC][table number]
    for (std::size_t marker = b.find('\xFF'); marker != std::string_view::npos; marker = b.find('\xFF', marker + 1)) {
        int kind = byte(marker + 1);
        std::size_t at = marker + 4;  // after the segment's length
        if (kind == 0xC4) {
            long left = static_cast<long>(byte(marker + 2) << 8 | byte(marker + 3)) - 2;
            while (left > 0 && at < b.size()) {
                int codes = 0;
                for (int i = 1; i <= 16; ++i) codes += byte(at + i);
                if (codes > 256) return false;
                int tableClass = byte(at) >> 4, number = byte(at) & 15;
                if (tableClass <= 1 && number <= 3) defined[tableClass][number] = true;
                at += 17 + codes;
                left -= 17 + codes;
            }
        } else if (kind == 0xDA) {
            int components = byte(at);
            for (int i = 0; i < components; ++i) {
                int tables = byte(at + 2 + 2 * i);
                if ((tables >> 4) > 3 || (tables & 15) > 3) return false;
                if (!defined[0][tables >> 4] || !defined[1][tables & 15]) return false;
            }
        }
    }
    return true;
}

bool PngChunksFit(std::string_view b) {
    std::size_t at = 8;  // after the signature
    while (b.size() - at >= 8) {  // length and type; the crc follows the data
        auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
        std::uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        if (length > b.size() - at - 8) return false;
        if (b.substr(at + 4, 4) == "IEND") return true;
        // An empty data chunk before any data has the decoder copy nothing into no buffer.
        if (length == 0 && b.substr(at + 4, 4) == "IDAT") return false;
        at += 8 + length;
        at += std::min<std::size_t>(4, b.size() - at);
    }
    return true;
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
    DecodedIcon out;
    if (bytes.size() > kMostIconBytes) {
        out.error = IconError::TooManyBytes;
        return out;
    }
    if ((!IsPng(bytes) || !PngChunksFit(bytes)) && (!IsJpeg(bytes) || !JpegTablesFit(bytes))) {
        out.error = IconError::NotAnImage;
        return out;
    }
    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
        out.error = IconError::NotAnImage;
        return out;
    }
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
    out.image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return out;
}

}  // namespace flonkit
