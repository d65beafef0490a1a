// The game's camera on windows of every shape: the same part of the course in the 2:3 picture,
// and only the water and the leaves on it carried on into the bars around it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "support/HeadlessGame.h"

namespace {

using testing_support::HeadlessGame;

HeadlessGame GameOn(engine::Vector2 screen) {
    engine::SimulationConfig config;
    config.screenSize = screen;
    return HeadlessGame(config);
}

// Where the ball, a hoop, the top of a laser and a leaf fall in the picture (0..1 across and up)
// on a window of this size. One game at a time: the game manager is one per process.
std::vector<engine::Vector3> Seen(engine::Vector2 screen) {
    HeadlessGame g = GameOn(screen);
    const engine::Camera& camera = *g.Game().mainCamera;
    EXPECT_FLOAT_EQ(camera.aspect, 2.0f / 3.0f);
    std::vector<engine::Vector3> seen;
    for (engine::Vector3 p : {engine::Vector3{0, 20, 0}, {-6, 13, 0}, {-9, 9, 0}, {3.2f, 0, 1.5f}, {-14, 26, -3}})
        seen.push_back(camera.WorldToViewportPoint(p, screen));
    return seen;
}

TEST(CameraFraming, EveryWindowShapeShowsTheSameCourse) {
    const std::vector<engine::Vector3> reference = Seen({540, 960});
    for (engine::Vector2 screen : {engine::Vector2{600, 800}, engine::Vector2{1080, 1920}, engine::Vector2{960, 600}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        const std::vector<engine::Vector3> seen = Seen(screen);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i].x, reference[i].x, 1e-4);
            EXPECT_NEAR(seen[i].y, reference[i].y, 1e-4);
        }
    }
}

TEST(CameraFraming, OnlyTheWaterAndItsLeavesGoOnIntoTheBars) {
    struct Case {
        engine::Vector2 screen;
        std::set<std::string> wide;  // the meshes drawn past the picture
    };
    const Case cases[] = {
        {{540, 960}, {"water", "WaterLily", "Flower"}},  // bars above and below
        {{960, 600}, {"water"}},                         // bars beside: leaves there would show more course
        {{600, 900}, {}},                                // the picture fills the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        HeadlessGame g = GameOn(c.screen);
        g.Engine().SystemOf<engine::Renderer>().SetWorldBatching(false);  // each mesh its own item
        g.StartRun();
        std::set<std::string> wide;
        bool ballDrawn = false;
        for (const engine::DrawItem& item : g.Engine().SystemOf<engine::Renderer>().LastFrame().items) {
            if (!item.mesh) continue;
            if (item.wide) wide.insert(item.mesh->name);
            ballDrawn |= item.mesh->name == "bodyBall";
        }
        EXPECT_EQ(wide, c.wide);
        EXPECT_TRUE(ballDrawn) << "the run is in the picture";
    }
}

}  // namespace
