#include "engine/math/Portable.h"
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {
namespace {

std::uint32_t Add(Mesh& m, Vector3 p, Vector3 n, Vector2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}
void Tri(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
void QuadIdx(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Tri(m, a, b, c);
    Tri(m, a, c, d);
}
MeshRef Named(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    return m;
}
// A flat cap of a y-axis shape at height y, facing up (+1) or down (-1).
void Cap(Mesh& m, float radius, float y, float facing, int segments) {
    std::uint32_t centre = Add(m, {0, y, 0}, {0, facing, 0}, {0.5f, 0.5f});
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * i / segments;
        float c = portable::Cos(a), s = portable::Sin(a);
        Add(m, {c * radius, y, s * radius}, {0, facing, 0}, {0.5f + c * 0.5f, 0.5f + s * 0.5f});
    }
    for (int i = 0; i < segments; ++i) Tri(m, centre, centre + 1 + i, centre + 2 + i);
}
}  // namespace

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vector3::Zero());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vector3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
        Vector3 n = (b - a).Cross(c - a);
        for (int k = 0; k < 3; ++k) normals[indices[i + k]] += n;
    }
    for (auto& n : normals) n = n.Normalized();
    Changed();
}

Vector3 Mesh::BoundsMin() const {
    if (positions.empty()) return {};
    Vector3 r = positions[0];
    for (auto p : positions) r = {std::min(r.x, p.x), std::min(r.y, p.y), std::min(r.z, p.z)};
    return r;
}
Vector3 Mesh::BoundsMax() const {
    if (positions.empty()) return {};
    Vector3 r = positions[0];
    for (auto p : positions) r = {std::max(r.x, p.x), std::max(r.y, p.y), std::max(r.z, p.z)};
    return r;
}

const Mesh::Bounds& Mesh::CullingBounds() const {
    if (boundsVersion_ == version_) return bounds_;
    Vector3 lo = BoundsMin(), hi = BoundsMax();
    bounds_.boxMin = lo;
    bounds_.boxMax = hi;
    bounds_.center = (lo + hi) * 0.5f;
    float r2 = 0;
    for (auto p : positions) r2 = std::max(r2, (p - bounds_.center).SqrLength());
    bounds_.radius = std::sqrt(r2);
    boundsVersion_ = version_;
    return bounds_;
}

namespace meshes {

MeshRef Sphere(float radius, int segments, int rings) {
    auto m = Named("Sphere");
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / rings;
        float phi = v * kPi;
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / segments;
            float theta = u * 2 * kPi;
            float sinPhi = portable::Sin(phi);
            Vector3 n{sinPhi * portable::Cos(theta), -portable::Cos(phi), sinPhi * portable::Sin(theta)};
            Add(*m, n * radius, n, {u, v});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            std::uint32_t a = r * row + s;
            QuadIdx(*m, a, a + 1, a + row + 1, a + row);
        }
    return m;
}

MeshRef Torus(float majorRadius, float minorRadius, int segments, int sides) {
    auto m = Named("Torus");
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    for (int i = 0; i <= segments; ++i) {
        float u = static_cast<float>(i) / segments;
        float a = u * 2 * kPi;
        Vector3 centre{portable::Cos(a) * majorRadius, portable::Sin(a) * majorRadius, 0};
        Vector3 out{portable::Cos(a), portable::Sin(a), 0};
        for (int j = 0; j <= sides; ++j) {
            float v = static_cast<float>(j) / sides;
            float b = v * 2 * kPi;
            Vector3 n = out * portable::Cos(b) + Vector3{0, 0, 1} * portable::Sin(b);
            Add(*m, centre + n * minorRadius, n, {u, v});
        }
    }
    const auto row = static_cast<std::uint32_t>(sides + 1);
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            std::uint32_t a = i * row + j;
            QuadIdx(*m, a, a + row, a + row + 1, a + 1);
        }
    return m;
}

