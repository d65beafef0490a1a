// Merging the world's items into fewer draws: what a merged item holds (world-space vertices,
// colours, normals), where a merge must break (another look, another reach), and the order of
// blended items where they overlap. The frame's view-projection is the identity, so a position's
// x and y are where it lands in the picture (-1..1).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Simulation.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldBatcher.h"
#include "TestScene.h"

namespace {
using namespace engine;

// A small triangle around (x, y), in one colour per corner.
MeshRef Triangle(float x, float y, float size = 0.1f) {
    auto m = std::make_shared<Mesh>();
    m->positions = {{x - size, y - size, 0}, {x + size, y - size, 0}, {x, y + size, 0}};
    m->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m->colors = {{1, 0.5f, 0.5f, 1}, {0.5f, 1, 0.5f, 1}, {0.5f, 0.5f, 1, 0.5f}};
    m->indices = {0, 1, 2};
    return m;
}

// A picture with bars above and below it, unless the test takes them away.
struct Frame {
    RenderFrame frame;
    std::vector<MeshRef> meshes;

    Frame() {
        frame.screenWidth = 100;
        frame.screenHeight = 200;
        const int picture[4] = {0, 25, 100, 150};
        std::copy(picture, picture + 4, frame.viewport);
    }

    DrawItem& Add(MeshRef mesh, ShaderKind kind = ShaderKind::Lit, const Texture* texture = nullptr) {
        DrawItem d;
        d.mesh = mesh.get();
        d.indexCount = static_cast<std::uint32_t>(mesh->indices.size());
        d.kind = kind;
        d.texture = texture;
        d.queue = kind == ShaderKind::Lit || kind == ShaderKind::Unlit ? kQueueOpaque : kQueueTransparent;
        meshes.push_back(std::move(mesh));
        return frame.items.emplace_back(d);
    }
    const std::vector<DrawItem>& Batched() {
        WorldBatcher().Batch(frame);
        return frame.items;
    }
    // The vertices a merged (dynamic) item draws, in its index order.
    std::vector<WorldVertex> VerticesOf(const DrawItem& d) const {
        std::vector<WorldVertex> out;
        for (std::uint32_t k = 0; k < d.indexCount; ++k)
            out.push_back(frame.dynamicVertices[frame.dynamicIndices[d.firstIndex + k]]);
        return out;
    }
};

TEST(WorldBatcher, AMergedItemHoldsItsMembersInWorldSpaceInTheirColours) {
    Frame f;
    const Matrix4 aModel = Matrix4::TRS({0.5f, 0.25f, 0}, Quaternion::Euler(0, 0, 90), {2, 2, 2});
    DrawItem& a = f.Add(Triangle(0, 0));
    a.model = aModel;
    a.color = {0.5f, 1, 1, 1};
    f.Add(Triangle(-0.5f, 0)).color = {1, 1, 1, 0.5f};
    const std::vector<DrawItem>& out = f.Batched();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].mesh, nullptr);
    EXPECT_EQ(out[0].color, Color::White()) << "the colours went into the vertices";
    const std::vector<WorldVertex> v = f.VerticesOf(out[0]);
    ASSERT_EQ(v.size(), 6u);
    const Mesh& ta = *f.meshes[0];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Vector3 p = aModel.MultiplyPoint(ta.positions[i]);
        EXPECT_NEAR(v[i].position[0], p.x, 1e-6f);
        EXPECT_NEAR(v[i].position[1], p.y, 1e-6f);
        EXPECT_FLOAT_EQ(v[i].color[0], ta.colors[i].r * 0.5f);
        EXPECT_FLOAT_EQ(v[i].color[3], ta.colors[i].a);
        // Turned about z, the normal still faces +z (the program normalises its length).
        EXPECT_NEAR(v[i].normal[0], 0, 1e-6f);
        EXPECT_GT(v[i].normal[2], 0);
        EXPECT_FLOAT_EQ(v[3 + i].position[0], f.meshes[1]->positions[i].x);
        EXPECT_FLOAT_EQ(v[3 + i].color[3], f.meshes[1]->colors[i].a * 0.5f);
    }
}

