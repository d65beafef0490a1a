// One real window under a virtual X server: the GL path end to end, captured and checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>
#include <string>

#include "engine/backends/gl/Gl.h"
#include "engine/backends/gl/GlBackend.h"
#include "engine/backends/sdl/Window.h"
#include "engine/core/Simulation.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageIO.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayCache.h"
#include "engine/render/Renderer.h"
#include "TestScene.h"
#include "support/WindowTest.h"

namespace {

// A screen of the quads a test lays out, drawn in their order.
struct QuadScreen final : engine::OverlayProvider {
    std::vector<engine::Quad2D> quads;
    void DrawOverlay(engine::Overlay2D& overlay) override {
        for (const auto& q : quads) overlay.DrawQuad(q);
    }
};

// How two captures of one size differ: the largest difference of a channel (of 255), at which
// pixel, and how many channels differ at all.
struct Difference {
    int worst = 0, channels = 0;
    std::size_t x = 0, y = 0;
};
Difference Compare(const engine::Image& a, const engine::Image& b) {
    Difference d;
    for (std::size_t i = 0; i < std::min(a.rgba.size(), b.rgba.size()); ++i) {
        const int by = std::abs(a.rgba[i] - b.rgba[i]);
        d.channels += by > 0;
        if (by <= d.worst) continue;
        d.worst = by;
        d.x = i / 4 % static_cast<std::size_t>(a.width);
        d.y = i / 4 / static_cast<std::size_t>(a.width);
    }
    return d;
}

// Each test gets its own window on the virtual display; the window outlives the engine a test
// makes, whose renderer uses its context.
class WindowSmoke : public testing_support::WindowTest {
protected:
    // One frame drawn, read back and presented.
    engine::Image DrawFrame(engine::Engine& engine, engine::Renderer& renderer) {
        window->PollEvents(engine);
        engine.Frame(1.0f / 120.0f);
        engine::Image shot = renderer.CaptureScreen();
        window->Present();
        return shot;
    }
    // A renderer over an empty scene with its first frame drawn and every way of drawing readied ahead.
    engine::Renderer& ReadiedRenderer(engine::Simulation& sim) {
        engine::Engine& engine = sim.GetEngine();
        auto backend = std::make_unique<engine::GlBackend>();
        engine::GlBackend& gl = *backend;
        auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::move(backend));
        sim.GetScene().CreateObject("Camera").AddComponent<engine::Camera>().backgroundColor = {0.2f, 0.5f, 0.7f, 1};
        DrawFrame(engine, renderer);
        for (int steps = 0; gl.PrepareAhead(); ++steps)
            if (steps == 200) {
                ADD_FAILURE() << "readying ahead never ends";
                break;
            }
        return renderer;
    }
};

TEST_F(WindowSmoke, DrawsALitSceneThatCaptureReadsBack) {
    engine::Simulation sim;
    engine::Engine& engine = sim.GetEngine();
    auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::make_unique<engine::GlBackend>());
    render_test::BuildTestScene(sim.GetScene());

    engine::Image shot = DrawFrame(engine, renderer);
    EXPECT_GT(window->FirstPresentMs(), 0);

    ASSERT_EQ(shot.width, static_cast<int>(window->DrawableSize().x));
    ASSERT_EQ(shot.height, static_cast<int>(window->DrawableSize().y));
    if (const char* out = std::getenv("FLONKIT_RENDER_CHECK")) engine::WritePng(shot, out);
    // The ball sits left of centre at the camera's height: its pixel is orange-ish, not the sky.
    engine::Color sky = shot.At(5, shot.height / 2);
    EXPECT_NEAR(sky.b, 220 / 255.0, 0.05);
    std::set<std::uint32_t> distinct;
    for (std::size_t i = 0; i < shot.rgba.size(); i += 4 * 37)
        distinct.insert(shot.rgba[i] << 16 | shot.rgba[i + 1] << 8 | shot.rgba[i + 2]);
    EXPECT_GT(distinct.size(), 50u) << "the picture is nearly uniform";
}

// A picture drawn much smaller than it is must show the average of its texels, not a few of
// them: a one-texel black and white checker a third of its size reads as mid grey.
TEST_F(WindowSmoke, SmoothTexturesAreMipmapped) {
    engine::Simulation sim;
    engine::Engine& engine = sim.GetEngine();
    auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::make_unique<engine::GlBackend>());
    engine::Scene& scene = sim.GetScene();
    auto& cam = scene.CreateObject("Camera");
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.backgroundColor = engine::Color{1, 0, 0, 1};
    engine::Image checker(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) checker.Set(x, y, (x + y) % 2 ? engine::Color::White() : engine::Color::Black());
    auto material = engine::MakeMaterial(engine::ShaderKind::Unlit);
    material->SetMainTexture(std::make_shared<engine::Texture>(std::move(checker)));
    auto& quad = scene.CreateObject("Quad");
    quad.GetTransform().SetPosition({0, 0, 40});  // about 21 pixels across: a third of the texels
    quad.AddComponent<engine::MeshRenderer>(engine::meshes::Quad(), material);

    engine::Image shot = DrawFrame(engine, renderer);
    ASSERT_FALSE(shot.Empty());
    // Every pixel of the quad's middle, not only where texels happen to blend evenly.
    for (int dy = -6; dy <= 6; dy += 3)
        for (int dx = -6; dx <= 6; dx += 3) {
            engine::Color c = shot.At(shot.width / 2 + dx, shot.height / 2 + dy);
            SCOPED_TRACE(testing::Message() << "pixel offset " << dx << ", " << dy);
            EXPECT_NEAR(c.r, 0.5f, 0.1f);
            EXPECT_NEAR(c.b, 0.5f, 0.1f);
        }
}

