#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "game/art/Art.h"

namespace {
using engine::Color;
using engine::Image;
using engine::Vector3;
namespace art = flonkit::art;

constexpr int kWidth = 96;  // small skins keep the suite quick; the painting is size-independent

Color PixelAt(const Image& img, Vector3 direction) {
    engine::Vector2 uv = art::BallUvOf(direction.Normalized());
    int x = std::min(img.width - 1, static_cast<int>(uv.x * static_cast<float>(img.width)));
    int y = std::min(img.height - 1, static_cast<int>((1 - uv.y) * static_cast<float>(img.height)));
    return img.At(x, y);
}

// The share of the ball's surface (not of the pixels: rows near the poles cover less) whose
// colour passes `test`.
float SurfaceShare(const Image& img, const std::function<bool(Color)>& test) {
    double hit = 0, total = 0;
    for (int y = 0; y < img.height; ++y) {
        double weight = std::sin((y + 0.5) / img.height * 3.14159265358979);
        for (int x = 0; x < img.width; ++x) {
            total += weight;
            if (test(img.At(x, y))) hit += weight;
        }
    }
    return static_cast<float>(hit / total);
}

float MeanDifference(const Image& a, const Image& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) sum += std::abs(a.rgba[i + c] - b.rgba[i + c]);
    return static_cast<float>(sum / (a.rgba.size() / 4 * 3) / 255.0);
}

bool White(Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }
bool Black(Color c) { return c.r < 0.2f && c.g < 0.2f && c.b < 0.2f; }

struct Skins : ::testing::Test {
    static void SetUpTestSuite() {
        for (int id = art::kFirstCostume; id <= art::kLastCostume; ++id) skins.push_back(art::MakeCostumeTexture(id, kWidth));
    }
    static const Image& Skin(int id) { return skins[static_cast<std::size_t>(id - 1)]; }
    static inline std::vector<Image> skins;
};

TEST_F(Skins, EverySkinIsAnOpaqueHalfWideImageWithItsOwnName) {
    std::set<std::string> names;
    for (int id = art::kFirstCostume; id <= art::kLastCostume; ++id) {
        SCOPED_TRACE(id);
        const Image& img = Skin(id);
        EXPECT_EQ(img.width, kWidth);
        EXPECT_EQ(img.height, kWidth / 2);
        ASSERT_EQ(img.rgba.size(), static_cast<std::size_t>(kWidth * kWidth / 2 * 4));
        for (std::size_t i = 3; i < img.rgba.size(); i += 4) ASSERT_EQ(img.rgba[i], 255);
        names.emplace(art::CostumeTextureName(id));
    }
    EXPECT_EQ(names.size(), 21u);
    EXPECT_EQ(art::CostumeTextureName(1), "basketballTex");
    EXPECT_EQ(art::CostumeTextureName(21), "electroshockTex");
    for (int id : {0, 22, -1}) {
        EXPECT_TRUE(art::MakeCostumeTexture(id, kWidth).Empty());
        EXPECT_TRUE(art::CostumeTextureName(id).empty());
    }
}

TEST_F(Skins, PaintingTwiceGivesTheSameBytes) {
    for (int id = art::kFirstCostume; id <= art::kLastCostume; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(art::MakeCostumeTexture(id, kWidth).rgba, Skin(id).rgba);
    }
    EXPECT_EQ(art::EyesOpenTexture(kWidth).rgba, art::EyesOpenTexture(kWidth).rgba);
}

TEST_F(Skins, NoTwoSkinsLookAlike) {
    for (int a = art::kFirstCostume; a <= art::kLastCostume; ++a)
        for (int b = a + 1; b <= art::kLastCostume; ++b) {
            SCOPED_TRACE(std::string(art::CostumeTextureName(a)) + " vs " + std::string(art::CostumeTextureName(b)));
            EXPECT_GT(MeanDifference(Skin(a), Skin(b)), 0.05f);
        }
}

TEST_F(Skins, EachSkinShowsItsCharactersColours) {
    struct Case {
        int id;
        const char* what;
        std::function<bool(Color)> test;
        float atLeast;
    };
    const Case cases[] = {
        {1, "orange", [](Color c) { return c.r > 0.7f && c.g > 0.25f && c.g < 0.6f && c.b < 0.3f; }, 0.8f},
        {2, "white", White, 0.45f},
        {2, "black", Black, 0.15f},
        {6, "black", Black, 0.85f},
        {12, "blue", [](Color c) { return c.b > c.r + 0.2f && c.b > c.g; }, 0.4f},
        {12, "green", [](Color c) { return c.g > c.r + 0.1f && c.g > c.b; }, 0.1f},
        {13, "white", White, 0.5f},
        {13, "black", Black, 0.1f},
        {14, "red", [](Color c) { return c.r > 0.6f && c.g < 0.2f && c.b < 0.2f; }, 0.4f},
        {15, "white", White, 0.6f},
        {15, "black", Black, 0.05f},
        {18, "pink", [](Color c) { return c.r > 0.9f && c.g > 0.5f && c.g < 0.8f && c.b > c.g; }, 0.8f},
        {19, "yellow", [](Color c) { return c.r > 0.9f && c.g > 0.8f && c.b < 0.6f; }, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(art::CostumeTextureName(c.id)) + " " + c.what);
        EXPECT_GE(SurfaceShare(Skin(c.id), c.test), c.atLeast);
    }
}

