#include <gtest/gtest.h>

#include <vector>

#include "TestScene.h"
#include "engine/core/Simulation.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

namespace {
using namespace engine;

class QuadsProvider final : public OverlayProvider {
public:
    explicit QuadsProvider(int order, std::vector<Quad2D> quads, std::vector<int>* log = nullptr)
        : order_(order), quads_(std::move(quads)), log_(log) {}
    int OverlayOrder() const override { return order_; }
    void DrawOverlay(Overlay2D& overlay) override {
        if (log_) log_->push_back(order_);
        for (auto& q : quads_) overlay.DrawQuad(q);
    }

private:
    int order_;
    std::vector<Quad2D> quads_;
    std::vector<int>* log_;
};

Quad2D Box(float x, float y, const Texture* tex = nullptr) {
    Quad2D q;
    q.min = {x, y};
    q.max = {x + 10, y + 10};
    q.texture = tex;
    return q;
}

TEST(HeadlessRenderer, CountsOneDrawCallPerVisibleThing) {
    Simulation sim;
    auto parts = render_test::BuildTestScene(sim.GetScene());
    auto& renderer = sim.GetEngine().SystemOf<Renderer>();
    sim.Step();
    // Ball, hoop, water, laser, one particle system, one text.
    EXPECT_EQ(renderer.DrawCallCount(), 6);
    parts.ball->SetActive(false);
    sim.Step();
    EXPECT_EQ(renderer.DrawCallCount(), 5);
    parts.camera->SetActive(false);
    sim.Step();
    EXPECT_EQ(renderer.DrawCallCount(), 0) << "no camera, no world";
}

TEST(HeadlessRenderer, LeavesOutMeshesWhollyOutsideTheView) {
    // The test camera sees about 7 units either side and 11 up and down at z = 0.
    struct Case {
        Vector3 position;
        float scale;
        bool drawn;
    } cases[] = {
        {{0, 15, 0}, 1, true},      // in the middle
        {{-8, 15, 0}, 1, true},     // its edge pokes in from the left
        {{-9, 15, 0}, 1, false},    // just beyond the left edge
        {{-9, 15, 0}, 3, true},     // the same place, scaled up into view
        {{0, 28, 0}, 1, false},     // above
        {{0, 15, 40}, 1, false},    // behind the camera
        {{0, 15, -2000}, 1, false}, // beyond the far plane
    };
    for (const Case& c : cases) {
        Simulation sim;
        auto parts = render_test::BuildTestScene(sim.GetScene());
        parts.ball->GetTransform().SetPosition(c.position);
        parts.ball->GetTransform().SetLocalScale({c.scale, c.scale, c.scale});
        sim.Step();
        const Mesh* ball = parts.ball->GetComponent<MeshRenderer>()->SharedMesh().get();
        bool drawn = false;
        for (const DrawItem& d : sim.GetEngine().SystemOf<Renderer>().LastFrame().items) drawn |= d.mesh == ball;
        EXPECT_EQ(drawn, c.drawn) << "at (" << c.position.x << ", " << c.position.y << ", " << c.position.z
                                  << ") scaled " << c.scale;
    }
}

TEST(HeadlessRenderer, DrawsOpaqueFirstThenBlendedFarToNear) {
    Simulation sim;
    render_test::BuildTestScene(sim.GetScene());
    for (float z : {-5.0f, 10.0f, 0.0f}) {
        auto& s = sim.GetScene().CreateObject("sprite");
        s.GetTransform().SetPosition({0, 15, z});
        s.AddComponent<SpriteRenderer>();
    }
    auto& renderer = sim.GetEngine().SystemOf<Renderer>();
    sim.Step();
    const auto& items = renderer.LastFrame().items;
    bool blended = false;
    float lastDepth = 1e9f;
    for (const DrawItem& d : items) {
        if (d.queue >= kQueueTransparent) {
            blended = true;
            EXPECT_LE(d.depth, lastDepth);
            lastDepth = d.depth;
        } else {
            EXPECT_FALSE(blended) << "an opaque item after a blended one";
        }
    }
}

TEST(HeadlessRenderer, OverlayBatchesBreakOnTextureAndClipAndFollowTheOrder) {
    Simulation sim;
    auto& renderer = sim.GetEngine().SystemOf<Renderer>();
    renderer.SetOverlayAtlas(false);  // every texture its own batch
    Texture tex(Image(2, 2, Color::White()));
    Quad2D clipped = Box(0, 0);
    clipped.clipMin = {0, 0};
    clipped.clipMax = {5, 5};
    Quad2D outside = Box(100, 100);
    outside.clipMin = {0, 0};
    outside.clipMax = {5, 5};
    Quad2D invisible = Box(0, 0);
    invisible.color.a = 0;
    std::vector<int> order;
    QuadsProvider top(10, {Box(0, 0), Box(20, 0), Box(40, 0, &tex), Box(60, 0, &tex), clipped, outside, invisible}, &order);
    QuadsProvider bottom(-1, {Box(0, 0)}, &order);
    renderer.AddOverlayProvider(&top);
    renderer.AddOverlayProvider(&bottom);
    sim.Step();
    EXPECT_EQ(order, (std::vector<int>{-1, 10}));
    // bottom + top's two plain quads share a batch; textured; the clipped one, cut to its clip.
    EXPECT_EQ(renderer.DrawCallCount(), 3);
    EXPECT_EQ(renderer.LastFrame().overlayVertices.size(), 6u * 6);
    renderer.RemoveOverlayProvider(&top);
    renderer.RemoveOverlayProvider(&bottom);
    sim.Step();
    EXPECT_EQ(renderer.DrawCallCount(), 0);
}

TEST(HeadlessRenderer, TextIsRasterisedOnlyWhenItChanges) {
    Simulation sim;
    auto& label = sim.GetScene().CreateObject("label").AddComponent<TextMesh>("12");
    render_test::BuildTestScene(sim.GetScene());
    sim.Step(5);
    EXPECT_EQ(label.RasterCount(), 1);
    label.color = Color{1, 0, 0, 1};
    sim.Step(5);
    EXPECT_EQ(label.RasterCount(), 1) << "a colour change is a tint, not a new picture";
    float oneLine = label.WorldSize().x;
    label.text = "1234";
    sim.Step();
    EXPECT_EQ(label.RasterCount(), 2);
    EXPECT_GT(label.WorldSize().x, oneLine);
}

TEST(HeadlessRenderer, CaptureIsTheScreenInTheBackgroundColour) {
    Simulation sim;
    auto parts = render_test::BuildTestScene(sim.GetScene());
    auto& renderer = sim.GetEngine().SystemOf<Renderer>();
    sim.Step();
    Image shot = renderer.CaptureScreen();
    EXPECT_EQ(shot.width, 540);
    EXPECT_EQ(shot.height, 960);
    EXPECT_EQ(shot.At(3, 3), parts.camera->GetComponent<Camera>()->backgroundColor);
}

TEST(Meshes, BuildersMakeClosedIndexedShapesWithUnitNormals) {
    struct Case { const char* name; MeshRef mesh; Vector3 extent; };
    for (auto& [name, mesh, extent] : {Case{"sphere", meshes::Sphere(1), {2, 2, 2}}, Case{"torus", meshes::Torus(2, 0.5f), {5, 5, 1}},
                                       Case{"box", meshes::Box({1, 2, 3}), {1, 2, 3}}, Case{"cylinder", meshes::Cylinder(1, 2), {2, 2, 2}},
                                       Case{"cone", meshes::Cone(1, 3), {2, 3, 2}}, Case{"plane", meshes::Plane(4, 6, 8, 3), {4, 0, 6}},
                                       Case{"disc", meshes::Disc(2), {4, 0, 4}}}) {
        SCOPED_TRACE(name);
        ASSERT_GT(mesh->TriangleCount(), 0u);
        EXPECT_EQ(mesh->indices.size() % 3, 0u);
        EXPECT_EQ(mesh->normals.size(), mesh->positions.size());
        EXPECT_EQ(mesh->uvs.size(), mesh->positions.size());
        for (auto i : mesh->indices) ASSERT_LT(i, mesh->VertexCount());
        for (auto n : mesh->normals) ASSERT_NEAR(n.Length(), 1, 1e-3);
        Vector3 size = mesh->BoundsMax() - mesh->BoundsMin();
        EXPECT_NEAR(size.x, extent.x, 1e-3);
        EXPECT_NEAR(size.y, extent.y, 1e-3);
        EXPECT_NEAR(size.z, extent.z, 1e-3);
    }
    auto plane = meshes::Plane(4, 6, 8, 3);
    EXPECT_EQ(plane->VertexCount(), 9u * 4u);
}

}  // namespace
