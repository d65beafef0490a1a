#include "game/screens/IconDecode.h"

#include <gtest/gtest.h>

#include "support/WebBuild.h"

#ifdef __EMSCRIPTEN__
// The fixtures are written with libpng and zlib, which the web build's libraries leave out; the
// decoder itself is the same code as natively, where these run.
TEST(IconDecode, Fixtures) { SKIP_WITHOUT(testing_support::kNoPngWriter); }
#else

#include <algorithm>
#include <array>
#include <cstdio>  // before the JPEG library's header, which uses FILE
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "support/IconBytes.h"

namespace flonkit {
namespace {

using testing_support::JpegBytes;
using testing_support::PngBytes;

std::string SourceFile(const std::string& path) {
    std::ifstream in(std::string(FLONKIT_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Chunk(const std::string& type, const std::string& body) {
    std::string out;
    auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
    };
    put32(static_cast<std::uint32_t>(body.size()));
    out += type + body;
    std::string typed = type + body;
    put32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    return out;
}

// An 8-bit grey PNG of `w` x `h` whose picture data is `stream` compressed: the stream the
// picture needs is h rows of a filter byte and w samples.
std::string GreyPng(std::uint32_t w, std::uint32_t h, const std::string& stream) {
    std::string header;
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((v >> shift) & 0xFF);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(stream.size())));
    uLongf size = packed.size();
    compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()), 9);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) +
           Chunk("IDAT", std::string(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size))) + Chunk("IEND", "");
}

// A 16 x 16 JPEG of one value (120) in each of its 1 (grey), 3 (RGB) or 4 (CMYK) channels,
// written by the system's library. A grey one is progressive when `scans` is given, in that
// many scans: the DC coefficients in two, then each AC coefficient in two (its high bits, then
// its last).
std::string LibjpegBytes(int components, int scans = 0) {
    constexpr int kSide = 16;
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&encoder, &out, &size);
    encoder.image_width = encoder.image_height = kSide;
    encoder.input_components = components;
    encoder.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&encoder);
    std::vector<jpeg_scan_info> script;  // grey only: an AC scan holds one channel
    for (int k = 0; k < 64 && scans > 0; ++k) {
        script.push_back({1, {0}, k, k, 0, 1});
        script.push_back({1, {0}, k, k, 1, 0});
    }
    if (scans > 0) {
        script.resize(static_cast<std::size_t>(scans));
        encoder.scan_info = script.data();
        encoder.num_scans = scans;
    }
    jpeg_start_compress(&encoder, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(kSide) * components, 120);
    for (int y = 0; y < kSide; ++y) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

// What every test PNG shows, as RGBA: odd columns lit; in colour, odd rows green and even
// columns blue; where there is alpha, every third pixel clear; in a palette, two colours.
constexpr int kPngWidth = 13, kPngHeight = 7;  // odd, so the interlaced passes end part-way
constexpr std::uint8_t kPalette[2][3] = {{10, 20, 30}, {200, 100, 50}};

std::array<std::uint8_t, 4> Expected(int colour, int x, int y) {
    std::uint8_t on = x % 2 ? 255 : 0, alpha = (colour & 4) && (x + y) % 3 == 0 ? 0 : 255;
    if (colour == 3) return {kPalette[x % 2][0], kPalette[x % 2][1], kPalette[x % 2][2], 255};
    if (colour & 2) return {on, static_cast<std::uint8_t>(y % 2 ? 255 : 0), static_cast<std::uint8_t>(255 - on), alpha};
    return {on, on, on, alpha};
}

