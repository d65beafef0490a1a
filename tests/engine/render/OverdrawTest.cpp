// How many times each pixel is shaded: the figures made of a frame's counts, and the GL
// backend's count in a real window, where what lies hidden is not shaded at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/backends/gl/GlBackend.h"
#include "engine/backends/sdl/Window.h"
#include "engine/core/Simulation.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageIO.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overdraw.h"
#include "engine/render/Renderer.h"
#include "support/WindowTest.h"

namespace {
using namespace engine;

TEST(OverdrawFigures, AddUpTheShadingsOfEachPixel) {
    const std::uint8_t counts[] = {0, 1, 1, 2, 3, 7, 255};  // bottom row first, as GL reads them
    const OverdrawCount c = CountOverdraw(counts);
    EXPECT_EQ(c.pixels, 7);
    EXPECT_EQ(c.shadings, 1 + 1 + 2 + 3 + 7 + 255);
    EXPECT_EQ(c.Covered(), 6);
    EXPECT_DOUBLE_EQ(c.PerCoveredPixel(), 269.0 / 6);
    struct Case {
        int times;
        double share;
    };
    for (auto [times, share] : {Case{0, 1.0 / 7}, {1, 2.0 / 7}, {2, 1.0 / 7}, {3, 3.0 / 7}, {8, 3.0 / 7}}) {
        SCOPED_TRACE(times);
        EXPECT_DOUBLE_EQ(c.Share(times), share);
    }

    OverdrawCount two = c;
    two.Add(c);  // two frames of it
    EXPECT_EQ(two.pixels, 14);
    EXPECT_DOUBLE_EQ(two.PerCoveredPixel(), c.PerCoveredPixel());
    EXPECT_DOUBLE_EQ(two.Share(3), c.Share(3));

    const OverdrawCount none = CountOverdraw({});
    EXPECT_EQ(none.PerCoveredPixel(), 0) << "nothing shaded: no division by nought";
    EXPECT_EQ(none.Share(1), 0);
}

TEST(OverdrawFigures, TheHeatPictureStandsUprightAndTellsEachCountApart) {
    const std::uint8_t counts[] = {0, 1, 2, 9};  // bottom row: 0, 1; top row: 2, 9
    const Image picture = OverdrawPicture(counts, 2, 2);
    auto same = [](Color a, Color b) {
        return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f;
    };
    EXPECT_TRUE(same(picture.At(0, 1), OverdrawHeat(0)));
    EXPECT_TRUE(same(picture.At(1, 1), OverdrawHeat(1)));
    EXPECT_TRUE(same(picture.At(0, 0), OverdrawHeat(2)));
    EXPECT_TRUE(same(picture.At(1, 0), OverdrawHeat(6))) << "six and more look alike";
    std::set<std::tuple<float, float, float>> colours;
    for (int times = 0; times <= 6; ++times) colours.insert({OverdrawHeat(times).r, OverdrawHeat(times).g, OverdrawHeat(times).b});
    EXPECT_EQ(colours.size(), 7u);
}

TEST(OverdrawFigures, AHeadlessRendererCannotCount) {
    HeadlessBackend headless;
    EXPECT_FALSE(headless.SetCountOverdraw(true));
    EXPECT_EQ(headless.LastOverdraw(), nullptr);
}

class Panels final : public OverlayProvider {
public:
    std::vector<Quad2D> quads;
    void DrawOverlay(Overlay2D& overlay) override {
        for (const Quad2D& q : quads) overlay.DrawQuad(q);
    }
};

Quad2D Panel(float x, float y, float size, float alpha, float radius = 0) {
    Quad2D q;
    q.min = {x, y};
    q.max = {x + size, y + size};
    q.color = {0.9f, 0.5f, 0.2f, alpha};
    q.cornerRadius = radius;
    return q;
}

// A window with a stencil buffer to count in; a camera at the origin looking along +z, over a
// black background.
class OverdrawWindow : public testing_support::WindowTest {
protected:
    OverdrawWindow() : WindowTest(WindowConfig{.stencilBits = 8}) {}
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        renderer = &engine().AddSystem<Renderer>(engine(), std::make_unique<GlBackend>());
        renderer->AddOverlayProvider(&panels);
        sim.GetScene().CreateObject("Camera").AddComponent<Camera>().backgroundColor = Color::Black();
    }
    void TearDown() override {
        if (renderer) renderer->RemoveOverlayProvider(&panels);
    }

