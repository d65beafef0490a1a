/*
 * Paints the gift pictures at a small size and checks them by their pixels. The gifts are compared
 * as whole pictures, while the lid, base and closed box are compared by the rows they cover.
 */
#include "game/art/GiftArt.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace art = flonkit::art;

constexpr int kPixels = 48;  // small pictures keep the suite quick; the painting is size-independent

// Rows of the picture (top first) that hold anything opaque.
std::pair<int, int> OpaqueRows(const engine::Image& img) {
    // These starting values survive only in an empty picture, which returns {height, -1}, a top
    // below its bottom.
    int top = img.height, bottom = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.At(x, y).a > 0.5f) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {top, bottom};
}

TEST(GiftArt, ElevenDifferentGiftsAndTheIndexOutsideClampsToTheNearest) {
    std::set<std::string> seen;
    for (int i = 0; i < art::kGiftCount; ++i) {
        engine::Image gift = art::GiftImage(i, kPixels);
        EXPECT_EQ(gift.At(0, 0).a, 0) << "gift " << i << " has a clear corner";
        // The set keeps one copy of equal pixel data, so it reaches kGiftCount entries only if no
        // two gifts look the same.
        seen.emplace(gift.rgba.begin(), gift.rgba.end());
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(art::kGiftCount));
    EXPECT_EQ(art::GiftImage(-3, kPixels).rgba, art::GiftImage(0, kPixels).rgba);
    EXPECT_EQ(art::GiftImage(40, kPixels).rgba, art::GiftImage(10, kPixels).rgba);
}

TEST(GiftArt, TheLidSitsOnTheBaseAndTogetherTheyMakeTheClosedBox) {
    engine::Image lid = art::GiftLidImage(kPixels), base = art::GiftBaseImage(kPixels), box = art::GiftBoxImage(kPixels);
    auto [lidTop, lidBottom] = OpaqueRows(lid);
    auto [baseTop, baseBottom] = OpaqueRows(base);
    auto [boxTop, boxBottom] = OpaqueRows(box);
    // Rows count downwards, so a smaller row is higher up.
    EXPECT_LT(lidBottom, baseBottom) << "the lid is above the base";
    // Two rows of slack allow the lid to overlap the base slightly or to stop just short of it.
    EXPECT_LE(std::abs(lidBottom - baseTop), 2) << "and meets it";
    EXPECT_EQ(boxTop, lidTop);
    EXPECT_EQ(boxBottom, baseBottom);
}

}  // namespace