// A 9:16 window around the 2:3 picture: the bar above shows the background, the one below the
// "water" marked to go on into the bars, meeting the picture's edge on the same pixel row; a
// ball at the edge is cut there, not carried on.
TEST_F(WindowSmoke, TheBarsShowTheBackgroundAndWhatIsMarkedToGoOnIntoThem) {
    engine::Simulation sim;
    engine::Engine& engine = sim.GetEngine();
    auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::make_unique<engine::GlBackend>());
    engine::Scene& scene = sim.GetScene();
    auto& cam = scene.CreateObject("Camera");
    cam.GetTransform().SetPosition({0, 15, 30});
    cam.GetTransform().SetEulerAngles({0, 180, 0});
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.aspect = 2.0f / 3.0f;
    camera.backgroundColor = engine::Color{1, 0, 0, 1};
    auto& water = scene.CreateObject("Water");
    water.GetTransform().SetPosition({0, -10, 0});  // up to y 10: the picture's lower part and below
    auto unlit = [](engine::Color c) { return engine::MakeMaterial(engine::ShaderKind::Unlit, c); };
    water.AddComponent<engine::MeshRenderer>(engine::meshes::Quad(400, 40), unlit({0, 1, 0, 1})).inBars =
        engine::InBars::All;
    // Centred on the picture's bottom edge (at its distance of 29, 16.7 below the camera).
    auto& ball = scene.CreateObject("Ball");
    ball.GetTransform().SetPosition({0, 15 - 29 * std::tan(30 * 3.14159265f / 180), 1});
    ball.AddComponent<engine::MeshRenderer>(engine::meshes::Sphere(1), unlit({0, 0, 1, 1}));

    engine::Image shot = DrawFrame(engine, renderer);
    ASSERT_FALSE(shot.Empty());
    engine::PixelRect picture = camera.ViewportFor({static_cast<float>(shot.width), static_cast<float>(shot.height)});
    ASSERT_GT(picture.y, 4) << "a window taller than the picture";
    const int bottomRow = shot.height - static_cast<int>(picture.y);  // the bar's first row, top row first
    struct Probe {
        const char* where;
        int x, y;
        engine::Color expected;
    };
    const Probe probes[] = {
        {"top bar", 5, 2, {1, 0, 0, 1}},
        {"bottom bar", 5, shot.height - 2, {0, 1, 0, 1}},
        {"bottom bar under the ball", shot.width / 2, bottomRow + 1, {0, 1, 0, 1}},
        {"picture's last row, ball", shot.width / 2, bottomRow - 1, {0, 0, 1, 1}},
        {"picture's last row, water", 5, bottomRow - 1, {0, 1, 0, 1}},
        {"picture's sky", 5, shot.height / 4, {1, 0, 0, 1}},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        engine::Color c = shot.At(p.x, p.y);
        EXPECT_NEAR(c.r, p.expected.r, 0.02);
        EXPECT_NEAR(c.g, p.expected.g, 0.02);
        EXPECT_NEAR(c.b, p.expected.b, 0.02);
    }
}