// The picture above written by libpng, an encoder the game does not use, in PNG colour type
// `colour` at `depth` bits a sample.
std::string LibpngBytes(int colour, int depth, bool interlaced) {
    const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    const int sampleBytes = depth == 16 ? 2 : 1;  // below 8 bits, one sample a byte, packed by libpng
    const unsigned top = (1u << depth) - 1;
    const std::size_t rowBytes = static_cast<std::size_t>(kPngWidth) * channels * sampleBytes;
    std::vector<std::vector<png_byte>> rows(kPngHeight, std::vector<png_byte>(rowBytes));
    for (int y = 0; y < kPngHeight; ++y)
        for (int x = 0; x < kPngWidth; ++x) {
            std::array<std::uint8_t, 4> rgba = Expected(colour, x, y);
            // Grey takes red's value; grey and alpha take red's and alpha's.
            const int from[4] = {0, channels == 2 ? 3 : 1, 2, 3};
            for (int c = 0; c < channels; ++c) {
                unsigned sample = colour == 3 ? static_cast<unsigned>(x % 2) : rgba[from[c]] ? top : 0;
                png_byte* at = &rows[y][(static_cast<std::size_t>(x) * channels + c) * sampleBytes];
                if (sampleBytes == 2) *at++ = static_cast<png_byte>(sample >> 8);
                *at = static_cast<png_byte>(sample & 0xFF);
            }
        }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    auto append = [](png_structp p, png_bytep data, png_size_t size) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), size);
    };
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, kPngWidth, kPngHeight, depth, colour, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colour == 3) {
        png_color palette[2];
        for (int i = 0; i < 2; ++i) palette[i] = {kPalette[i][0], kPalette[i][1], kPalette[i][2]};
        png_set_PLTE(png, info, palette, 2);
    }
    png_write_info(png, info);
    if (depth < 8) png_set_packing(png);
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// `png` with a chunk after its header that claims 2 GiB: the PNG decoder would reserve that much
// before finding the bytes missing.
std::string ChunkBeyondTheFile(const std::string& png) {
    constexpr std::size_t kAfterHeader = 8 + 25;  // the signature, then the header chunk
    return png.substr(0, kAfterHeader) + std::string("\x7f\xff\xff\xf0IDAT", 8) + png.substr(kAfterHeader);
}

// `png` with an empty data chunk before its data.
std::string EmptyDataChunk(const std::string& png) {
    constexpr std::size_t kAfterHeader = 8 + 25;
    return png.substr(0, kAfterHeader) + Chunk("IDAT", "") + png.substr(kAfterHeader);
}

// A PNG whose header claims `w` x `h` pixels and holds nothing more.
std::string ClaimedPng(std::uint32_t w, std::uint32_t h) { return GreyPng(w, h, "").substr(0, 8 + 25); }

// `jpeg` with its first Huffman table counting 16 x 255 codes where 256 is the most.
std::string OverfullHuffmanTable(std::string jpeg) {
    std::size_t table = jpeg.find("\xFF\xC4") + 4;  // the class and number, then 16 counts
    for (int i = 1; i <= 16; ++i) jpeg[table + i] = '\xFF';
    return jpeg;
}

// `jpeg` whose scan decodes with tables 3, which it never defines.
std::string ScanWithUndefinedTables(std::string jpeg) {
    std::size_t scan = jpeg.find("\xFF\xDA") + 4;  // the count of components, then id and tables each
    jpeg[scan + 2] = '\x33';
    return jpeg;
}

std::string Rows(int w, int h, int extra = 0) {
    std::string stream;
    for (int y = 0; y < h; ++y) stream += '\0' + std::string(static_cast<std::size_t>(w), '\x80');
    return extra >= 0 ? stream + std::string(static_cast<std::size_t>(extra), '\0') : stream.substr(0, stream.size() + extra);
}

