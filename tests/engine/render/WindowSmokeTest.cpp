// One real window under a virtual X server: the GL path end to end, captured and checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "engine/backends/gl/GlBackend.h"
#include "engine/backends/sdl/Window.h"
#include "engine/core/Simulation.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageIO.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "TestScene.h"
#include "support/VirtualDisplay.h"

namespace {

using testing_support::VirtualDisplay;

// Each test gets its own window on the virtual display; the window outlives the engine a test
// makes, whose renderer uses its context.
class WindowSmoke : public testing::Test {
protected:
    void SetUp() override {
        if (!display_.Ready()) {
            if (display_.Reason().find("not installed") != std::string::npos) GTEST_SKIP() << display_.Reason();
            FAIL() << display_.Reason();
        }
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        window = std::make_unique<engine::Window>();
        ASSERT_TRUE(window->IsOpen()) << window->ErrorText();
    }

    VirtualDisplay display_;
    std::unique_ptr<engine::Window> window;
};

TEST_F(WindowSmoke, DrawsALitSceneThatCaptureReadsBack) {
    engine::Simulation sim;
    engine::Engine& engine = sim.GetEngine();
    auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::make_unique<engine::GlBackend>());
    render_test::BuildTestScene(sim.GetScene());

    window->PollEvents(engine);
    engine.Frame(1.0f / 120.0f);
    engine::Image shot = renderer.CaptureScreen();
    window->Present();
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

    window->PollEvents(engine);
    engine.Frame(1.0f / 120.0f);
    engine::Image shot = renderer.CaptureScreen();
    window->Present();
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

// The first frame compiles only the program it draws with; the rest, and the driver's code
// for the usual ways of drawing, come a piece at a time afterwards, leaving every pixel as it was.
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

    EXPECT_TRUE(gl.PrepareAhead()) << "nothing is readied before the first frame";
    EXPECT_EQ(gl.CompiledPrograms(), 0);
    window->PollEvents(engine);
    engine.Frame(1.0f / 120.0f);
    EXPECT_EQ(gl.CompiledPrograms(), 1);
    const engine::Image drawn = renderer.CaptureScreen();
    ASSERT_FALSE(drawn.Empty());

    int steps = 0;
    while (gl.PrepareAhead()) ASSERT_LT(++steps, 200) << "readying ahead never ends";
    EXPECT_EQ(gl.CompiledPrograms(), 3);
    EXPECT_GT(gl.ReadiedLooks(), 1) << "only the frame's own way of drawing is ready";
    EXPECT_FALSE(gl.PrepareAhead());
    const engine::Image after = renderer.CaptureScreen();
    window->Present();
    ASSERT_EQ(after.rgba.size(), drawn.rgba.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < drawn.rgba.size(); ++i) changed += drawn.rgba[i] != after.rgba[i];
    EXPECT_EQ(changed, 0u) << "readying ahead changed the picture";
    engine::Color middle = drawn.At(drawn.width / 2, drawn.height / 2), corner = drawn.At(2, 2);
    EXPECT_GT(middle.r, corner.r + 0.3f) << "the box is not in the picture checked";
}

}  // namespace
