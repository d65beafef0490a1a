/*
 * Checks generated meshes by measuring their vertices, without rendering. A common helper tests
 * the array structure of the whole list of shapes, and the other tests measure what is particular
 * to a shape: radii, placement on the ball, closed edges or wave heights. The ball, of radius 0.5
 * about the origin, is the yardstick for the face parts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "game/art/Art.h"

namespace {
using engine::Mesh;
using engine::Vector3;
namespace art = flonkit::art;

// Arrays of matching lengths, whole triangles, indices in range, unit normals.
void ExpectWellFormed(const Mesh& m) {
    // A failed ASSERT returns from this helper only, so the calling loop goes on to the next mesh.
    // Inside the helper it stops the later checks from running on a mesh with no vertices.
    ASSERT_GT(m.VertexCount(), 0u);
    EXPECT_EQ(m.normals.size(), m.VertexCount());
    EXPECT_EQ(m.uvs.size(), m.VertexCount());
    // Vertex colours are optional, but if present there must be one for each vertex.
    if (!m.colors.empty()) {
        EXPECT_EQ(m.colors.size(), m.VertexCount());
    }
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (auto i : m.indices) ASSERT_LT(i, m.VertexCount());
    for (const Vector3& n : m.normals) ASSERT_NEAR(n.Length(), 1, 1e-3f);
}

float Radius(Vector3 p) { return p.Length(); }

TEST(Meshes, EveryShapeIsWellFormed) {
    std::vector<std::pair<std::string, engine::MeshRef>> all = {
        {"ball", art::BallMesh()},         {"eyes", art::EyesMesh()},        {"eyebrows", art::EyebrowsMesh()},
        {"hoop", art::HoopMesh()},         {"net", art::HoopNetMesh()},      {"cube", art::CubeEndMesh()},
        {"gem", art::GemMesh()},           {"water", art::WaterMesh()},      {"leaf", art::LilyLeafMesh()},
        {"flower", art::FlowerMesh()},     {"bubble", art::BubbleMesh()},    {"spikes", art::BubbleSpikesMesh()},
        {"water with skirts", art::WaterMesh(120, 76, 20, 12, 120)}};
    for (std::string_view part : art::FacePartNames()) all.emplace_back(std::string(part), art::FacePartMesh(part));
    for (auto& [name, mesh] : all) {
        SCOPED_TRACE(name);
        // Checked before the dereference below; a null mesh ends the whole test.
        ASSERT_NE(mesh, nullptr);
        ExpectWellFormed(*mesh);
    }
}

TEST(Meshes, TheBallHasRadiusOneHalfAndItsFaceLooksForward) {
    auto ball = art::BallMesh();
    for (const Vector3& p : ball->positions) ASSERT_NEAR(Radius(p), 0.5f, 1e-4f);
    auto eyes = art::EyesMesh();
    float maxOut = 0;
    for (const Vector3& p : eyes->positions) {
        // +z is forward, so this also rules out an eye placed on the back or the side.
        ASSERT_GT(p.z, 0.2f);  // both eyes on the face
        maxOut = std::max(maxOut, Radius(p));
    }
    EXPECT_GT(maxOut, 0.5f);  // they bulge out of the ball
    EXPECT_LT(maxOut, 0.6f);
    // An eye's texture coordinates are those of the ball under it.
    for (std::size_t i = 0; i < eyes->positions.size(); ++i) {
        // Maps the texture coordinate back to a direction on the ball and compares it with the
        // direction of the vertex. Bulging changes a vertex's distance but not its direction, so
        // the two must agree.
        Vector3 back = art::BallDirectionAt(eyes->uvs[i]);
        ASSERT_NEAR((back - eyes->positions[i].Normalized()).Length(), 0, 1e-3f);
    }
    auto brows = art::EyebrowsMesh();
    for (const Vector3& p : brows->positions) {
        ASSERT_GT(p.z, 0.2f);
        // EyeDirection has length 1 on the unit sphere, so times the ball's radius of 0.5 it gives
        // the eye's height on the surface.
        ASSERT_GT(p.y, art::EyeDirection(false).y * 0.5f);  // above the eyes
    }
}

TEST(Meshes, FacePartsSitOnTheBallWhereTheirAnimalHasThem) {
    enum Where { Front, Top, Sides };
    struct Case {
        const char* name;
        Where where;
    };
    const Case cases[] = {{"birdHair", Top},    {"birdMouth", Front},   {"cowBurun", Front},    {"cowEars", Sides},
                          {"cowHorn", Top},      {"duckMouth", Front},   {"giraffeBurun", Front}, {"giraffeEar", Sides},
                          {"giraffeHorn", Top},  {"ladybugHorn", Top},   {"pandaBurun", Front},  {"pandaEar", Top},
                          {"pigBurun", Front},   {"pigEars", Top},       {"sealionMouth", Front}};
    // Makes a newly added face part fail here until it gets a row in the table.
    ASSERT_EQ(art::FacePartNames().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = art::FacePartMesh(c.name);
        ASSERT_NE(m, nullptr);
        Vector3 sum{};
        float outMost = 0;
        for (const Vector3& p : m->positions) {
            sum += p;
            outMost = std::max(outMost, Radius(p));
        }
        // The average vertex tells which side of the ball a part sits on, even when single
        // vertices reach elsewhere.
        Vector3 mean = sum / static_cast<float>(m->VertexCount());
        EXPECT_GT(outMost, 0.52f);  // sticks out of the ball
        EXPECT_LT(outMost, 0.95f);  // but stays a face part
        switch (c.where) {
            case Front: EXPECT_GT(mean.z, 0.35f); break;
            case Top: EXPECT_GT(mean.y, 0.3f); break;
            // For a left and right pair the average cancels out to x = 0, so it cannot show that
            // the parts are at the sides. The reach beyond the ball's radius of 0.5 shows it
            // instead.
            case Sides: EXPECT_NEAR(mean.x, 0, 0.02f); EXPECT_GT(m->BoundsMax().x, 0.5f); break;
        }
        // Pairs of ears and horns are mirror images: as far left as right.
        EXPECT_NEAR(m->BoundsMax().x, -m->BoundsMin().x, 0.01f);
    }
    // An unknown name gives null and not some default part.
    EXPECT_EQ(art::FacePartMesh("cowTail"), nullptr);
}

TEST(Meshes, TheHoopIsALyingRimOfTheGivenRadii) {
    auto hoop = art::HoopMesh(art::kHoopMajorRadius, art::kHoopMinorRadius);
    float inner = 10, outer = 0, top = 0;
    for (const Vector3& p : hoop->positions) {
        // Distance from the vertical axis. For a ring lying flat it runs from the major radius
        // minus the minor one to their sum, and the height reaches the minor radius.
        float flat = std::hypot(p.x, p.z);
        inner = std::min(inner, flat);
        outer = std::max(outer, flat);
        top = std::max(top, std::fabs(p.y));
    }
    EXPECT_NEAR(inner, art::kHoopMajorRadius - art::kHoopMinorRadius, 1e-3f);
    EXPECT_NEAR(outer, art::kHoopMajorRadius + art::kHoopMinorRadius, 1e-3f);
    EXPECT_NEAR(top, art::kHoopMinorRadius, 1e-3f);
    auto net = art::HoopNetMesh();
    // The net hangs from y = 0 and is exactly one unit long.
    EXPECT_NEAR(net->BoundsMax().y, 0, 1e-4f);
    EXPECT_NEAR(net->BoundsMin().y, -1, 1e-4f);
}

TEST(Meshes, TheGemIsAClosedSolidWithFlatOutwardFaces) {
    auto gem = art::GemMesh(0.8f);
    // Weld corners by position, then every edge must be used once in each direction.
    std::map<std::tuple<long, long, long>, int> ids;
    // Flat shading needs separate vertices for each face, so indices alone cannot show that two
    // faces share a corner. Positions rounded to 1/10000 act as the key, and emplace returns the
    // existing number when that corner was seen before.
    auto id = [&](const Vector3& p) {
        auto key = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
        return ids.emplace(key, static_cast<int>(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    const auto& idx = gem->indices;
    Vector3 centre = (gem->BoundsMin() + gem->BoundsMax()) * 0.5f;
    for (std::size_t t = 0; t < idx.size(); t += 3) {
        Vector3 a = gem->positions[idx[t]], b = gem->positions[idx[t + 1]], c = gem->positions[idx[t + 2]];
        int ia = id(a), ib = id(b), ic = id(c);
        // Edges are stored with their direction. In a closed solid with consistent winding,
        // neighbouring triangles run along a shared edge in opposite directions, so each directed
        // edge occurs once and its reverse exists. A hole would leave an edge without its reverse.
        ++edges[{ia, ib}], ++edges[{ib, ic}], ++edges[{ic, ia}];
        Vector3 faceNormal = (b - a).Cross(c - a).Normalized();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR((gem->normals[idx[t + k]] - faceNormal).Length(), 0, 1e-4f);
        // The vector from the solid's centre to the triangle's middle points outwards, so a
        // positive dot product means the winding does too.
        EXPECT_GT(faceNormal.Dot((a + b + c) / 3 - centre), 0);
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
    }
    EXPECT_NEAR(gem->BoundsMax().x - gem->BoundsMin().x, 0.8f, 0.01f);
}

TEST(Meshes, WavesMoveTheWaterAndNeighbouringPlanesMeet) {
    auto a = art::WaterMesh(20, 10, 20, 10), b = art::WaterMesh(20, 10, 20, 10);
    // Both planes are 10 deep, so a covers z = -2 to 8 and b covers -12 to -2. With 20 cells
    // across, a row has 21 vertices; the first row of a and the last row of b lie on the shared
    // line z = -2.
    const Vector3 originA{0, 0, 3}, originB{0, 0, -7};  // b lies just behind a
    std::uint64_t before = a->Version();
    art::WaveWater(*a, 1.5f, originA);
    art::WaveWater(*b, 1.5f, originB);
    // The positions are rewritten in place, and the version is what shows that the mesh has
    // changed.
    EXPECT_GT(a->Version(), before);
    float lowest = 1, highest = -1;
    for (const Vector3& p : a->positions) {
        // Heights come from world coordinates, the vertex plus its plane's origin. Using local
        // coordinates would give both planes the same pattern and open a step where they meet.
        EXPECT_NEAR(p.y, art::WaveHeight(p.x + originA.x, p.z + originA.z, 1.5f), 1e-5f);
        lowest = std::min(lowest, p.y), highest = std::max(highest, p.y);
    }
    EXPECT_GT(highest - lowest, 0.05f);  // it does swell
    EXPECT_LT(highest - lowest, 0.6f);   // gently
    // The back edge of a (z = -5 + 3) and the front edge of b (z = 5 - 7) are the same line.
    for (std::size_t i = 0; i <= 20; ++i) EXPECT_NEAR(a->positions[i].y, b->positions[b->VertexCount() - 21 + i].y, 1e-5f);
    // Later, the swell has moved on.
    Mesh later = *a;
    // Works on a copy, so that the heights of a at 1.5 seconds remain for the comparison.
    art::WaveWater(later, 2.5f, originA);
    EXPECT_NE(later.positions[50].y, a->positions[50].y);
}

TEST(Meshes, SpikesStandOutOfTheBubble) {
    auto spikes = art::BubbleSpikesMesh(0.5f, 14);
    float outMost = 0, inMost = 10;
    for (const Vector3& p : spikes->positions) outMost = std::max(outMost, Radius(p)), inMost = std::min(inMost, Radius(p));
    EXPECT_GT(outMost, 0.7f);
    EXPECT_GT(inMost, 0.35f);
    // The spikes' lowest vertices lie inside the bubble's radius of 0.5, so no gap shows at their
    // base.
    EXPECT_LT(inMost, 0.5f);  // rooted in the bubble
    auto leaf = art::LilyLeafMesh(1.0f);
    EXPECT_NEAR(leaf->BoundsMax().z, 1.0f, 0.01f);
    EXPECT_LT(leaf->BoundsMax().x, 0.999f);  // the notch takes the +x edge away
}

}  // namespace
