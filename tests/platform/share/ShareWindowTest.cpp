// The desktop share of a real window under a virtual X server: what the player saw is what is
// written. FLONKIT_SHARE_CHECK=DIR keeps the written files in DIR to look at.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "engine/backends/gl/GlBackend.h"
#include "engine/backends/sdl/SdlClipboard.h"
#include "engine/backends/sdl/Window.h"
#include "engine/core/Simulation.h"
#include "engine/render/Renderer.h"
#include "game/core/GameManager.h"
#include "game/scene/GameScene.h"
#include "platform/popups/DesktopPopups.h"
#include "platform/share/DesktopShare.h"
#include "support/TempDir.h"
#include "PostScreenshot.h"
#include "support/VirtualDisplay.h"
#include "support/WebBuild.h"

namespace {

using testing_support::PostScreenshot;

TEST(DesktopShareWindow, WritesTheWindowAsDrawnAndThenShowsWhereItWent) {
    SKIP_WITHOUT(testing_support::kNoWindow);
    testing_support::VirtualDisplay display;
    if (!display.Ready()) {
        if (display.Reason().find("not installed") != std::string::npos) GTEST_SKIP() << display.Reason();
        FAIL() << display.Reason();
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    testing_support::TempDir temp("flonkit-share-window");
    const char* keep = std::getenv("FLONKIT_SHARE_CHECK");
    std::filesystem::path folder = keep ? std::filesystem::path(keep) : temp.path;

    engine::Window window;  // outlives the engine, whose renderer uses its context
    ASSERT_TRUE(window.IsOpen()) << window.ErrorText();
    engine::Simulation sim;
    engine::Engine& engine = sim.GetEngine();
    engine.AddSystem<engine::Renderer>(engine, std::make_unique<engine::GlBackend>());
    auto& popups = engine.AddSystem<platform::DesktopPopups>(engine);
    auto& share = engine.AddSystem<platform::DesktopShare>(engine, platform::DesktopShareConfig{folder});
    auto& clipboard = engine.AddSystem<engine::SdlClipboard>();
    flonkit::GameManager& game = flonkit::BuildGameScene(engine);
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            window.PollEvents(engine);
            sim.Step(1);
            window.Present();
        }
    };
    frames(2);
    game.StartGame(0.1f);
    frames(60);

    std::set<std::string> before;
    for (auto& e : std::filesystem::directory_iterator(folder)) before.insert(e.path().filename().string());
    game.StartRoutine(PostScreenshot(engine, "I got 42 points in Flonkit #flonkit, can you do better?"));
    frames(1);
    share.WaitUntilWritten();
    frames(40);  // the toast fades in
    ASSERT_NE(popups.ToastShown(), nullptr);
    EXPECT_EQ(*popups.ToastShown(), "Shared to " + folder.string());
    EXPECT_EQ(clipboard.Text(), "I got 42 points in Flonkit #flonkit, can you do better?");
    // A second share, with the toast over the game, for whoever looks at the files.
    game.StartRoutine(PostScreenshot(engine, "again"));
    frames(1);
    share.WaitUntilWritten();

    std::vector<std::filesystem::path> pictures;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (!before.count(e.path().filename().string()) && e.path().extension() == ".png") pictures.push_back(e.path());
    ASSERT_EQ(pictures.size(), 2u);
    std::sort(pictures.begin(), pictures.end());
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(pictures[0].c_str(), &width, &height, &channels, 0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(channels, 3);
    EXPECT_EQ(width, static_cast<int>(window.DrawableSize().x));
    EXPECT_EQ(height, static_cast<int>(window.DrawableSize().y));
    std::set<int> colours;
    for (int i = 0; i < width * height; i += 37)
        colours.insert(pixels[i * 3] << 16 | pixels[i * 3 + 1] << 8 | pixels[i * 3 + 2]);
    stbi_image_free(pixels);
    EXPECT_GT(colours.size(), 50u) << "the picture is nearly uniform: not the game as drawn";
}

}  // namespace