MeshRef Box(Vector3 size) {
    auto m = Named("Box");
    Vector3 h = size * 0.5f;
    const Vector3 axes[6][3] = {  // normal, u axis, v axis
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    for (auto& f : axes) {
        Vector3 n = f[0], u = f[1], v = f[2];
        auto corner = [&](float su, float sv) {
            Vector3 p = n + u * su + v * sv;
            return Add(*m, p.Scale(h), n, {(su + 1) * 0.5f, (sv + 1) * 0.5f});
        };
        std::uint32_t a = corner(-1, -1), b = corner(1, -1), c = corner(1, 1), d = corner(-1, 1);
        QuadIdx(*m, a, b, c, d);
    }
    return m;
}

MeshRef Cylinder(float radius, float height, int segments) {
    auto m = Named("Cylinder");
    segments = std::max(segments, 3);
    float h = height * 0.5f;
    for (int i = 0; i <= segments; ++i) {
        float u = static_cast<float>(i) / segments;
        float a = u * 2 * kPi;
        Vector3 n{portable::Cos(a), 0, portable::Sin(a)};
        Add(*m, {n.x * radius, -h, n.z * radius}, n, {u, 0});
        Add(*m, {n.x * radius, h, n.z * radius}, n, {u, 1});
    }
    for (int i = 0; i < segments; ++i) {
        std::uint32_t a = 2 * i;
        QuadIdx(*m, a, a + 2, a + 3, a + 1);
    }
    Cap(*m, radius, h, 1, segments);
    Cap(*m, radius, -h, -1, segments);
    return m;
}

MeshRef Cone(float radius, float height, int segments) {
    auto m = Named("Cone");
    segments = std::max(segments, 3);
    float h = height * 0.5f;
    float slope = radius / height;
    for (int i = 0; i <= segments; ++i) {
        float u = static_cast<float>(i) / segments;
        float a = u * 2 * kPi;
        Vector3 n = Vector3{portable::Cos(a), slope, portable::Sin(a)}.Normalized();
        Add(*m, {portable::Cos(a) * radius, -h, portable::Sin(a) * radius}, n, {u, 0});
        Add(*m, {0, h, 0}, n, {u, 1});
    }
    for (int i = 0; i < segments; ++i) Tri(*m, 2 * i, 2 * i + 1, 2 * i + 2);
    Cap(*m, radius, -h, -1, segments);
    return m;
}

MeshRef Plane(float width, float depth, int subdivisionsX, int subdivisionsZ) {
    auto m = Named("Plane");
    subdivisionsX = std::max(subdivisionsX, 1);
    subdivisionsZ = std::max(subdivisionsZ, 1);
    for (int z = 0; z <= subdivisionsZ; ++z)
        for (int x = 0; x <= subdivisionsX; ++x) {
            float u = static_cast<float>(x) / subdivisionsX, v = static_cast<float>(z) / subdivisionsZ;
            Add(*m, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
        }
    const auto row = static_cast<std::uint32_t>(subdivisionsX + 1);
    for (int z = 0; z < subdivisionsZ; ++z)
        for (int x = 0; x < subdivisionsX; ++x) {
            std::uint32_t a = z * row + x;
            QuadIdx(*m, a, a + row, a + row + 1, a + 1);
        }
    return m;
}

MeshRef Disc(float radius, int segments) {
    auto m = Named("Disc");
    Cap(*m, radius, 0, 1, std::max(segments, 3));
    return m;
}

MeshRef Quad(float width, float height) {
    auto m = Named("Quad");
    float w = width * 0.5f, h = height * 0.5f;
    Vector3 n{0, 0, -1};
    std::uint32_t a = Add(*m, {-w, -h, 0}, n, {0, 0}), b = Add(*m, {w, -h, 0}, n, {1, 0});
    std::uint32_t c = Add(*m, {w, h, 0}, n, {1, 1}), d = Add(*m, {-w, h, 0}, n, {0, 1});
    QuadIdx(*m, a, b, c, d);
    return m;
}

}  // namespace meshes
}  // namespace engine
