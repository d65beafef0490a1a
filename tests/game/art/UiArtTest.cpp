#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "game/art/Art.h"

namespace {
using engine::Color;
using engine::Image;
namespace art = flonkit::art;

constexpr int kIconPixels = 48;  // small pictures keep the suite quick; the painting is size-independent

std::vector<art::Icon> AllIcons() {
    std::vector<art::Icon> icons;
    for (int i = 0; i < art::kIconCount; ++i) icons.push_back(static_cast<art::Icon>(i));
    return icons;
}

float Alpha(const Image& img, int x, int y) { return img.At(x, y).a; }
bool CornersClear(const Image& img) {
    const int r = img.width - 1, b = img.height - 1;
    return Alpha(img, 0, 0) == 0 && Alpha(img, r, 0) == 0 && Alpha(img, 0, b) == 0 && Alpha(img, r, b) == 0;
}
float OpaqueShare(const Image& img) {
    int n = 0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] > 128;
    return static_cast<float>(n) / static_cast<float>(img.rgba.size() / 4);
}
float AlphaDifference(const Image& a, const Image& b) {
    double sum = 0;
    for (std::size_t i = 3; i < a.rgba.size(); i += 4) sum += std::abs(a.rgba[i] - b.rgba[i]);
    return static_cast<float>(sum / static_cast<double>(a.rgba.size() / 4) / 255.0);
}
// The mean colour of the pixels that `take` accepts.
Color Mean(const Image& img, const std::function<bool(Color)>& take) {
    double r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Color c = img.At(x, y);
            if (!take(c)) continue;
            r += c.r, g += c.g, b += c.b, n += 1;
        }
    if (n == 0) return Color::Clear();
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n), 1};
}
float Distance(Color a, Color b) { return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}); }

TEST(UiIcons, EachIsAWhiteGlyphOnClearWithItsOwnShapeAndName) {
    std::vector<Image> images;
    std::set<std::string> names;
    for (art::Icon icon : AllIcons()) {
        std::string name = art::IconName(icon);
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << "two icons share a texture name";
        Image img = art::IconImage(icon, kIconPixels);
        ASSERT_EQ(img.width, kIconPixels);
        ASSERT_EQ(img.height, kIconPixels);
        EXPECT_TRUE(CornersClear(img));
        // Big enough to read on a button, small enough to leave the button's colour round it.
        EXPECT_GT(OpaqueShare(img), 0.08f);
        EXPECT_LT(OpaqueShare(img), 0.6f);
        // Only the faint shadow may be dark: what a tint colours is white.
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                Color c = img.At(x, y);
                if (c.a > 0.95f) {
                    ASSERT_GT(std::min({c.r, c.g, c.b}), 0.9f) << x << "," << y;
                }
            }
        images.push_back(std::move(img));
    }
    // Look-alikes such as ok and check, or play and resume, still differ by a visible shape.
    for (std::size_t i = 0; i < images.size(); ++i)
        for (std::size_t j = i + 1; j < images.size(); ++j)
            EXPECT_GT(AlphaDifference(images[i], images[j]), 0.05f)
                << art::IconName(static_cast<art::Icon>(i)) << " and " << art::IconName(static_cast<art::Icon>(j));
}

struct Picture {
    const char* name;
    std::function<Image()> paint;
    int width, height;
};
std::vector<Picture> Pictures() {
    return {
        {"bronze medal", [] { return art::MedalImage(art::Medal::Bronze, 64); }, 64, 64},
        {"silver medal", [] { return art::MedalImage(art::Medal::Silver, 64); }, 64, 64},
        {"gold medal", [] { return art::MedalImage(art::Medal::Gold, 64); }, 64, 64},
        {"badge", [] { return art::NewRecordBadgeImage(160, 48); }, 160, 48},
        {"hand up", [] { return art::HandImage(0, 64); }, 64, 64},
        {"hand pressing", [] { return art::HandImage(1, 64); }, 64, 64},
        {"portrait", [] { return art::CostumePortrait(16, 64); }, 64, 64},
        {"title", [] { return art::TitleImage(240, 100); }, 240, 100},
        {"confetti", [] { return art::ConfettiImage(16); }, 16, 16},
        {"rounded panel", [] { return art::RoundedPanelImage(90, 60, 12, Color::White(), Color::Black()); }, 90, 60},
        {"stage light", [] { return art::StageLightImage(64); }, 64, 64},
    };
}

TEST(UiPictures, EachHasItsSizeClearCornersAndTheSameBytesEveryTime) {
    for (const Picture& picture : Pictures()) {
        SCOPED_TRACE(picture.name);
        Image img = picture.paint();
        ASSERT_EQ(img.width, picture.width);
        ASSERT_EQ(img.height, picture.height);
        EXPECT_TRUE(CornersClear(img));
        float strongest = 0;
        for (std::size_t i = 3; i < img.rgba.size(); i += 4) strongest = std::max<float>(strongest, img.rgba[i]);
        EXPECT_GT(strongest, 160) << "nothing to see";
        EXPECT_EQ(picture.paint().rgba, img.rgba);
    }
}

TEST(UiPictures, ClearPixelsBesideAnEdgeCarryItsColourSoSmallerMipmapsKeepTheirEdges) {
    // Filtering mixes a clear pixel's colour into its neighbour's: it has to be the edge's own.
    for (const Image& img : {art::IconImage(art::Icon::Close, kIconPixels), art::MedalImage(art::Medal::Gold, 64),
                             art::CostumePortrait(6, 48)}) {
        int checked = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x + 2 < img.width; ++x) {
                if (img.At(x, y).a != 0 || img.At(x + 2, y).a < 0.9f) continue;  // clear, left of an opaque pixel
                EXPECT_LT(Distance(img.At(x, y), img.At(x + 2, y)), 0.25f) << x << "," << y;
                ++checked;
            }
        EXPECT_GT(checked, 0);
    }
}

