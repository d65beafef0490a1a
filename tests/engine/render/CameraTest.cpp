#include <gtest/gtest.h>

#include "engine/core/Simulation.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace {
using namespace engine;

Camera& HomeCamera(Simulation& sim) {
    auto& obj = sim.GetScene().CreateObject("Main Camera");
    obj.GetTransform().SetPosition({0, 15, 30});
    obj.GetTransform().SetEulerAngles({0, 180, 0});
    auto& cam = obj.AddComponent<Camera>();
    cam.aspect = 2.0f / 3.0f;
    return cam;
}

TEST(CameraFit, EveryScreenShapeShowsTheSamePartOfTheWorld) {
    Simulation sim;
    Camera& cam = HomeCamera(sim);
    const Vector3 probes[] = {{-3, 15, 0}, {6, 22, 0}, {-8, 5, 4}};
    struct Screen { Vector2 size; };
    const Vector2 reference{540, 960};
    for (Vector2 screen : {Vector2{540, 960}, Vector2{720, 960}, Vector2{1080, 1920}, Vector2{1536, 2048}, Vector2{960, 540}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        PixelRect r = cam.ViewportFor(screen);
        EXPECT_NEAR(r.width / r.height, 2.0 / 3.0, 0.01);
        EXPECT_LE(r.x + r.width, screen.x);
        EXPECT_LE(r.y + r.height, screen.y);
        EXPECT_TRUE(r.width == screen.x || r.height == screen.y) << "fills one direction";
        for (Vector3 p : probes) {
            Vector3 here = cam.WorldToViewportPoint(p, screen);
            Vector3 there = cam.WorldToViewportPoint(p, reference);
            EXPECT_NEAR(here.x, there.x, 1e-4);
            EXPECT_NEAR(here.y, there.y, 1e-4);
        }
    }
}

TEST(CameraFit, LooksAlongItsForwardWithYUp) {
    Simulation sim;
    Camera& cam = HomeCamera(sim);
    Vector2 screen{540, 960};
    Vector3 centre = cam.WorldToScreenPoint({0, 15, 0}, screen);
    EXPECT_NEAR(centre.x, 270, 0.5);
    EXPECT_NEAR(centre.y, 480, 0.5);
    EXPECT_NEAR(centre.z, 30, 1e-3);
    // Turned round to look at -z, the track's -x runs to the right of the screen.
    EXPECT_GT(cam.WorldToScreenPoint({-3, 15, 0}, screen).x, 270);
    EXPECT_GT(cam.WorldToScreenPoint({0, 18, 0}, screen).y, 480);
    EXPECT_LT(cam.WorldToScreenPoint({0, 15, 40}, screen).z, 0) << "behind the camera";
}

TEST(CameraFit, ZeroAspectFollowsTheScreen) {
    Simulation sim;
    Camera& cam = HomeCamera(sim);
    cam.aspect = 0;
    PixelRect r = cam.ViewportFor({720, 960});
    EXPECT_EQ(r.width, 720);
    EXPECT_EQ(r.height, 960);
}

TEST(MainCamera, PrefersTheFlaggedOneThenTheFirstEnabled) {
    Simulation sim;
    auto& renderer = sim.GetEngine().SystemOf<Renderer>();
    EXPECT_EQ(renderer.MainCamera(), nullptr);
    Camera& first = HomeCamera(sim);
    Camera& second = HomeCamera(sim);
    EXPECT_EQ(renderer.MainCamera(), &first);
    second.isMain = true;
    EXPECT_EQ(renderer.MainCamera(), &second);
    second.Object().SetActive(false);
    EXPECT_EQ(renderer.MainCamera(), &first);
}

}  // namespace
