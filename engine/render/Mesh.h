// Triangle meshes: positions, normals, uvs, vertex colours and indices, shared between
// renderers (MeshRef). The GPU copy is made by the backend at first draw and after Changed().
// Builders make the procedural shapes the game is drawn with; custom meshes fill the arrays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

class Mesh {
public:
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;  // one per position, or empty (then computed by RecalculateNormals)
    std::vector<Vector2> uvs;      // one per position, or empty (all 0)
    std::vector<Color> colors;     // one per position, or empty (all white)
    std::vector<std::uint32_t> indices;  // triangles, three per face

    std::size_t VertexCount() const { return positions.size(); }
    std::size_t TriangleCount() const { return indices.size() / 3; }
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    // Tells the backend the arrays changed: they are uploaded again before the next draw.
    void Changed() { ++version_; }
    std::uint64_t Version() const { return version_; }
    // Local bounds of the positions (both zero for an empty mesh).
    Vector3 BoundsMin() const;
    Vector3 BoundsMax() const;
    // A sphere and a box around all positions, kept until the next Changed() (the renderer culls
    // with them: the sphere is quick, the box tells a long flat plane from what is above it).
    struct Bounds {
        Vector3 center;  // of the sphere
        float radius = 0;
        Vector3 boxMin, boxMax;
    };
    const Bounds& CullingBounds() const;

    // Owned by the render backend.
    mutable std::uint32_t backendHandle = 0;
    mutable std::uint64_t backendVersion = 0;

private:
    std::uint64_t version_ = 1;
    mutable Bounds bounds_;
    mutable std::uint64_t boundsVersion_ = 0;
};

using MeshRef = std::shared_ptr<Mesh>;

// Procedural shapes, centred on the origin, y up, in world units.
namespace meshes {
// A uv sphere: `segments` around y, `rings` from pole to pole.
MeshRef Sphere(float radius = 0.5f, int segments = 32, int rings = 16);
// A ring in the x-y plane around z (a hoop seen from the side), tube of `minorRadius`.
MeshRef Torus(float majorRadius = 1.0f, float minorRadius = 0.1f, int segments = 48, int sides = 12);
MeshRef Box(Vector3 size = {1, 1, 1});
// Along y, from -height/2 to +height/2, with caps.
MeshRef Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
// Base at y = -height/2, tip at +height/2.
MeshRef Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
// In the x-z plane facing +y, with `subdivisions` cells per side (water ripples move its vertices).
MeshRef Plane(float width = 10, float depth = 10, int subdivisionsX = 1, int subdivisionsZ = 1);
// A filled circle in the x-z plane facing +y.
MeshRef Disc(float radius = 0.5f, int segments = 32);
// A unit square in the x-y plane facing -z (towards a camera looking along +z), uvs 0..1.
MeshRef Quad(float width = 1, float height = 1);
}  // namespace meshes

}  // namespace engine
