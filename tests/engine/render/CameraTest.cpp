/*
 * Checks how a camera fits a picture of fixed aspect into screens of other shapes, and what is
 * drawn in the bars left over. The tests build a fresh Simulation, place the same home camera in
 * it and then either ask the camera directly for rectangles and projected points, or step once and
 * inspect the renderer's last frame. The screen size has to be set before that step, because the
 * frame's items, matrices and overlay are read as the step left them. The last test covers which
 * camera the renderer picks when there are several.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Simulation.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace {
using namespace engine;

// Stands 30 units in front of the z = 0 plane and is turned 180 degrees about y to look along -z
// at it. The 2:3 aspect gives the picture its shape; the scene keeps the camera, so the reference
// is good only while sim lives.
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
    // The third probe lies off the z = 0 plane, so a fit that changed the perspective rather than
    // just the size would show up too.
    const Vector3 probes[] = {{-3, 15, 0}, {6, 22, 0}, {-8, 5, 4}};
    struct Screen { Vector2 size; };
    const Vector2 reference{540, 960};
    for (Vector2 screen : {Vector2{540, 960}, Vector2{720, 960}, Vector2{1080, 1920}, Vector2{1536, 2048}, Vector2{960, 540}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        PixelRect r = cam.ViewportFor(screen);
        // On 540x960 the picture is 540x810 and on 960x540 it is 360x540. The tolerance allows for
        // sizes that do not divide evenly, such as 1536x2048, where the width would be 1365.33.
        EXPECT_NEAR(r.width / r.height, 2.0 / 3.0, 0.01);
        EXPECT_LE(r.x + r.width, screen.x);
        EXPECT_LE(r.y + r.height, screen.y);
        EXPECT_TRUE(r.width == screen.x || r.height == screen.y) << "fills one direction";
        for (Vector3 p : probes) {
            // Viewport coordinates are relative to the picture, not to the screen, which is why
            // they can be compared between screens of different sizes.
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
    // The point straight ahead lands on the middle of the screen, since the bars are equal on both
    // sides; z is the distance in front of the camera, 30 - 0 = 30.
    Vector3 centre = cam.WorldToScreenPoint({0, 15, 0}, screen);
    EXPECT_NEAR(centre.x, 270, 0.5);
    EXPECT_NEAR(centre.y, 480, 0.5);
    EXPECT_NEAR(centre.z, 30, 1e-3);
    // Turned round to look at -z, the track's -x runs to the right of the screen.
    EXPECT_GT(cam.WorldToScreenPoint({-3, 15, 0}, screen).x, 270);
    EXPECT_GT(cam.WorldToScreenPoint({0, 18, 0}, screen).y, 480);
    // This point is 10 units behind the camera at z = 30. Its x and y mean nothing on screen, so a
    // caller has to look at the sign of z first.
    EXPECT_LT(cam.WorldToScreenPoint({0, 15, 40}, screen).z, 0) << "behind the camera";
}

TEST(CameraFit, ZeroAspectFollowsTheScreen) {
    Simulation sim;
    Camera& cam = HomeCamera(sim);
    // With no aspect of its own the picture takes the whole 720x960 screen, where 2:3 would have
    // given 640x960 and bars.
    cam.aspect = 0;
    PixelRect r = cam.ViewportFor({720, 960});
    EXPECT_EQ(r.width, 720);
    EXPECT_EQ(r.height, 960);
}

// At the home spot the picture spans about y -2 to 32 and x -11.5 to 11.5 at z = 0; a 9:16
// screen adds bars above and below (down to y -5.5), a landscape one bars at the sides.
TEST(LetterboxBars, OnlyMeshesMarkedForThemGoOnPastThePicture) {
    // The flag drawn tells whether the mesh reaches the frame's items at all, and wide whether it
    // is marked to go on past the picture. A mesh that is not drawn has no item, so its wide value
    // is not checked.
    struct Case {
        Vector2 screen;
        InBars inBars;
        Vector3 position;
        bool drawn, wide;
    };
    // For 960x600 the picture is 400x600 with 280 pixels of bar on each side. That stretches the
    // visible half width at z = 0 from about 11.5 to about 27.7, so x = -18 shows only with
    // InBars::All.
    const Case cases[] = {
        {{540, 960}, InBars::None, {0, -4, 0}, false, false},  // in the bottom bar only
        {{540, 960}, InBars::AboveAndBelow, {0, -4, 0}, true, true},
        {{540, 960}, InBars::All, {0, -4, 0}, true, true},
        {{540, 960}, InBars::All, {0, 40, 0}, false, true},    // above the top bar: off the screen
        {{540, 960}, InBars::None, {0, 15, 0}, true, false},
        {{540, 960}, InBars::All, {0, 15, 0}, true, true},     // in the picture, and past it
        {{960, 600}, InBars::AboveAndBelow, {-18, 15, 0}, false, false},  // a side bar would widen the view
        {{960, 600}, InBars::AboveAndBelow, {0, 15, 0}, true, false},
        {{960, 600}, InBars::All, {-18, 15, 0}, true, true},
        {{600, 900}, InBars::All, {0, 15, 0}, true, false},    // the picture fills the screen: no bars
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " mark " << static_cast<int>(c.inBars)
                                        << " at y " << c.position.y << " x " << c.position.x);
        // A new simulation for each case keeps the ball the only mesh, so the item count is
        // exactly 1 or 0.
        Simulation sim;
        sim.GetEngine().GetInput().SetScreenSize(c.screen);
        HomeCamera(sim);
        auto& ball = sim.GetScene().CreateObject("ball");
        ball.GetTransform().SetPosition(c.position);
        auto& r = ball.AddComponent<MeshRenderer>(meshes::Sphere(0.5f), MakeMaterial(ShaderKind::Lit));
        r.inBars = c.inBars;
        sim.Step();
        const auto& items = sim.GetEngine().SystemOf<Renderer>().LastFrame().items;
        // Has to be an ASSERT: a failure stops the test before items[0] is read from an empty
        // list.
        ASSERT_EQ(items.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_EQ(items[0].wide, c.wide);
        }
    }
}

// Meshes in the bars use another matrix than those in the picture, so the two must agree on each
// point or a mesh would jump or show a seam at the picture's edge.
TEST(LetterboxBars, TheWideProjectionPutsEachPointOnThePictureSPixel) {
    for (Vector2 screen : {Vector2{540, 960}, Vector2{600, 800}, Vector2{960, 600}, Vector2{1080, 1920}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        Simulation sim;
        sim.GetEngine().GetInput().SetScreenSize(screen);
        Camera& cam = HomeCamera(sim);
        sim.Step();
        const RenderFrame& f = sim.GetEngine().SystemOf<Renderer>().LastFrame();
        // The points lie 30, 40, 26 and 70 units in front of the camera, so agreement at a single
        // depth is not enough.
        for (Vector3 p : {Vector3{-3, 15, 0}, Vector3{6, 22, -10}, Vector3{-8, 5, 4}, Vector3{20, -3, -40}}) {
            Vector3 inPicture = cam.WorldToScreenPoint(p, screen);
            Vector4 clip = f.wideViewProjection * Vector4{p.x, p.y, p.z, 1};
            // The wide projection spans the whole screen, so -1..1 after the divide by w maps to
            // 0..width: a centred point on a 960 wide screen gives (0 + 1) * 0.5 * 960 = 480.
            EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * screen.x, inPicture.x, 0.01);
            EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * screen.y, inPicture.y, 0.01);
            Vector4 pictureClip = f.viewProjection * Vector4{p.x, p.y, p.z, 1};
            EXPECT_FLOAT_EQ(clip.z / clip.w, pictureClip.z / pictureClip.w) << "the same depth";
        }
    }
}

// A long flat plane's bounding sphere reaches into the view from far above it; its box does not.
TEST(LetterboxBars, AFlatPlaneOutsideTheViewIsLeftOutThoughItsSphereReachesIn) {
    // A sphere round a 360 by 20 plane has a radius of about 180, so from y = 45 it reaches far
    // below the camera at y = 15.
    Simulation sim;
    HomeCamera(sim);
    auto& roof = sim.GetScene().CreateObject("roof");
    roof.GetTransform().SetPosition({0, 45, 0});
    roof.AddComponent<MeshRenderer>(meshes::Plane(360, 20, 4, 1), MakeMaterial(ShaderKind::Lit)).inBars = InBars::All;
    sim.Step();
    EXPECT_TRUE(sim.GetEngine().SystemOf<Renderer>().LastFrame().items.empty());
    // Lowering the same roof until it shows proves that the empty frame before came from its
    // position, not from a mesh that is never drawn.
    roof.GetTransform().SetPosition({0, 33, 0});  // in the top bar
    sim.Step();
    EXPECT_EQ(sim.GetEngine().SystemOf<Renderer>().LastFrame().items.size(), 1u);
}

// The picture on 960x600 covers x 280 to 680, which leaves the shaded rectangles 0 to 280 and 680
// to 960. The other two screens have no bars at the sides, so their overlay stays empty.
TEST(LetterboxBars, ABesideShadeCoversOnlyTheBarsBesideThePicture) {
    struct Case {
        Vector2 screen;
        std::vector<float> shadedX;  // left and right edges of each shaded rectangle
    };
    const Case cases[] = {
        {{960, 600}, {0, 280, 680, 960}},
        {{540, 960}, {}},  // bars above and below carry the picture on unshaded
        {{600, 900}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        Simulation sim;
        sim.GetEngine().GetInput().SetScreenSize(c.screen);
        HomeCamera(sim).besideShade = {0, 0, 0.2f, 0.25f};
        sim.Step();
        const RenderFrame& f = sim.GetEngine().SystemOf<Renderer>().LastFrame();
        std::vector<float> shadedX;
        // Each rectangle is six vertices, two triangles. Vertex i is a corner at y = 0 and i + 2
        // the opposite one, so these two give both edges and the full height.
        for (std::size_t i = 0; i < f.overlayVertices.size(); i += 6) {
            EXPECT_FLOAT_EQ(f.overlayVertices[i].color[3], 0.25f);
            EXPECT_EQ(f.overlayVertices[i].position[1], 0);
            EXPECT_EQ(f.overlayVertices[i + 2].position[1], c.screen.y) << "the bar's whole height";
            shadedX.push_back(f.overlayVertices[i].position[0]);
            shadedX.push_back(f.overlayVertices[i + 2].position[0]);
        }
        // Compares order as well: the left bar comes before the right one, and each left edge
        // before its right edge.
        EXPECT_EQ(shadedX, c.shadedX);
    }
}

// Walks one renderer through the choices in turn, so each expectation depends on the cameras and
// flags set before it.
TEST(MainCamera, PrefersTheFlaggedOneThenTheFirstEnabled) {
    Simulation sim;
    auto& renderer = sim.GetEngine().SystemOf<Renderer>();
    EXPECT_EQ(renderer.MainCamera(), nullptr);
    Camera& first = HomeCamera(sim);
    Camera& second = HomeCamera(sim);
    EXPECT_EQ(renderer.MainCamera(), &first);
    second.isMain = true;
    EXPECT_EQ(renderer.MainCamera(), &second);
    // The flag on the second camera stays set, but an inactive object's camera is passed over and
    // the choice falls back to the first.
    second.Object().SetActive(false);
    EXPECT_EQ(renderer.MainCamera(), &first);
}

}  // namespace