// A screen's panels, labels and icons look the same drawn from the shared atlas in one call as
// drawn each from its own texture, also after a label changes (only its rectangle is uploaded).
TEST_F(WindowSmoke, TheOverlayLooksTheSameBatchedAsUnbatched) {
    engine::Simulation sim;
    engine::Engine& engine = sim.GetEngine();
    auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::make_unique<engine::GlBackend>());
    auto picture = [](int w, int h, int seed) {
        engine::Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)  // stripes with soft, see-through edges, like text
                img.Set(x, y, engine::Color{(x + seed) % 7 / 6.0f, y % 5 / 4.0f, seed % 3 / 2.0f, (x * y + seed) % 4 / 3.0f});
        auto t = std::make_shared<engine::Texture>(std::move(img));
        t->repeat = false;
        return t;
    };
    std::vector<engine::TextureRef> pictures;
    QuadScreen screen;
    for (int i = 0; i < 12; ++i) {
        engine::Quad2D panel;
        panel.min = {20.0f + i * 9, 40.0f + i * 70};
        panel.max = panel.min + engine::Vector2{420, 90};
        panel.color = {0.1f * (i % 10), 0.3f, 0.8f, 0.6f};
        panel.cornerRadius = i % 2 ? 18.0f : 0.0f;
        screen.quads.push_back(panel);
        pictures.push_back(picture(90 + i * 5, 28 + i % 3, i));
        pictures.back()->smooth = i % 3 != 0;  // some crisp, as the services' texts are
        engine::Quad2D label;
        label.min = panel.min + engine::Vector2{30, 20};
        label.max = label.min + engine::Vector2{static_cast<float>(pictures.back()->Width()),
                                                static_cast<float>(pictures.back()->Height())};
        label.texture = pictures.back().get();
        label.color = {1, 1, 1, 0.9f};
        screen.quads.push_back(label);
    }
    // Icons drawn well under half their size, as the screens' buttons and price tags show
    // them: from their own textures in the first frame, then drawn into the atlas as they are
    // drawn there, once they have stood still for a frame, and shown from it.
    auto icon = [](int w, int h) {
        engine::Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.35f;
                float r = std::sqrt(dx * dx + dy * dy);
                img.Set(x, y, engine::Color{0.5f + dx, 0.3f + y * 0.5f / h, 0.9f - x * 0.4f / w,
                                            std::clamp((0.45f - r) * 12, 0.0f, 1.0f)});
            }
        auto t = std::make_shared<engine::Texture>(std::move(img));
        t->repeat = false;
        return t;
    };
    struct Small {
        int w, h;
        engine::Vector2 at, size;
    };
    for (const Small& s : {Small{128, 128, {30, 860}, {33, 33}}, Small{128, 128, {80, 860}, {42, 42}},
                           Small{128, 128, {140, 860}, {64, 60}}, Small{92, 187, {220, 850}, {30, 44}},
                           Small{32, 32, {270, 860}, {11, 11}}, Small{192, 192, {300, 840}, {90, 90}}}) {
        pictures.push_back(icon(s.w, s.h));
        engine::Quad2D q;
        q.min = s.at;
        q.max = s.at + s.size;
        q.texture = pictures.back().get();
        screen.quads.push_back(q);
    }
    // Plain rounded quads over them: an opaque card (what it covers is not drawn under it) and a
    // see-through pill over the panels (one layer with those under it where they meet).
    auto rounded = [&](engine::Vector2 min, engine::Vector2 max, engine::Color color, float radius) {
        engine::Quad2D q;
        q.min = min;
        q.max = max;
        q.color = color;
        q.cornerRadius = radius;
        screen.quads.push_back(q);
    };
    rounded({200, 300}, {420, 520}, {0.9f, 0.5f, 0.1f, 1}, 24);
    rounded({60, 560}, {380, 612}, {0.2f, 0.9f, 0.4f, 0.7f}, 26);
    renderer.AddOverlayProvider(&screen);
    auto both = [&](int calls, const char* why) {
        SCOPED_TRACE(why);
        renderer.SetOverlayAtlas(true);
        engine::Image batched = DrawFrame(engine, renderer);
        int batchedCalls = renderer.DrawCallCount();
        renderer.SetOverlayAtlas(false);
        engine::Image unbatched = DrawFrame(engine, renderer);
        EXPECT_EQ(batchedCalls, calls);
        EXPECT_EQ(renderer.DrawCallCount(), 31) << "each panel, label and icon; the card and the pill";
        ASSERT_EQ(batched.rgba.size(), unbatched.rgba.size());
        const Difference d = Compare(batched, unbatched);
        EXPECT_LE(d.worst, 2) << "largest difference of a channel, of 255, at pixel " << d.x << ", " << d.y;
        if (const char* out = std::getenv("FLONKIT_RENDER_CHECK")) {
            engine::WritePng(batched, std::string(out) + ".batched.png");
            engine::WritePng(unbatched, std::string(out) + ".unbatched.png");
        }
    };
    both(7, "the atlas's run, then the six icons from their own textures: they have not stood still yet");
    pictures[4]->SetPixels(picture(110, 29, 40)->Pixels());  // the same room: copied into its place
    pictures[7]->SetPixels(picture(200, 40, 41)->Pixels());  // more room
    screen.quads[15].max = screen.quads[15].min + engine::Vector2{200, 40};
    for (std::uint64_t frame = 2; frame < engine::OverlayAtlas::kStillFrames; ++frame)
        both(7, "the icons standing still, not for long enough yet");
    both(13, "the six icons drawn into the atlas first, two calls each, then the atlas's run");
    both(1, "the atlas's run alone: the icons' copies are kept");
    renderer.RemoveOverlayProvider(&screen);
}

