#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestScene.h"
#include "engine/core/Simulation.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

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
    renderer.SetWorldBatching(false);  // the ball and the hoop look alike: batched, they are one call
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
        sim.GetEngine().SystemOf<Renderer>().SetWorldBatching(false);  // to find the ball's own item
        sim.Step();
        const Mesh* ball = parts.ball->GetComponent<MeshRenderer>()->SharedMesh().get();
        bool drawn = false;
        for (const DrawItem& d : sim.GetEngine().SystemOf<Renderer>().LastFrame().items) drawn |= d.mesh == ball;
        EXPECT_EQ(drawn, c.drawn) << "at (" << c.position.x << ", " << c.position.y << ", " << c.position.z
                                  << ") scaled " << c.scale;
    }
}

// Lines, sprites, texts and particles wholly outside the view are left out too, their geometry
// with them; one that only pokes into the view is drawn.
TEST(HeadlessRenderer, LeavesOutWhatElseLiesWhollyOutsideTheView) {
    struct Case {
        const char* what;
        Vector3 at;  // where it is (a line runs from here 6 units to the right)
        bool drawn;
    } cases[] = {
        {"line", {-3, 15, 0}, true},   {"line", {-12, 15, 0}, true},  // its right end reaches in
        {"line", {-20, 15, 0}, false}, {"line", {-3, 30, 0}, false},
        {"sprite", {2, 15, 0}, true},  {"sprite", {-10, 15, 0}, false},
        {"text", {0, 12, 0}, true},    {"text", {0, 15, 40}, false},  // behind the camera
        {"particles", {3, 15, 0}, true}, {"particles", {3, 40, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " at (" << c.at.x << ", " << c.at.y << ", " << c.at.z << ")");
        Simulation sim;
        auto parts = render_test::BuildTestScene(sim.GetScene());
        auto marker = std::make_shared<Texture>(Image(2, 2, Color::White()), "marker");
        auto material = MakeMaterial(ShaderKind::Additive);
        material->SetMainTexture(marker);
        auto& obj = sim.GetScene().CreateObject(c.what);
        obj.GetTransform().SetPosition(c.at);
        const std::string what = c.what;
        if (what == "line") {
            auto& line = obj.AddComponent<LineRenderer>();
            line.points = {c.at, c.at + Vector3{6, 0, 0}};
            line.SetWidth(0.25f, 0.25f);
            line.SetSharedMaterial(material);
        } else if (what == "sprite") {
            obj.AddComponent<SpriteRenderer>().texture = marker;
        } else if (what == "text") {
            obj.AddComponent<TextMesh>("7").size = 1.5f;
        } else {
            auto& ps = obj.AddComponent<ParticleSystem>();
            ps.burstCount = 5;
            ps.startSpeed = {0, 0};
            ps.material = material;
        }
        auto& renderer = sim.GetEngine().SystemOf<Renderer>();
        sim.Step();
        const std::size_t itemsWith = renderer.LastFrame().items.size();
        const std::size_t dynamicWith = renderer.LastFrame().dynamicVertices.size();
        obj.SetActive(false);
        sim.Step();
        const std::size_t dynamicWithout = renderer.LastFrame().dynamicVertices.size();
        EXPECT_EQ(itemsWith > renderer.LastFrame().items.size(), c.drawn);
        if (!c.drawn) {
            EXPECT_EQ(dynamicWith, dynamicWithout) << "its geometry stayed in the frame";
        }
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

// Opaque things go nearest first whatever their look, so that the depth test spares what they
// hide; at one depth a look's draws follow each other (kind, then texture). Blended things go
// farthest first, and two at one depth in the order they were made.
TEST(HeadlessRenderer, SortsOpaqueNearToFarAndBlendedFarToNear) {
    Simulation sim;
    Scene& scene = sim.GetScene();
    scene.CreateObject("Camera").AddComponent<Camera>();  // at the origin, looking along +z
    auto texture = std::make_shared<Texture>(Image(2, 2, Color::White()));
    struct Opaque {
        ShaderKind kind;
        bool textured;
        float z;
    };
    const Opaque made[] = {{ShaderKind::Lit, false, 30},  {ShaderKind::Unlit, false, 10}, {ShaderKind::Lit, true, 10},
                           {ShaderKind::Lit, false, 10},  {ShaderKind::Unlit, false, 20}, {ShaderKind::Unlit, true, 5}};
    for (const Opaque& o : made) {
        auto material = MakeMaterial(o.kind);
        if (o.textured) material->SetMainTexture(texture);
        auto& object = scene.CreateObject("Box");
        object.GetTransform().SetPosition({0, 0, o.z});
        object.AddComponent<MeshRenderer>(meshes::Box({1, 1, 1}), material);
    }
    struct Blended {
        float z, red;  // the red tells them apart
    };
    for (const Blended& b : {Blended{10, 0.1f}, {40, 0.2f}, {10, 0.3f}, {25, 0.4f}}) {
        auto& object = scene.CreateObject("Sprite");
        object.GetTransform().SetPosition({0, 0, b.z});
        object.AddComponent<SpriteRenderer>().color = {b.red, 1, 1, 0.5f};
    }
    sim.GetEngine().SystemOf<Renderer>().SetWorldBatching(false);  // the order of the items themselves
    sim.Step();

    const std::vector<Opaque> opaqueOrder = {{ShaderKind::Unlit, true, 5},   {ShaderKind::Lit, false, 10},
                                             {ShaderKind::Lit, true, 10},    {ShaderKind::Unlit, false, 10},
                                             {ShaderKind::Unlit, false, 20}, {ShaderKind::Lit, false, 30}};
    const std::vector<float> blendedOrder = {0.2f, 0.4f, 0.1f, 0.3f};
    const auto& items = sim.GetEngine().SystemOf<Renderer>().LastFrame().items;
    ASSERT_EQ(items.size(), opaqueOrder.size() + blendedOrder.size());
    for (std::size_t i = 0; i < opaqueOrder.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].kind, opaqueOrder[i].kind);
        EXPECT_EQ(items[i].texture != nullptr, opaqueOrder[i].textured);
        EXPECT_FLOAT_EQ(items[i].depth, opaqueOrder[i].z);
    }
    for (std::size_t i = 0; i < blendedOrder.size(); ++i)
        EXPECT_FLOAT_EQ(items[opaqueOrder.size() + i].color.r, blendedOrder[i]) << "blended item " << i;
}

// Under an opaque quad over the whole screen (a fade at its darkest) the world is not drawn at
// all; anything less leaves it drawn, hidden only where the overlay's insides are.
TEST(HeadlessRenderer, AnOpaqueQuadOverTheWholeScreenLeavesTheWorldUndrawn) {
    Texture picture(Image(2, 2, Color::White()));
    struct Case {
        const char* what;
        float alpha, shortBy;
        const Texture* texture;
        bool worldDrawn;
    };
    const Case cases[] = {
        {"opaque over all of it", 1, 0, nullptr, false},
        {"nearly opaque", 0.99f, 0, nullptr, true},
        {"a pixel short of the top", 1, 1, nullptr, true},
        {"a picture, which may have holes", 1, 0, &picture, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Simulation sim;
        render_test::BuildTestScene(sim.GetScene());
        auto& renderer = sim.GetEngine().SystemOf<Renderer>();
        const Vector2 screen = renderer.ScreenSize();
        Quad2D fade = Box(0, 0, c.texture);
        fade.max = {screen.x, screen.y - c.shortBy};
        fade.color = {0, 0, 0, c.alpha};
        QuadsProvider overlay(0, {fade});
        renderer.AddOverlayProvider(&overlay);
        sim.Step();
        EXPECT_EQ(!renderer.LastFrame().items.empty(), c.worldDrawn);
        renderer.RemoveOverlayProvider(&overlay);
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

TEST(TextPictures, TextsShowingTheSameWordsInOneFontShareAPicture) {
    TextPictures pictures;
    TextMesh a("?"), b("?"), other("!"), bigger("?");
    bigger.fontPixels = 96;
    const Texture* shared = a.Refresh(pictures);
    EXPECT_EQ(b.Refresh(pictures), shared) << "one picture for both, so they can be drawn together";
    EXPECT_NE(other.Refresh(pictures), shared);
    EXPECT_NE(bigger.Refresh(pictures), shared);
    a.text = "?!";
    EXPECT_NE(a.Refresh(pictures), shared);
    EXPECT_EQ(b.Refresh(pictures), shared) << "another text's change leaves this one's picture as it was";
    EXPECT_EQ(b.RasterCount(), 1);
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