    Engine& engine() { return sim.GetEngine(); }
    // A square of `size` facing the camera at distance `z`.
    GameObject& AddSquare(float size, float z, ShaderKind kind = ShaderKind::Unlit) {
        auto& o = sim.GetScene().CreateObject("Square");
        o.GetTransform().SetPosition({0, 0, z});
        o.AddComponent<MeshRenderer>(meshes::Quad(size, size), MakeMaterial(kind, Color{0.2f, 0.6f, 0.3f, 1}));
        return o;
    }
    // One frame drawn, read back and presented.
    Image DrawFrame() {
        window->PollEvents(engine());
        engine().Frame(1.0f / 120.0f);
        Image shot = renderer->CaptureScreen();
        window->Present();
        return shot;
    }

    Simulation sim;
    Renderer* renderer = nullptr;
    Panels panels;
};

TEST_F(OverdrawWindow, CountsWhatIsShadedAndNotWhatLiesHidden) {
    ASSERT_TRUE(renderer->Backend().SetCountOverdraw(true));
    // Each quad drawn as it comes: with the atlas, plain layers lying over each other would be
    // laid as one, and this counts what the stencil sees of layers drawn one on another.
    renderer->SetOverlayAtlas(false);
    const Vector2 size = window->DrawableSize();
    const long long all = static_cast<long long>(size.x * size.y);
    // Panels of 400 x 400 pixels (big enough for hiding under them to be worth its draw call),
    // overlapping on 340 x 200; the world, when there is one, fills the window behind them.
    const long long side = 400 * 400, overlap = 340 * 200, both = 2 * side - overlap;
    struct Case {
        const char* what;
        float lowerAlpha, upperAlpha;
        bool world;
        long long once, twice, more;
    };
    const Case cases[] = {
        {"two see-through panels", 0.5f, 0.5f, false, both - overlap, overlap, 0},
        {"an opaque panel over a see-through one", 0.5f, 1, false, both, 0, 0},
        {"a see-through panel over an opaque one", 1, 0.5f, false, both - overlap, overlap, 0},
        {"see-through panels over the world", 0.5f, 0.5f, true, all - both, both - overlap, overlap},
        {"an opaque panel over the world", 0.5f, 1, true, all - both + side, side - overlap, 0},
    };
    GameObject& world = AddSquare(1000, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panels.quads = {Panel(40, 100, 400, c.lowerAlpha), Panel(100, 300, 400, c.upperAlpha)};
        world.SetActive(c.world);
        const Image heat = DrawFrame();
        const OverdrawCount* count = renderer->Backend().LastOverdraw();
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->pixels, all);
        EXPECT_EQ(count->once, c.once);
        EXPECT_EQ(count->twice, c.twice);
        EXPECT_EQ(count->more, c.more);
        // The window shows the count: where the panels overlap, that of its pixels.
        const int overlapTimes = (c.upperAlpha < 1 ? 2 : 1) + (c.world && c.upperAlpha < 1 ? 1 : 0);
        const Color shown = heat.At(250, heat.height - 1 - 400), expected = OverdrawHeat(overlapTimes);
        EXPECT_NEAR(shown.r, expected.r, 0.01f);
        EXPECT_NEAR(shown.g, expected.g, 0.01f);
        EXPECT_NEAR(shown.b, expected.b, 0.01f);
    }
}