// An icon drawn at a fraction of its size, as a button shows it and as a button's pop scales it,
// at any place within a pixel, looks the same drawn into the atlas and shown from there as drawn
// from its own texture, to the rounding of a filter weight; in one call with the card under the
// icons once they stand still; in an OpenGL ES context too.
TEST_F(WindowSmoke, IconsDrawnMuchSmallerLookTheSameFromTheAtlasAsFromTheirOwnTexture) {
    for (bool gles : {false, true}) {
        SCOPED_TRACE(gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
        if (gles) window = std::make_unique<engine::Window>(engine::WindowConfig{.gles = gles});
        ASSERT_TRUE(window->IsOpen()) << window->ErrorText();
        engine::Simulation sim;
        engine::Engine& engine = sim.GetEngine();
        auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::make_unique<engine::GlBackend>());
        // A white glyph with a soft edge and a soft shadow, clear around: a bar and a ring.
        engine::Image img(128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const float px = (x + 0.5f) / 64 - 1, py = (y + 0.5f) / 64 - 1;
                const float ring = std::fabs(std::sqrt(px * px + py * py) - 0.6f) - 0.12f;
                const float bar = std::max(std::fabs(px + 0.1f) - 0.08f, std::fabs(py) - 0.5f);
                const float d = std::min(ring, bar) * 64;
                const float glyph = std::clamp(0.5f - d, 0.0f, 1.0f), shade = std::clamp(0.5f - (d - 5) / 3, 0.0f, 0.3f);
                img.Set(x, y, engine::Color{glyph, glyph, glyph + (1 - glyph) * 0.2f, glyph + shade * (1 - glyph)});
            }
        auto icon = std::make_shared<engine::Texture>(std::move(img));
        QuadScreen screen;
        engine::Quad2D card;
        card.min = {10, 10};
        card.max = {530, 950};
        card.color = {0.2f, 0.45f, 0.9f, 1};
        card.cornerRadius = 30;
        screen.quads.push_back(card);
        for (float side : {3.0f, 9.7f, 16.4f, 20.25f, 29.0f, 33.3f, 42.7f, 50.0f, 63.5f})
            for (float shift : {0.0f, 0.25f, 0.5f, 0.8f}) {
                const auto n = static_cast<float>(screen.quads.size() - 1);
                engine::Quad2D q;
                q.min = {30.0f + std::fmod(n, 6.0f) * 80 + shift, 40.0f + std::floor(n / 6) * 80 + shift * 0.5f};
                q.max = q.min + engine::Vector2{side, side};
                q.texture = icon.get();
                screen.quads.push_back(q);
            }
        renderer.AddOverlayProvider(&screen);
        renderer.SetOverlayAtlas(false);
        const engine::Image own = DrawFrame(engine, renderer);
        renderer.SetOverlayAtlas(true);
        // From their own textures until they have stood still for long enough, then drawn into the atlas.
        for (std::uint64_t frame = 0; frame < engine::OverlayAtlas::kStillFrames; ++frame) DrawFrame(engine, renderer);
        const engine::RenderFrame& f = renderer.LastFrame();
        ASSERT_EQ(f.overlayBatches.size(), 1u) << "the card and every icon in one run";
        EXPECT_EQ(f.overlayBatches[0].texture, &renderer.GetOverlayAtlas().GetTexture());
        const engine::Image batched = DrawFrame(engine, renderer);
        ASSERT_EQ(batched.rgba.size(), own.rgba.size());
        const Difference d = Compare(batched, own);
        EXPECT_LE(d.worst, 1) << "largest difference of a channel, of 255, at pixel " << d.x << ", " << d.y << "; "
                              << d.channels << " channels differ";
        if (const char* out = std::getenv("FLONKIT_RENDER_CHECK")) {
            engine::WritePng(batched, std::string(out) + ".icons-atlas.png");
            engine::WritePng(own, std::string(out) + ".icons-own.png");
            std::printf("icons: largest difference %d, %d channels differ\n", d.worst, d.channels);
        }
        renderer.RemoveOverlayProvider(&screen);
    }
}