TEST(WorldBatcher, MergesOnlyWhatLooksTheSame) {
    Texture leaf(Image(2, 2, Color::White())), net(Image(2, 2, Color::White()));
    struct Case {
        const char* what;
        ShaderKind kindA, kindB;
        const Texture *textureA, *textureB;
        int queueB;  // 0: the kind's own
        std::size_t draws;
    };
    const Case cases[] = {
        {"same material", ShaderKind::Lit, ShaderKind::Lit, &leaf, &leaf, 0, 1},
        {"another texture", ShaderKind::Lit, ShaderKind::Lit, &leaf, &net, 0, 2},
        {"textured and plain", ShaderKind::Lit, ShaderKind::Lit, &leaf, nullptr, 0, 2},
        {"lit and unlit", ShaderKind::Lit, ShaderKind::Unlit, nullptr, nullptr, 0, 1},
        {"opaque and blended", ShaderKind::Lit, ShaderKind::Transparent, nullptr, nullptr, 0, 2},
        {"blended and added", ShaderKind::Transparent, ShaderKind::Additive, nullptr, nullptr, 0, 2},
        {"blended, lit or not", ShaderKind::Transparent, ShaderKind::TransparentLit, nullptr, nullptr, 0, 1},
        {"another opaque queue", ShaderKind::Lit, ShaderKind::Lit, nullptr, nullptr, 2450, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        f.Add(Triangle(-0.5f, 0), c.kindA, c.textureA);
        DrawItem& b = f.Add(Triangle(0.5f, 0), c.kindB, c.textureB);
        if (c.queueB) b.queue = c.queueB;
        EXPECT_EQ(f.Batched().size(), c.draws);
    }
}

TEST(WorldBatcher, AnUnlitMemberOfALitMergeHasNoNormal) {
    Frame f;
    f.Add(Triangle(-0.5f, 0), ShaderKind::Unlit);
    f.Add(Triangle(0.5f, 0), ShaderKind::Lit);
    const std::vector<DrawItem>& out = f.Batched();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, ShaderKind::Lit);
    const std::vector<WorldVertex> v = f.VerticesOf(out[0]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v[i].normal[2], 0) << "the unlit one, first";
        EXPECT_EQ(v[3 + i].normal[2], 1);
    }
}