// The far square goes to the renderer first, and is lit where the near one is not; drawn nearest
// first whatever their looks, the near one hides it from being shaded where they overlap.
TEST_F(OverdrawWindow, OpaqueThingsAreShadedNearestFirst) {
    ASSERT_TRUE(renderer->Backend().SetCountOverdraw(true));
    AddSquare(1000, 50, ShaderKind::Lit);
    AddSquare(4, 20, ShaderKind::Unlit);
    DrawFrame();
    const OverdrawCount* count = renderer->Backend().LastOverdraw();
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->once, count->pixels) << "the window shaded once all over";
}

// Opaque panels, round buttons, a clipped list and see-through quads above and below them over
// a lit world: the same picture whether the panels' insides hide what is under them or not,
// and fewer pixels shaded when they do.
TEST_F(OverdrawWindow, HidingUnderOpaquePanelsLeavesThePictureAsItWas) {
    auto& ball = sim.GetScene().CreateObject("Ball");
    ball.GetTransform().SetPosition({0, 0, 12});
    ball.AddComponent<MeshRenderer>(meshes::Sphere(4), MakeMaterial(ShaderKind::Lit, Color{0.9f, 0.4f, 0.1f, 1}));
    AddSquare(1000, 50);
    Image label(90, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 90; ++x) label.Set(x, y, Color{x % 3 / 2.0f, 1, y % 2 * 1.0f, (x + y) % 5 / 4.0f});
    Texture text(std::move(label));
    text.repeat = false;
    Quad2D shadow = Panel(44, 94, 420, 0.3f, 24);
    shadow.color = {0, 0, 0, 0.3f};
    Quad2D words = Panel(120, 300, 90, 1);
    words.max.y = words.min.y + 30;
    words.texture = &text;
    words.color = Color::White();
    Quad2D listed = Panel(80, 560, 300, 1, 16);
    listed.clipMin = {60.5f, 600.25f};
    listed.clipMax = {420.75f, 700.5f};
    panels.quads = {
        Panel(0, 0, 540, 0.42f),           // the dimming panel over the whole window
        shadow,                            // a card's drop shadow
        Panel(40, 100, 420, 1, 24),        // the card
        words,                             // a label on it
        Panel(60.5f, 420.25f, 123.5f, 1, 61.75f),  // a round button, off the pixel grid
        Panel(150, 450, 100, 0.6f, 10),    // a see-through badge over the button
        listed,                            // a card in a scrolled list, clipped
    };
    struct Drawn {
        Image picture;
        int drawCalls;
        long long shadings;
    };
    auto draw = [&](bool hide) {
        renderer->SetOverlayOccluders(hide);
        renderer->Backend().SetCountOverdraw(true);
        DrawFrame();
        const long long shadings = renderer->Backend().LastOverdraw()->shadings;
        renderer->Backend().SetCountOverdraw(false);
        Image picture = DrawFrame();
        return Drawn{std::move(picture), renderer->DrawCallCount(), shadings};
    };
    const Drawn hidden = draw(true), plain = draw(false);
    EXPECT_EQ(hidden.drawCalls, plain.drawCalls + 1) << "the insides drawn before the world";
    EXPECT_LT(hidden.shadings, plain.shadings - 150000) << "the card alone hides more than that twice over";
    ASSERT_EQ(hidden.picture.rgba.size(), plain.picture.rgba.size());
    std::size_t changed = 0, first = 0;
    for (std::size_t i = 0; i < plain.picture.rgba.size(); ++i)
        if (plain.picture.rgba[i] != hidden.picture.rgba[i] && changed++ == 0) first = i / 4;
    EXPECT_EQ(changed, 0u) << "first at pixel " << first % plain.picture.width << ", " << first / plain.picture.width;
    if (const char* out = std::getenv("FLONKIT_RENDER_CHECK")) {
        WritePng(hidden.picture, std::string(out) + ".hidden.png");
        WritePng(plain.picture, std::string(out) + ".plain.png");
    }
}

}  // namespace