// The atlas lives on the GPU alone. As it grows from 512 to 2048 pixels a side and starts again
// each time, every picture is copied again, labels painted again from their words after they let
// their pixels go, and every frame looks as each picture drawn from its own texture does; in an
// OpenGL ES context too. Left undrawn for longer than the backend keeps idle textures, it keeps
// its pictures (it has no other copy).
TEST_F(WindowSmoke, TheAtlasKeepsEveryPictureAsItGrowsAndWhileUndrawn) {
    for (bool gles : {false, true}) {
        SCOPED_TRACE(gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
        if (gles) window = std::make_unique<engine::Window>(engine::WindowConfig{.gles = gles});
        ASSERT_TRUE(window->IsOpen()) << window->ErrorText();
        engine::Simulation sim;
        engine::Engine& engine = sim.GetEngine();
        auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::make_unique<engine::GlBackend>());
        auto paint = [](int seed) {
            engine::Image img(200, 100);
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    img.Set(x, y, engine::Color{(x + seed * 13) % 200 / 199.0f, (y + seed * 7) % 100 / 99.0f,
                                                seed % 5 / 4.0f, 0.5f + (x + y) % 3 / 4.0f});
            return img;
        };
        std::vector<engine::TextureRef> pictures;
        QuadScreen screen;
        // Sixty pictures of 200 x 100 at half their size: more than a 1024 atlas holds.
        for (int i = 0; i < 60; ++i) {
            auto t = std::make_shared<engine::Texture>(engine::Image(), "picture");
            if (i % 2) t->SetPixels(paint(i), [paint, i] { return paint(i); });  // a label's way
            else t->SetPixels(paint(i));
            t->repeat = false;
            t->mipmaps = false;  // drawn from its own texture as from the atlas, at its full level
            pictures.push_back(t);
            engine::Quad2D q;
            q.min = {4.0f + (i % 5) * 106.0f, 8.0f + (i / 5) * 78.0f};
            q.max = q.min + engine::Vector2{100, 50};
            q.texture = t.get();
            screen.quads.push_back(q);
        }
        renderer.AddOverlayProvider(&screen);
        auto worst = [](const engine::Image& a, const engine::Image& b) {
            EXPECT_EQ(a.rgba.size(), b.rgba.size());
            int most = 0;
            for (std::size_t i = 0; i < std::min(a.rgba.size(), b.rgba.size()); ++i)
                most = std::max(most, std::abs(a.rgba[i] - b.rgba[i]));
            return most;
        };
        renderer.SetOverlayAtlas(false);
        const engine::Image own = DrawFrame(engine, renderer);
        renderer.SetOverlayAtlas(true);
        for (int frame = 0; frame < 4; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            EXPECT_LE(worst(DrawFrame(engine, renderer), own), 2) << "largest difference of a channel, of 255";
        }
        EXPECT_EQ(renderer.GetOverlayAtlas().Size(), 2048);
        EXPECT_EQ(renderer.DrawCallCount(), 1);
        for (std::size_t i = 1; i < pictures.size(); i += 2) EXPECT_FALSE(pictures[i]->HoldsPixels()) << i;
        if (gles) continue;  // the idle frames once are enough
        renderer.RemoveOverlayProvider(&screen);
        for (int frame = 0; frame < 725; ++frame) {  // the backend lets idle textures go after 600
            window->PollEvents(engine);
            engine.Frame(1.0f / 120.0f);
            window->Present();
        }
        renderer.AddOverlayProvider(&screen);
        EXPECT_LE(worst(DrawFrame(engine, renderer), own), 2) << "after the idle frames";
        EXPECT_EQ(renderer.DrawCallCount(), 1);
        renderer.RemoveOverlayProvider(&screen);
    }
}

// A layer kept drawn in a picture of its own (OverlayCache) looks as its quads drawn over what is
// under it do, within the rounding of a blend: the picture's opaque parts (under the opaque rounded
// panels) and its premultiplied rest, over a see-through card, the world's background and a
// picture under the card. The picture is drawn once the layer has stood still for a frame, and
// then shown as it is.
TEST_F(WindowSmoke, ALayerShownFromItsKeptPictureLooksAsItsQuadsDrawnOverWhatIsUnder) {
    engine::Simulation sim;
    engine::Engine& engine = sim.GetEngine();
    auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::make_unique<engine::GlBackend>());
    auto& camera = sim.GetScene().CreateObject("Camera").AddComponent<engine::Camera>();
    camera.backgroundColor = engine::Color{0.2f, 0.5f, 0.7f, 1};
    auto picture = [](int w, int h, int seed) {
        engine::Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.Set(x, y, engine::Color{(x + seed) % 9 / 8.0f, y % 6 / 5.0f, 0.5f, (x + 2 * y + seed) % 5 / 4.0f});
        auto t = std::make_shared<engine::Texture>(std::move(img));
        t->repeat = false;
        t->smooth = seed % 2 == 0;
        return t;
    };
    const engine::TextureRef under = picture(300, 200, 1), icons[] = {picture(96, 96, 2), picture(60, 30, 3)};
    struct Screen final : engine::OverlayProvider {
        std::vector<engine::Quad2D> below, layer;
        engine::OverlayCache cache;
        engine::Vector2 areaMin{40, 100}, areaMax{500.5f, 820.5f};
        void DrawOverlay(engine::Overlay2D& overlay) override {
            for (const auto& q : below) overlay.DrawQuad(q);
            overlay.BeginLayer(cache, areaMin, areaMax);
            for (auto q : layer) {
                q.clipMin = areaMin;
                q.clipMax = areaMax;
                overlay.DrawQuad(q);
            }
            overlay.EndLayer();
        }
    } screen;
    auto quad = [](engine::Vector2 min, engine::Vector2 size, engine::Color color, const engine::Texture* t = nullptr,
                   float radius = 0) {
        engine::Quad2D q;
        q.min = min;
        q.max = min + size;
        q.color = color;
        q.texture = t;
        q.cornerRadius = radius;
        return q;
    };
    screen.below.push_back(quad({100, 300}, {300, 200}, engine::Color::White(), under.get()));
    screen.below.push_back(quad({20, 60}, {500, 800}, {0.1f, 0.12f, 0.22f, 0.94f}, nullptr, 36));  // the card
    for (int i = 0; i < 6; ++i) {
        const engine::Vector2 at{50.0f + (i % 3) * 152, 90.0f + (i / 3) * 380};  // the lowest cut by the area
        screen.layer.push_back(quad(at, {140, 172}, {0.22f, 0.27f, 0.43f, 1}, nullptr, 24));
        screen.layer.push_back(quad(at + engine::Vector2{6, 40}, {128, 128}, engine::Color::White(), icons[0].get()));
        screen.layer.push_back(quad(at + engine::Vector2{11, 8}, {118, 46}, {1, 0.55f, 0.1f, 1}, nullptr, 23));
        screen.layer.push_back(quad(at + engine::Vector2{30, 16}, {60, 30}, {1, 1, 1, 0.9f}, icons[1].get()));
        screen.layer.push_back(quad(at + engine::Vector2{110, 150}, {46, 46}, {0.4f, 0.8f, 0.2f, 0.8f}, nullptr, 23));
    }
    renderer.AddOverlayProvider(&screen);
    renderer.SetOverlayLayersKept(false);
    const engine::Image direct = DrawFrame(engine, renderer);
    renderer.SetOverlayLayersKept(true);
    struct Frame {
        std::size_t drawsOfThePicture;
        bool shownFromIt;
    };
    for (const Frame& expected : {Frame{0, false}, Frame{1, true}, Frame{0, true}}) {
        const engine::Image kept = DrawFrame(engine, renderer);
        const engine::RenderFrame& f = renderer.LastFrame();
        EXPECT_EQ(f.overlayLayerDraws.size(), expected.drawsOfThePicture);
        bool shown = false;
        for (const engine::OverlayBatch& b : f.overlayBatches) shown = shown || b.texture == screen.cache.picture.get();
        EXPECT_EQ(shown && screen.cache.picture, expected.shownFromIt);
        ASSERT_EQ(kept.rgba.size(), direct.rgba.size());
        int worst = 0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < kept.rgba.size(); ++i)
            if (std::abs(kept.rgba[i] - direct.rgba[i]) > worst) {
                worst = std::abs(kept.rgba[i] - direct.rgba[i]);
                at = i / 4;
            }
        EXPECT_LE(worst, 2) << "largest difference of a channel, of 255, at pixel " << at % kept.width << ", "
                            << at / kept.width;
        if (const char* out = std::getenv("FLONKIT_RENDER_CHECK")) {
            engine::WritePng(direct, std::string(out) + ".direct.png");
            engine::WritePng(kept, std::string(out) + ".kept.png");
        }
    }
    EXPECT_EQ(screen.cache.redraws, 1);
    renderer.RemoveOverlayProvider(&screen);
}