TEST(WorldBatcher, WhatReachesIntoTheBarsMergesOnlyWithWhatFitsThePicture) {
    struct Case {
        const char* what;
        bool wideA;
        float xB;  // the second one's place: 0.95 sticks out of the picture
        bool wideB;
        std::size_t draws;
        bool bars = true;
    };
    const Case cases[] = {
        {"neither goes into the bars", false, 0.5f, false, 1},
        {"into the bars, and one inside the picture", true, 0.5f, false, 1},
        {"into the bars, and one cut at the picture's edge", true, 0.95f, false, 2},
        {"both cut at the edge", false, 0.95f, false, 1},
        {"both into the bars", true, 0.95f, true, 1},
        {"a picture without bars", true, 0.95f, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        if (!c.bars) {
            const int whole[4] = {0, 0, 100, 200};
            std::copy(whole, whole + 4, f.frame.viewport);
        }
        f.Add(Triangle(-0.95f, 0)).wide = c.wideA;
        f.Add(Triangle(c.xB, 0)).wide = c.wideB;
        const std::vector<DrawItem>& out = f.Batched();
        ASSERT_EQ(out.size(), c.draws);
        if (c.draws == 1) {
            EXPECT_EQ(out[0].wide, c.wideA || c.wideB);
        }
    }
}

TEST(WorldBatcher, BlendedItemsKeepTheirOrderWhereTheyOverlap) {
    Texture glass(Image(2, 2, Color::White())), smoke(Image(2, 2, Color::White()));
    // Back to front: glass, smoke, glass again; the second glass over the smoke or beside it.
    for (bool overlap : {true, false}) {
        SCOPED_TRACE(overlap ? "the second glass over the smoke" : "beside it");
        Frame f;
        f.Add(Triangle(-0.6f, 0), ShaderKind::Transparent, &glass).depth = 3;
        f.Add(Triangle(0, 0), ShaderKind::Transparent, &smoke).depth = 2;
        f.Add(Triangle(overlap ? 0.05f : 0.6f, 0), ShaderKind::Transparent, &glass).depth = 1;
        const std::vector<DrawItem>& out = f.Batched();
        if (overlap) {
            ASSERT_EQ(out.size(), 3u);
            EXPECT_EQ(out[1].texture, &smoke);
            EXPECT_EQ(out[2].texture, &glass) << "still over the smoke";
        } else {
            ASSERT_EQ(out.size(), 2u);
            EXPECT_EQ(out[0].texture, &glass);
            EXPECT_EQ(out[0].indexCount, 6u) << "both glasses, before the smoke they do not touch";
            EXPECT_EQ(out[1].texture, &smoke);
        }
    }
}

TEST(WorldBatcher, AnOpaqueGroupTakesThePlaceOfItsFirstMember) {
    Texture skin(Image(2, 2, Color::White()));
    Frame f;
    f.Add(Triangle(-0.5f, 0)).depth = 1;  // nearest first, as they come sorted
    f.Add(Triangle(0, 0), ShaderKind::Lit, &skin).depth = 2;
    f.Add(Triangle(0.5f, 0)).depth = 3;
    const MeshRef skinMesh = f.meshes[1];
    const std::vector<DrawItem>& out = f.Batched();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].mesh, nullptr);
    EXPECT_EQ(out[0].depth, 1);
    EXPECT_EQ(out[1].mesh, skinMesh.get()) << "a look of one is drawn as it was";
}

TEST(WorldBatcher, LinesMergeWithTheirOwnColours) {
    Frame f;
    // Two lines' quads already in world space, each tinted by its material.
    for (float x : {-0.5f, 0.5f}) {
        auto base = static_cast<std::uint32_t>(f.frame.dynamicVertices.size());
        DrawItem d;
        d.firstIndex = static_cast<std::uint32_t>(f.frame.dynamicIndices.size());
        for (float dy : {0.0f, 0.2f})
            for (float dx : {0.0f, 0.02f})
                f.frame.dynamicVertices.push_back({{x + dx, dy, 0}, {0, 0, 1}, {0, 0}, {1, 1, 1, 1}});
        f.frame.dynamicIndices.insert(f.frame.dynamicIndices.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
        d.indexCount = 6;
        d.kind = ShaderKind::Additive;
        d.queue = kQueueTransparent;
        d.color = {1, x < 0 ? 0.2f : 0.8f, 0.2f, 1};
        f.frame.items.push_back(d);
    }
    const std::vector<DrawItem>& out = f.Batched();
    ASSERT_EQ(out.size(), 1u);
    const std::vector<WorldVertex> v = f.VerticesOf(out[0]);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].position[0], -0.5f);
    EXPECT_FLOAT_EQ(v[0].color[1], 0.2f);
    EXPECT_FLOAT_EQ(v[2].position[1], 0.2f);
    EXPECT_FLOAT_EQ(v[6].position[0], 0.5f);
    EXPECT_FLOAT_EQ(v[6].color[1], 0.8f);
    EXPECT_EQ(v[6].normal[2], 0) << "an added glow is not lit";
}

TEST(WorldBatcher, TheTestSceneDrawsBallAndHoopInOneCall) {
    Simulation sim;
    auto parts = render_test::BuildTestScene(sim.GetScene());
    auto& renderer = sim.GetEngine().SystemOf<Renderer>();
    sim.Step();
    const int batched = renderer.DrawCallCount();
    renderer.SetWorldBatching(false);
    sim.Step();
    EXPECT_EQ(batched, renderer.DrawCallCount() - 1) << "the ball and the hoop share a look";
}

}  // namespace
