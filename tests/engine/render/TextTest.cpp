#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/text/Text.h"

namespace {
using namespace engine;

// Starts at byte 3 and goes on by 4, so it reads just the alpha of each RGBA pixel; faint edges of
// 128 or less do not count.
int OpaquePixels(const Image& img) {
    int n = 0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] > 128;
    return n;
}

TEST(Text, LongerTextRastersWiderNonEmptyPictures) {
    TextStyle style;
    int lastWidth = 0;
    for (const char* text : {"1", "12", "1234", "12345678", "Game over!"}) {
        SCOPED_TRACE(text);
        Image img = RasterizeText(text, style);
        ASSERT_FALSE(img.Empty());
        EXPECT_GT(OpaquePixels(img), 10);
        EXPECT_GT(img.width, lastWidth);
        lastWidth = img.width;
        Vector2 measured = MeasureText(text, style);
        EXPECT_EQ(measured.x, img.width);
        EXPECT_EQ(measured.y, img.height);
    }
}

TEST(Text, EmptyTextIsAnEmptyPicture) {
    EXPECT_TRUE(RasterizeText("", TextStyle{}).Empty());
    EXPECT_EQ(MeasureText("", TextStyle{}).x, 0);
}

TEST(Text, LinesStackAndSizeScales) {
    TextStyle small;
    small.sizePixels = 20;
    TextStyle big = small;
    big.sizePixels = 40;
    Image one = RasterizeText("Best", small);
    Image two = RasterizeText("Best\nScore", small);
    EXPECT_GT(two.height, one.height * 3 / 2);
    Image large = RasterizeText("Best", big);
    // The tolerance is a fifth of the small width: 50 pixels must become 100, give or take 10.
    EXPECT_NEAR(large.width, one.width * 2, one.width * 0.2);
}

TEST(Text, GlyphsTakeTheColourAndTheOutlineSurroundsThem) {
    TextStyle style;
    style.color = Color{1, 0, 0, 1};
    style.outlinePixels = 3;
    style.outlineColor = Color{0, 0, 1, 1};
    Image plain = RasterizeText("O", TextStyle{});
    Image img = RasterizeText("O", style);
    // The outline adds its 3 pixels on both sides, so 6 in each direction.
    EXPECT_EQ(img.width, plain.width + 6);
    EXPECT_EQ(img.height, plain.height + 6);
    int red = 0, blue = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Color c = img.At(x, y);
            // Skips soft edges, where colours are blended with transparency.
            if (c.a < 0.9f) continue;
            red += c.r > 0.9f && c.b < 0.1f;
            blue += c.b > 0.9f && c.r < 0.1f;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
}

TEST(Text, ShadowWidensByItsOffset) {
    TextStyle style;
    Image plain = RasterizeText("Hi", style);
    style.shadowOffset = {4, 2};
    Image shadowed = RasterizeText("Hi", style);
    // Unlike an outline, a shadow reaches out on one side, so its offset is added once.
    EXPECT_EQ(shadowed.width, plain.width + 4);
    EXPECT_EQ(shadowed.height, plain.height + 2);
    EXPECT_GT(OpaquePixels(shadowed), 0);
}

}  // namespace

// The fonts change size and outline from one label to the next (and between a label's glyphs
// and its outline): a picture must not depend on what was rasterised before it, nor on a
// painter thread rasterising at the same time.
TEST(Text, APictureDependsOnItsStyleAloneWhateverCameBeforeOrAlongside) {
    const std::vector<TextStyle> styles = {
        {.sizePixels = 20},
        {.sizePixels = 46, .bold = true},
        {.sizePixels = 46, .bold = true, .outlinePixels = 3, .outlineColor = Color::Black()},
        {.sizePixels = 72, .outlinePixels = 2, .outlineColor = Color::Black()},
        {.sizePixels = 20, .bold = true},
    };
    const std::string text = "Best: 128\nTap to open!";
    std::vector<Image> alone;
    for (const TextStyle& s : styles) alone.push_back(RasterizeText(text, s));
    // The same styles in the other order, while another thread rasterises them too. The other
    // thread does a fixed amount of work rather than looping until told to stop: the font's lock
    // is not fair, and on a busy machine with few cores (or in the web build, whose main thread
    // spins for a lock) a thread that takes it back at once can keep this one out for minutes.
    std::atomic<bool> started{false};
    std::thread other([&] {
        started = true;
        for (int pass = 0; pass < 4; ++pass)
            for (const TextStyle& s : styles) RasterizeText("other text 77", s);
    });
    while (!started) std::this_thread::yield();
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = styles.size(); i-- > 0;) {
            SCOPED_TRACE(testing::Message() << "style " << i << ", round " << round);
            Image again = RasterizeText(text, styles[i]);
            EXPECT_EQ(again.width, alone[i].width);
            EXPECT_EQ(again.height, alone[i].height);
            EXPECT_TRUE(again.rgba == alone[i].rgba);
            EXPECT_EQ(MeasureText(text, styles[i]).x, static_cast<float>(alone[i].width));
        }
    other.join();
}