// Once everything has been readied ahead, a layer kept in a picture of its own, as the shop's
// grid is, is drawn into its picture and shown from it (its opaque parts and its premultiplied
// rest) with no way of drawing left to make at its first draw, which cost its frame ~8 ms.
TEST_F(WindowSmoke, AKeptLayerIsDrawnAndShownInWaysReadiedAhead) {
    engine::Simulation sim;
    engine::Engine& engine = sim.GetEngine();
    engine::Renderer& renderer = ReadiedRenderer(sim);

    // Rounded panels, and pictures of the sizes the shop's costumes come in (one a power of two).
    auto picture = [](int w, int h) {
        engine::Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.Set(x, y, engine::Color{x % 7 / 6.0f, y % 5 / 4.0f, 0.5f, 1});
        return std::make_shared<engine::Texture>(std::move(img), "costume");
    };
    const engine::TextureRef costumes[] = {picture(150, 150), picture(128, 128)};
    struct Screen final : engine::OverlayProvider {
        std::vector<engine::Quad2D> layer;
        engine::OverlayCache cache;
        void DrawOverlay(engine::Overlay2D& overlay) override {
            overlay.BeginLayer(cache, {40, 100}, {500, 820});
            for (const auto& q : layer) overlay.DrawQuad(q);
            overlay.EndLayer();
        }
    } screen;
    for (int i = 0; i < 6; ++i) {
        const engine::Vector2 at{50.0f + (i % 3) * 152, 110.0f + (i / 3) * 300};
        engine::Quad2D panel;
        panel.min = at;
        panel.max = at + engine::Vector2{140, 240};
        panel.color = {0.22f, 0.27f, 0.43f, 1};
        panel.cornerRadius = 24;
        engine::Quad2D costume;
        costume.min = at + engine::Vector2{6, 40};
        costume.max = costume.min + engine::Vector2{128, 128};
        costume.texture = costumes[i % 2].get();
        screen.layer.push_back(panel);
        screen.layer.push_back(costume);
    }
    engine::LogCapture log;
    renderer.AddOverlayProvider(&screen);
    for (int frame = 0; frame < 3; ++frame) DrawFrame(engine, renderer);
    EXPECT_EQ(screen.cache.redraws, 1) << "the picture was not drawn once the layer stood still";
    bool shown = false;
    for (const engine::OverlayBatch& b : renderer.LastFrame().overlayBatches)
        shown = shown || (b.premultiplied && b.texture == screen.cache.picture.get());
    EXPECT_TRUE(shown) << "the layer is not shown from its picture";
    EXPECT_FALSE(renderer.LastFrame().overlayLayerOccluderBatches.empty()) << "its opaque parts are not shown";
    for (const std::string& m : log.Messages()) EXPECT_EQ(m.find("first drawn"), std::string::npos) << m;
    renderer.RemoveOverlayProvider(&screen);
}

