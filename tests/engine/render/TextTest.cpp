#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/text/Text.h"

namespace {
using namespace engine;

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

// How much ink a picture holds, in alpha summed over its pixels.
long Ink(const Image& img) {
    long sum = 0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) sum += img.rgba[i];
    return sum;
}

// The leftmost column holding any ink, or -1 for none.
int FirstInkColumn(const Image& img) {
    for (int x = 0; x < img.width; ++x)
        for (int y = 0; y < img.height; ++y)
            if (img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4 + 3] > 0) return x;
    return -1;
}

// Each glyph of a line is rendered on its own and placed at its pen. One alone at the start of
// a line comes out as it does after a space, only further left, with all of its ink; the j's
// hook reaches left of its pen, so the line makes room for it and the picture starts with it.
TEST(Text, AGlyphStartingALineIsPlacedAsAfterASpace) {
    const std::vector<TextStyle> styles = {
        {.sizePixels = 64},
        {.sizePixels = 64, .bold = true},
        {.sizePixels = 40, .bold = true, .outlinePixels = 2, .outlineColor = Color::Black()},
    };
    for (const char* glyph : {"j", "\u00c5", "\u01fa", "W", "f"}) {
        for (std::size_t i = 0; i < styles.size(); ++i) {
            SCOPED_TRACE(testing::Message() << glyph << ", style " << i);
            Image alone = RasterizeText(glyph, styles[i]);
            Image afterSpace = RasterizeText(std::string(" ") + glyph, styles[i]);
            ASSERT_GT(Ink(alone), 0);
            EXPECT_EQ(Ink(alone), Ink(afterSpace));
            ASSERT_EQ(alone.height, afterSpace.height);
            const int shift = FirstInkColumn(afterSpace) - FirstInkColumn(alone);
            ASSERT_GT(shift, 0);
            int differing = 0;
            for (int y = 0; y < alone.height; ++y)
                for (int x = 0; x < alone.width && x + shift < afterSpace.width; ++x)
                    differing += alone.At(x, y).a != afterSpace.At(x + shift, y).a;
            EXPECT_EQ(differing, 0);
            if (glyph[0] == 'j') {
                EXPECT_EQ(FirstInkColumn(alone), 0);
            }
        }
    }
}

// What a layout reads of a text (the game-over screen sets the gem's picture beside its balance)
// is the same to the pixel in the native build and in the web build, whose SDL_ttf shapes text
// without HarfBuzz: widths follow the glyphs' own metrics and the font's kerning pairs. These
// are DejaVu 2.37's under FreeType 2.12 with light hinting, and change only with those.
TEST(Text, WidthsAreTheSameInEveryBuild) {
    struct Case {
        const char* text;
        float size;
        bool bold;
        float width;
    };
    for (auto [text, size, bold, width] : {
             Case{"Gems: 0", 40, true, 184}, {"Gems: 3", 40, true, 184}, {"Gems: 17", 40, true, 212},
             {"Gems: 1250", 40, true, 268}, {"AVATAR To", 64, false, 328}, {"Best: 128", 42, true, 224},
             {"Extra life", 36, true, 184}, {"jolly W\u00c5LTZ", 31, false, 180},
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MeasureText(text, {.sizePixels = size, .bold = bold}).x, width);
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
    EXPECT_NEAR(large.width, one.width * 2, one.width * 0.2);
}

TEST(Text, GlyphsTakeTheColourAndTheOutlineSurroundsThem) {
    TextStyle style;
    style.color = Color{1, 0, 0, 1};
    style.outlinePixels = 3;
    style.outlineColor = Color{0, 0, 1, 1};
    Image plain = RasterizeText("O", TextStyle{});
    Image img = RasterizeText("O", style);
    EXPECT_EQ(img.width, plain.width + 6);
    EXPECT_EQ(img.height, plain.height + 6);
    int red = 0, blue = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Color c = img.At(x, y);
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
