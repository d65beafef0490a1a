// The game's shapes, built in code: the ball with its eyes, eyebrows and the animals' face
// parts, the hoop with its net, the laser's end cube, the gem, the water with its waves, the
// lily leaf and its flower, the bubble and its spikes. Ball parts are placed around a ball of
// radius 0.5 at the origin facing +z, so each goes on a child object at local (0, 0, 0).
// Parts that need colours carry them as vertex colours: draw them with a white lit material.
#pragma once

#include <span>
#include <string_view>

#include "engine/render/Mesh.h"

namespace flonkit::art {

// The ball's body: a uv sphere of radius 0.5 that the costume skins are painted for.
engine::MeshRef BallMesh();
// Both eyes in one mesh ("eyes"): bulging lenses whose texture coordinates are those of the
// ball beneath them (see EyesOpenTexture). No vertex colours: they take the eyes material.
engine::MeshRef EyesMesh();
// Both eyebrows in one mesh ("kaşes"): small dark bars above the eyes.
engine::MeshRef EyebrowsMesh();

// The fifteen optional face parts by their costume field names: "birdHair", "birdMouth",
// "cowBurun", "cowEars", "cowHorn", "duckMouth", "giraffeBurun", "giraffeEar", "giraffeHorn",
// "ladybugHorn", "pandaBurun", "pandaEar", "pigBurun", "pigEars", "sealionMouth".
std::span<const std::string_view> FacePartNames();
// The mesh of a face part (both ears, both horns, etc. in one mesh); nullptr for an unknown name.
engine::MeshRef FacePartMesh(std::string_view name);

// A basket rim lying in the x-z plane around y: tube centre `majorRadius` from the axis, tube
// radius `minorRadius`; orange with lighter stripes.
inline constexpr float kHoopMajorRadius = 1.4f;
inline constexpr float kHoopMinorRadius = 0.12f;
engine::MeshRef HoopMesh(float majorRadius = kHoopMajorRadius, float minorRadius = kHoopMinorRadius);
// The net hanging under the rim: an open funnel from the rim's radius at y = 0 down to 0.65 of
// it at y = -1, with uvs for NetTexture (u around, v downwards). Draw it transparent with back
// faces shown: it has one side.
engine::MeshRef HoopNetMesh(float majorRadius = kHoopMajorRadius);
// The laser's end piece: a cube of side `size`.
engine::MeshRef CubeEndMesh(float size = 0.3f);

// A cut jewel about `size` across: an eight-sided brilliant with a flat table, crown and a
// pointed pavilion; flat normals (each face its own vertices) and slightly varied vertex
// greys per facet so that it glints. Closed.
engine::MeshRef GemMesh(float size = 0.8f);

// Water: a plane in x-z facing +y, `cellsX` x `cellsZ` cells, and with a `skirt` one cell
// that wide at either side (seen only beside the picture, on a wide window). Animate with
// WaveWater.
engine::MeshRef WaterMesh(float width = 120, float depth = 76, int cellsX = 20, int cellsZ = 12, float skirt = 0);
// Sets every vertex height to the swell at time `t` (seconds) and fixes its normal; `origin`
// is the plane's world position so that neighbouring planes meet without a step. Calls
// Changed(). About 20 ns a vertex.
void WaveWater(engine::Mesh& water, float t, engine::Vector3 origin = {});
// The swell's height at a world point and time (what WaveWater puts at each vertex).
float WaveHeight(float x, float z, float t);

// A water-lily leaf of radius `radius` in the x-z plane facing +y, with a wedge cut out
// towards +x and a thin rim, planar uvs for LeafTexture.
engine::MeshRef LilyLeafMesh(float radius = 1.0f);
// A lotus flower about 0.5 across standing on y = 0: two rings of pink-white petals round a
// yellow heart.
engine::MeshRef FlowerMesh();

// The bubble: a sphere of `radius` (use a transparent material with BubbleTexture).
engine::MeshRef BubbleMesh(float radius = 0.5f);
// Steel spikes standing out of a bubble of `radius`: `count` cones spread over the sphere.
engine::MeshRef BubbleSpikesMesh(float radius = 0.5f, int count = 14);

}  // namespace flonkit::art