// Once everything has been readied ahead, icons drawn much smaller than they are (a power of two
// a side, as the home screen's, or not, as the shop's) are drawn into the atlas once they stand
// still with no way of drawing left to make there: that cost the home screen's and the shop's
// first frames with them ~20 ms each.
TEST_F(WindowSmoke, IconsAreDrawnIntoTheAtlasInWaysReadiedAhead) {
    engine::Simulation sim;
    engine::Engine& engine = sim.GetEngine();
    engine::Renderer& renderer = ReadiedRenderer(sim);

    std::vector<engine::TextureRef> icons;
    QuadScreen screen;
    for (int side : {128, 192, 150}) {
        engine::Image img(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                img.Set(x, y, engine::Color{x % 9 / 8.0f, y % 5 / 4.0f, 0.5f, (x + y) % 2 ? 1.0f : 0.5f});
        icons.push_back(std::make_shared<engine::Texture>(std::move(img), "icon"));
        engine::Quad2D q;
        q.min = {40.0f + 60 * static_cast<float>(icons.size()), 300.25f};
        q.max = q.min + engine::Vector2{41.5f, 41.5f};
        q.texture = icons.back().get();
        screen.quads.push_back(q);
    }
    engine::LogCapture log;
    renderer.AddOverlayProvider(&screen);
    std::size_t copied = 0;
    for (std::uint64_t frame = 0; frame <= engine::OverlayAtlas::kStillFrames; ++frame) {
        DrawFrame(engine, renderer);
        copied += renderer.LastFrame().overlayAtlasDraws.size();
    }
    EXPECT_EQ(copied, icons.size()) << "each icon is drawn into the atlas once";
    for (const std::string& m : log.Messages()) EXPECT_EQ(m.find("first drawn"), std::string::npos) << m;
    renderer.RemoveOverlayProvider(&screen);
}

// A capture asked for later shows the frame it was asked in, as CaptureScreen read it then, and
// is handed over at a later frame or when the captures are finished, never in its own frame,
// which goes on without waiting for it. Captures come in the order they were asked for; both
// kinds of context read alike.
TEST_F(WindowSmoke, ACaptureAskedForLaterShowsItsOwnFrameAndComesLater) {
    for (bool gles : {false, true}) {
        SCOPED_TRACE(gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
        window = std::make_unique<engine::Window>(engine::WindowConfig{.gles = gles});
        ASSERT_TRUE(window->IsOpen()) << window->ErrorText();
        engine::Simulation sim;
        engine::Engine& engine = sim.GetEngine();
        auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::make_unique<engine::GlBackend>());
        auto& camera = sim.GetScene().CreateObject("Camera").AddComponent<engine::Camera>();
        // A box off centre, so that a picture read upside down or from another frame shows it.
        auto& box = sim.GetScene().CreateObject("Box");
        box.AddComponent<engine::MeshRenderer>(engine::meshes::Box({3, 3, 3}),
                                               engine::MakeMaterial(engine::ShaderKind::Unlit, {1, 0.5f, 0, 1}));
        std::vector<engine::Image> asked, got;
        const engine::Color backgrounds[] = {{0.2f, 0.4f, 0.6f, 1}, {0.7f, 0.1f, 0.3f, 1}, {0.1f, 0.8f, 0.2f, 1}};
        for (int frame = 0; frame < 3; ++frame) {
            camera.backgroundColor = backgrounds[frame];
            box.GetTransform().SetPosition({-3.0f + frame * 2.0f, 2.0f, 10});
            window->PollEvents(engine);
            engine.Frame(1.0f / 120.0f);
            if (frame < 2) {  // (the last frame is drawn over the captured ones, and not captured)
                asked.push_back(renderer.CaptureScreen());
                renderer.CaptureScreenLater([&](engine::Image shot) { got.push_back(std::move(shot)); });
                EXPECT_LT(got.size(), asked.size()) << "read in the frame it was asked in, holding that frame up";
            }
            window->Present();
        }
        renderer.FinishCaptures();
        ASSERT_EQ(got.size(), asked.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_FALSE(asked[i].Empty());
            EXPECT_EQ(got[i].width, asked[i].width);
            EXPECT_EQ(got[i].height, asked[i].height);
            EXPECT_TRUE(got[i].rgba == asked[i].rgba) << "not the picture of the frame it was asked in";
        }
        EXPECT_FALSE(asked[0].rgba == asked[1].rgba) << "the two frames look the same";
    }
}

// The first frame compiles only the program it draws with, plain and textured things of one
// blending sharing one way of drawing; the rest, and the driver's code for the usual ways of
// drawing, come a piece at a time afterwards, leaving every pixel as it was, also when the plain
// things go back to their own program.
TEST_F(WindowSmoke, FirstFrameCompilesWhatItDrawsAndTheRestIsReadiedUnseen) {
    engine::Simulation sim;
    engine::Engine& engine = sim.GetEngine();
    auto backend = std::make_unique<engine::GlBackend>();
    engine::GlBackend& gl = *backend;
    auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::move(backend));
    engine::Scene& scene = sim.GetScene();
    auto& camera = scene.CreateObject("Camera").AddComponent<engine::Camera>();
    camera.backgroundColor = engine::Color{0.2f, 0.4f, 0.6f, 1};
    auto& box = scene.CreateObject("Box");  // plain and lit: one program
    box.GetTransform().SetPosition({0, 0, 10});
    box.AddComponent<engine::MeshRenderer>(engine::meshes::Box({3, 3, 3}),
                                           engine::MakeMaterial(engine::ShaderKind::Lit, engine::Color{1, 0.5f, 0, 1}));
    auto& tiles = scene.CreateObject("Tiles");  // textured: a picture of the usual kind
    tiles.GetTransform().SetPosition({4, 3, 10});
    engine::Image checker(4, 4, engine::Color::White());
    for (int y = 0; y < 4; ++y)
        for (int x = (y & 1); x < 4; x += 2) checker.Set(x, y, engine::Color{0.2f, 0.6f, 0.3f, 1});
    auto tilesMaterial = engine::MakeMaterial(engine::ShaderKind::Lit);
    tilesMaterial->SetMainTexture(std::make_shared<engine::Texture>(checker, "checker"));
    tiles.AddComponent<engine::MeshRenderer>(engine::meshes::Box({2, 2, 2}), tilesMaterial);

    EXPECT_TRUE(gl.PrepareAhead()) << "nothing is readied before the first frame";
    EXPECT_EQ(gl.CompiledPrograms(), 0);
    window->PollEvents(engine);
    engine.Frame(1.0f / 120.0f);
    EXPECT_EQ(gl.CompiledPrograms(), 1);
    EXPECT_EQ(gl.ReadiedLooks(), 1) << "the plain box and the textured one are drawn in two ways";
    const engine::Image drawn = renderer.CaptureScreen();
    ASSERT_FALSE(drawn.Empty());

    int steps = 0;
    while (gl.PrepareAhead()) ASSERT_LT(++steps, 200) << "readying ahead never ends";
    EXPECT_EQ(gl.CompiledPrograms(), 4) << "the world's two, the overlay's and the kept pictures'";
    EXPECT_GT(gl.ReadiedLooks(), 1) << "only the frame's own way of drawing is ready";
    EXPECT_FALSE(gl.PrepareAhead());
    const engine::Image after = renderer.CaptureScreen();
    window->Present();
    auto changed = [&](const engine::Image& shot) {
        EXPECT_EQ(shot.rgba.size(), drawn.rgba.size());
        std::size_t n = 0;
        for (std::size_t i = 0; i < std::min(drawn.rgba.size(), shot.rgba.size()); ++i) n += drawn.rgba[i] != shot.rgba[i];
        return n;
    };
    EXPECT_EQ(changed(after), 0u) << "readying ahead changed the picture";
    EXPECT_EQ(changed(DrawFrame(engine, renderer)), 0u) << "the plain program draws the box otherwise";
    engine::Color middle = drawn.At(drawn.width / 2, drawn.height / 2), corner = drawn.At(2, 2);
    EXPECT_GT(middle.r, corner.r + 0.3f) << "the box is not in the picture checked";
}

