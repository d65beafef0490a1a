#include "engine/render/PackedImage.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Every byte value in every channel, flat runs and noise: what deflate sees in painted art.
Image Mixed(int w, int h) {
    Image img(w, h);
    std::uint32_t s = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            const bool flat = y < h / 2;
            p[0] = flat ? 200 : static_cast<std::uint8_t>(s >> 24);
            p[1] = static_cast<std::uint8_t>(x);
            p[2] = static_cast<std::uint8_t>(y * 7);
            p[3] = flat ? 0 : static_cast<std::uint8_t>(s >> 16);
        }
    return img;
}

TEST(PackedImages, UnpackGivesBackExactlyWhatWasPacked) {
    for (auto [w, h] : {std::pair{1, 1}, {256, 3}, {3, 256}, {192, 192}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const Image img = Mixed(w, h);
        const PackedImage packed = Pack(img);
        EXPECT_EQ(packed.width, w);
        EXPECT_EQ(packed.height, h);
        const Image back = Unpack(packed);
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_EQ(back.rgba, img.rgba);
    }
#if !defined(__EMSCRIPTEN__)  // (the web build keeps pictures unpacked)
    Image flat(192, 192, Color{0.2f, 0.4f, 0.6f, 1});
    EXPECT_LT(Pack(flat).bytes.size(), flat.rgba.size() / 20) << "a flat picture packs small";
#endif
}

TEST(PackedImages, NothingOrADamagedPackUnpacksToAnEmptyImage) {
    EXPECT_TRUE(Pack(Image()).Empty());
    EXPECT_TRUE(Unpack(PackedImage()).Empty());
    PackedImage cut = Pack(Mixed(64, 64));
    cut.bytes.resize(cut.bytes.size() / 2);
    EXPECT_TRUE(Unpack(cut).Empty());
    PackedImage wrongSize = Pack(Mixed(64, 64));
    wrongSize.height = 65;  // more pixels than were packed
    EXPECT_TRUE(Unpack(wrongSize).Empty());
}

}  // namespace
}  // namespace engine