TEST_F(Skins, FacesAreOnTheSideThatLooksAtTheCamera) {
    // The smile sits under the eyes at the front and nowhere at the back.
    const Image smiley = art::MakeCostumeTexture(3);
    EXPECT_LT(PixelAt(smiley, {0, -0.36f, 0.93f}).r, 0.5f);
    EXPECT_GT(PixelAt(smiley, {0, -0.36f, -0.93f}).r, 0.9f);
    // The eight ball's white circle is on its face, below the eyes.
    EXPECT_TRUE(White(PixelAt(Skin(6), {0.18f, -0.3f, 0.94f})));
    EXPECT_TRUE(Black(PixelAt(Skin(6), {0.18f, -0.3f, -0.94f})));
    // The ninja's eye slit is skin-coloured at eye height in front.
    Color slit = PixelAt(Skin(9), {0, art::EyeDirection(false).y, 0.97f});
    EXPECT_GT(slit.r, 0.8f);
    EXPECT_GT(slit.r, slit.b + 0.2f);
}

TEST(BallLayout, TextureCoordinatesAndDirectionsAgreeWithTheBallMesh) {
    auto ball = art::BallMesh();
    ASSERT_EQ(ball->uvs.size(), ball->positions.size());
    for (std::size_t i = 0; i < ball->positions.size(); ++i) {
        Vector3 expected = ball->positions[i].Normalized();
        Vector3 got = art::BallDirectionAt(ball->uvs[i]);
        ASSERT_NEAR((got - expected).Length(), 0, 1e-4f) << "vertex " << i;
    }
    for (engine::Vector2 uv : {engine::Vector2{0.1f, 0.3f}, {0.25f, 0.5f}, {0.8f, 0.9f}}) {
        engine::Vector2 back = art::BallUvOf(art::BallDirectionAt(uv));
        EXPECT_NEAR(back.x, uv.x, 1e-5f);
        EXPECT_NEAR(back.y, uv.y, 1e-5f);
    }
    // The top row of a skin is the top of the ball; the front is a quarter of the way across.
    EXPECT_GT(art::BallDirectionAtPixel(0, 0, 64, 32).y, 0.99f);
    EXPECT_GT(art::BallDirectionAtPixel(16, 16, 64, 32).z, 0.99f);
}

TEST(EyesTexture, PupilsSitWhereTheEyesMeshLooksAtIt) {
    Image eyes = art::EyesOpenTexture(512);
    for (bool right : {false, true}) {
        SCOPED_TRACE(right);
        Vector3 e = art::EyeDirection(right);
        // The pupil fills much of the middle of the eye (less its highlight).
        const float r = art::EyeAngularRadius();
        int black = 0;
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j)
                black += Black(PixelAt(eyes, Vector3{e.x + 0.2f * r * i, e.y + 0.2f * r * j, e.z}));
        EXPECT_GE(black, 10);
        // The eye's rim is white.
        EXPECT_TRUE(White(PixelAt(eyes, Vector3{e.x, e.y + art::EyeAngularRadius() * 0.75f, e.z})));
    }
    EXPECT_TRUE(White(PixelAt(eyes, {0, 0, -1})));
}

TEST(CourseTextures, BlendedOnesFadeToClearAtTheirEdges) {
    struct Case {
        const char* name;
        Image img;
    };
    Case cases[] = {{"laser", art::LaserTexture()}, {"sparkle", art::GemSparkleTexture()},
                    {"particle", art::SoftParticleTexture()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.img.Empty());
        EXPECT_GT(c.img.At(c.img.width / 2, c.img.height / 2).a, 0.9f);
        EXPECT_LT(c.img.At(c.img.width / 2, 0).a, 0.1f);
        EXPECT_LT(c.img.At(c.img.width / 2, c.img.height - 1).a, 0.1f);
    }
    Image leaf = art::LeafTexture();
    Color mid = leaf.At(leaf.width / 2 + 10, leaf.height / 2);
    EXPECT_GT(mid.g, mid.r + 0.2f);
}

TEST(Palette, ThirteenSoftSkyColoursStartingAtSkyBlue) {
    auto colors = art::BackgroundColors();
    Color first = colors[0];
    EXPECT_GT(first.b, first.r + 0.2f);
    EXPECT_GT(first.b, first.g);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        SCOPED_TRACE(i);
        const Color& c = colors[i];
        EXPECT_EQ(c.a, 1.0f);
        engine::HSV hsv = engine::ToHSV(c);
        EXPECT_GE(hsv.v, 0.7f);  // a sky, never dark
        EXPECT_LE(hsv.s, 0.55f);
        const Color& next = colors[(i + 1) % colors.size()];
        EXPECT_GT(std::abs(c.r - next.r) + std::abs(c.g - next.g) + std::abs(c.b - next.b), 0.05f);
    }
}

}  // namespace