TEST(UiPictures, MedalsShowTheirMetal) {
    // The medal's face, left of its star: gold is yellow, silver grey, bronze a browner orange.
    auto face = [](art::Medal m) {
        Image img = art::MedalImage(m, 96);
        return engine::ToHSV(img.At(img.width * 30 / 100, img.height * 65 / 100));
    };
    engine::HSV gold = face(art::Medal::Gold), silver = face(art::Medal::Silver), bronze = face(art::Medal::Bronze);
    EXPECT_LT(silver.s, 0.2f);
    EXPECT_GT(gold.s, 0.4f);
    EXPECT_GT(bronze.s, 0.3f);
    EXPECT_GT(gold.h, bronze.h) << "gold is nearer yellow than bronze";
    EXPECT_GT(gold.h * 360, 35.0f);
    EXPECT_LT(bronze.h * 360, 35.0f);
}

TEST(UiPictures, ThePressingHandTouchesItsTipPointAndTheRaisedOneIsAbove) {
    const int n = 96;
    Image up = art::HandImage(0, n), down = art::HandImage(1, n);
    const int x = static_cast<int>(art::kHandTip.x * n), y = static_cast<int>(art::kHandTip.y * n);
    EXPECT_GT(down.At(x, y + 3).a, 0.9f) << "the finger reaches the tip point";
    EXPECT_LT(down.At(x, y - 5).a, 0.95f) << "and stops there, under the tap ring";
    EXPECT_LT(up.At(x, y + 3).a, down.At(x, y + 3).a + 0.01f);
    EXPECT_GT(AlphaDifference(up, down), 0.02f);
}

TEST(UiPictures, APanelShadesFromTopToBottomAndRoundsOnlyWhenAsked) {
    const Color top{0.9f, 0.2f, 0.2f, 1}, bottom{0.2f, 0.2f, 0.9f, 1};
    Image card = art::RoundedPanelImage(80, 100, 16, top, bottom);
    EXPECT_LT(Distance(card.At(40, 30), top), Distance(card.At(40, 30), bottom));
    EXPECT_LT(Distance(card.At(40, 70), bottom), Distance(card.At(40, 70), top));
    EXPECT_EQ(card.At(40, 50).a, 1);
    Image square = art::RoundedPanelImage(80, 100, 0, top, bottom);
    EXPECT_EQ(square.At(0, 0).a, 1);
}

// The skin's mean colour over the half of the ball that faces `towards`, each texel weighted
// by the area it shows on a picture taken from there.
Color FacingMean(const Image& skin, engine::Vector3 towards) {
    double r = 0, g = 0, b = 0, w = 0;
    for (int y = 0; y < skin.height; ++y) {
        double rowArea = std::sin((y + 0.5) / skin.height * 3.14159265358979);
        for (int x = 0; x < skin.width; ++x) {
            double facing = art::BallDirectionAtPixel(x, y, skin.width, skin.height).Dot(towards);
            if (facing <= 0) continue;
            Color c = skin.At(x, y);
            double k = rowArea * facing;
            r += c.r * k, g += c.g * k, b += c.b * k, w += k;
        }
    }
    return {static_cast<float>(r / w), static_cast<float>(g / w), static_cast<float>(b / w), 1};
}

TEST(CostumePortraits, EachShowsItsOwnSkinsColours) {
    // The ball's opaque pixels average near the mean of its skin's front: eyes, shading and
    // the face parts move it a little, the skin of a differently coloured costume a lot.
    const int n = 40;
    const engine::Vector3 front = engine::Vector3{-0.3f, 0.16f, 0.94f}.Normalized();
    for (int id = art::kFirstCostume; id <= art::kLastCostume; ++id) {
        SCOPED_TRACE(id);
        Image portrait = art::CostumePortrait(id, n);
        ASSERT_EQ(portrait.width, n);
        ASSERT_EQ(portrait.height, n);
        EXPECT_TRUE(CornersClear(portrait));
        Color seen = Mean(portrait, [](Color c) { return c.a == 1; });
        Color skin = FacingMean(art::MakeCostumeTexture(id), front);
        // Shading darkens the ball a little as a whole.
        constexpr float kShading = 0.82f;
        EXPECT_LT(Distance(seen, Color{skin.r * kShading, skin.g * kShading, skin.b * kShading, 1}), 0.1f);
    }
    EXPECT_TRUE(art::CostumePortrait(0, n).Empty());
    EXPECT_TRUE(art::CostumePortrait(art::kLastCostume + 1, n).Empty());
}

TEST(CostumePortraits, AnimalsWearTheirEarsAndHornsBeyondTheRoundBall) {
    // Opaque pixels above the ball's middle and outside its disc are ears, horns, feelers or a
    // crest; a plain ball has none.
    const int n = 64;
    auto beyond = [&](int id) {
        Image img = art::CostumePortrait(id, n);
        const float cx = 0.5f * n, cy = 0.47f * n, r = 0.31f * n + 1.5f;
        int count = 0;
        for (int y = 0; y < static_cast<int>(cy); ++y)
            for (int x = 0; x < n; ++x)
                if (img.At(x, y).a > 0.5f && std::hypot(x + 0.5f - cx, y + 0.5f - cy) > r) ++count;
        return count;
    };
    EXPECT_EQ(beyond(1), 0) << "basketball";
    for (int id : {13, 14, 15, 16, 17, 18}) EXPECT_GT(beyond(id), 4) << id;
}

}  // namespace