// The browser's GL is OpenGL ES 3.0: its shaders (the "#version 300 es" form) compile, all of
// them, and an ES context draws what the desktop's core context draws, within a step of
// rounding.
TEST_F(WindowSmoke, AnEsContextCompilesEveryProgramAndDrawsWhatTheCoreOneDraws) {
    auto draw = [&](bool gles) {
        SCOPED_TRACE(gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
        // (the new window opens before the last one closes: the virtual display ends with its
        // last client)
        window = std::make_unique<engine::Window>(engine::WindowConfig{.gles = gles});
        EXPECT_TRUE(window->IsOpen()) << window->ErrorText();
        if (!window->IsOpen()) return engine::Image{};
        EXPECT_EQ(engine::gl::CurrentContextIsEs(), gles);
        engine::LogCapture log;
        engine::Simulation sim;
        engine::Engine& engine = sim.GetEngine();
        auto backend = std::make_unique<engine::GlBackend>();
        engine::GlBackend& gl = *backend;
        auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::move(backend));
        render_test::BuildTestScene(sim.GetScene());
        window->PollEvents(engine);
        engine.Frame(1.0f / 120.0f);
        for (int steps = 0; gl.PrepareAhead() && steps < 200; ++steps) {
        }
        EXPECT_EQ(gl.CompiledPrograms(), 4);
        EXPECT_FALSE(log.Contains("compile failed") || log.Contains("link failed"));
        engine::Image shot = renderer.CaptureScreen();
        window->Present();
        return shot;
    };
    const engine::Image core = draw(false), es = draw(true);
    ASSERT_FALSE(core.Empty());
    ASSERT_EQ(es.rgba.size(), core.rgba.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < core.rgba.size(); ++i) differ += std::abs(core.rgba[i] - es.rgba[i]) > 1;
    EXPECT_EQ(differ, 0u) << "channels apart by more than one step";
}

}  // namespace
