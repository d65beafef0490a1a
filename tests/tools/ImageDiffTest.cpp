#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/render/ImageIO.h"
#include "tools/imagediff/ImageDiff.h"

namespace {
using flonkit::tools::CompareImages;

// A small picture with a different colour in each pixel, so a shifted or swapped pixel shows.
engine::Image Picture() {
    engine::Image image(4, 3);
    for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<std::uint8_t>(20 + i * 3);
    return image;
}
}  // namespace

// Two screenshots differ by the pixels where any channel differs, however little, and by
// the largest difference of one channel.
TEST(ImageDiff, CountsPixelsWithAnyChannelDifferentAndTheLargestDifference) {
    struct Change {
        int pixel, channel, by;
    };
    struct Case {
        const char* what;
        std::vector<Change> changes;
        long long pixels;
        int largest;
    };
    const Case cases[] = {
        {"the same picture", {}, 0, 0},
        {"alpha one step lower", {{5, 3, -1}}, 1, 1},
        {"two channels of one pixel", {{2, 0, 40}, {2, 2, -30}}, 1, 40},
        {"three pixels", {{0, 1, 7}, {6, 0, 100}, {11, 2, -3}}, 3, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Image a = Picture(), b = Picture();
        for (const Change& ch : c.changes) b.rgba[ch.pixel * 4 + ch.channel] += ch.by;
        auto d = CompareImages(a, b);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->differingPixels, c.pixels);
        EXPECT_EQ(d->largestChannelDifference, c.largest);

        // The difference picture: red exactly where they differ, grey elsewhere.
        ASSERT_EQ(d->picture.width, a.width);
        ASSERT_EQ(d->picture.height, a.height);
        for (int i = 0; i < a.width * a.height; ++i) {
            bool changed = false;
            for (const Change& ch : c.changes) changed = changed || ch.pixel == i;
            const std::uint8_t* p = &d->picture.rgba[i * 4];
            if (changed) EXPECT_TRUE(p[0] >= 128 && p[1] == 0 && p[2] == 0) << "pixel " << i;
            else EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "pixel " << i;
        }
    }
}

TEST(ImageDiff, RefusesPicturesOfDifferentSizes) {
    EXPECT_FALSE(CompareImages(engine::Image(4, 3), engine::Image(3, 4)).has_value());
    EXPECT_FALSE(CompareImages(engine::Image(4, 3), engine::Image(4, 4)).has_value());
}

// What the game writes as a screenshot reads back pixel for pixel, alpha included.
TEST(ImageDiff, ReadsBackTheGamesPng) {
    const auto path = std::filesystem::path(testing::TempDir()) / "image_diff_read.png";
    engine::Image written = Picture();
    ASSERT_TRUE(engine::WritePng(written, path, true));
    auto read = flonkit::tools::ReadImage(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->width, written.width);
    EXPECT_EQ(read->height, written.height);
    EXPECT_EQ(read->rgba, written.rgba);
    EXPECT_FALSE(flonkit::tools::ReadImage(path.string() + ".missing").has_value());
    std::filesystem::remove(path);
}