TEST(IconDecode, IconsDecodeWithinTheirLimits) {
    struct Case {
        const char* what;
        std::string bytes;
        IconError error;
        int width;
    };
    std::string png = PngBytes(48, 40), jpeg = JpegBytes(64, 32);
    const Case cases[] = {
        {"a PNG", png, IconError::None, 48},
        {"a JPEG", jpeg, IconError::None, 64},
        {"the largest side", PngBytes(kLargestIconSide, 8), IconError::None, kLargestIconSide},
        {"the largest JPEG side", JpegBytes(8, kLargestIconSide), IconError::None, 8},
        {"truncated", png.substr(0, png.size() / 2), IconError::NotAnImage, 0},
        {"a JPEG cut inside its scan", jpeg.substr(0, jpeg.size() - 8), IconError::NotAnImage, 0},
        {"only a signature", png.substr(0, 8), IconError::NotAnImage, 0},
        {"only a JPEG's first marker", "\xFF\xD8\xFF", IconError::NotAnImage, 0},
        {"a small file claiming a huge picture", ClaimedPng(4000, 4000), IconError::TooBig, 0},
        {"a claim beyond what the decoder takes", ClaimedPng(100000, 100000), IconError::TooBig, 0},
        {"a header claiming no pixels", ClaimedPng(0, 16), IconError::NotAnImage, 0},
        {"one pixel too wide", PngBytes(kLargestIconSide + 1, 8), IconError::TooBig, 0},
        {"a JPEG one pixel too high", JpegBytes(8, kLargestIconSide + 1), IconError::TooBig, 0},
        {"a chunk claiming more bytes than the file holds", ChunkBeyondTheFile(png), IconError::NotAnImage, 0},
        {"an empty data chunk", EmptyDataChunk(png), IconError::NotAnImage, 0},
        // The PNG decoder grows its buffer to whatever the stream inflates to.
        {"the stream the picture needs", GreyPng(5, 3, Rows(5, 3)), IconError::None, 5},
        {"a stream one byte short", GreyPng(5, 3, Rows(5, 3, -1)), IconError::NotAnImage, 0},
        {"a stream one byte past the picture", GreyPng(5, 3, Rows(5, 3, 1)), IconError::NotAnImage, 0},
        {"249 KiB inflating to 250 MiB", SourceFile("tests/game/screens/icons/inflates-to-250mib.png"), IconError::NotAnImage, 0},
        {"a Huffman table of more codes than there can be", OverfullHuffmanTable(JpegBytes(16, 16)), IconError::NotAnImage, 0},
        {"a scan using tables never defined", ScanWithUndefinedTables(JpegBytes(16, 16)), IconError::NotAnImage, 0},
        {"a scan that runs out of bits", SourceFile("fuzz/corpus/icon/jpeg-bits-run-out.jpg"), IconError::NotAnImage, 0},
        {"a progressive JPEG of the most scans", LibjpegBytes(1, kMostJpegScans), IconError::None, 16},
        {"a progressive JPEG of one scan more", LibjpegBytes(1, kMostJpegScans + 1), IconError::NotAnImage, 0},
        {"a CMYK JPEG", LibjpegBytes(4), IconError::NotAnImage, 0},
        {"a GIF", "GIF89a\x01\x00\x01\x00", IconError::NotAnImage, 0},
        {"nothing", "", IconError::NotAnImage, 0},
        {"too many bytes", std::string(kMostIconBytes + 1, '\xFF'), IconError::TooManyBytes, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedIcon icon = DecodeIcon(c.bytes);
        EXPECT_EQ(icon.error, c.error);
        EXPECT_EQ(icon.image.width, c.width);
        EXPECT_EQ(icon.image.rgba.size(), static_cast<std::size_t>(icon.image.width) * icon.image.height * 4);
    }
}

// Every colour type and depth a PNG may have, plain and interlaced, from an encoder the game
// does not use, comes out as the same RGBA picture.
TEST(IconDecode, EveryKindOfPngComesOutAsRgba) {
    struct Kind {
        int colour, depth;
    };
    const Kind kinds[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                          {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    for (const Kind& kind : kinds)
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << "colour type " << kind.colour << ", " << kind.depth << " bits"
                                            << (interlaced ? ", interlaced" : ""));
            DecodedIcon icon = DecodeIcon(LibpngBytes(kind.colour, kind.depth, interlaced));
            ASSERT_EQ(icon.error, IconError::None);
            ASSERT_EQ(icon.image.width, kPngWidth);
            ASSERT_EQ(icon.image.height, kPngHeight);
            int wrong = 0;
            for (int y = 0; y < kPngHeight; ++y)
                for (int x = 0; x < kPngWidth; ++x) {
                    std::array<std::uint8_t, 4> want = Expected(kind.colour, x, y);
                    wrong += !std::equal(want.begin(), want.end(), icon.image.rgba.begin() + (y * kPngWidth + x) * 4);
                }
            EXPECT_EQ(wrong, 0) << "pixels unlike the picture written";
        }
}

// Grey, RGB (stored as YCbCr) and progressive JPEGs come out as RGBA: the grey in every channel,
// opaque.
TEST(IconDecode, JpegsComeOutAsOpaqueRgba) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {{"grey", LibjpegBytes(1)}, {"RGB", LibjpegBytes(3)}, {"progressive", LibjpegBytes(1, 10)},
                          {"another encoder's", JpegBytes(16, 16)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedIcon icon = DecodeIcon(c.bytes);
        ASSERT_EQ(icon.error, IconError::None);
        ASSERT_EQ(icon.image.width, 16);
        ASSERT_EQ(icon.image.height, 16);
        for (std::size_t i = 0; i < icon.image.rgba.size(); ++i)
            ASSERT_NEAR(icon.image.rgba[i], i % 4 == 3 ? 255 : 120, 2) << "byte " << i;
    }
}

}  // namespace
}  // namespace flonkit
#endif
