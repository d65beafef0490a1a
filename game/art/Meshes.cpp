/*
 * Builds meshes by placing copies of a few simple shapes and, where none fits, by writing vertices
 * and triangles directly. A typical maker starts an empty mesh with Named, gets a Frame from
 * Facing or Along, and has Append copy a cached unit shape through it in one flat colour. The
 * cached shapes are shared and only read, while FacePartMesh runs its maker afresh on each call.
 * Water works differently: WaterMesh lays out a flat grid, WaveWater rewrites its heights and
 * normals in place, and WaveHeight gives the same surface at a single point.
 */
#include "game/art/Meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "game/art/BallLayout.h"
#include "game/art/Noise.h"

namespace flonkit::art {
namespace {
using engine::Color;
using engine::kPi;
using engine::Mesh;
using engine::MeshRef;
using engine::Vector2;
using engine::Vector3;

constexpr Color Rgb(float r, float g, float b) { return {r, g, b, 1}; }

// Where a unit primitive goes: an orthonormal right-handed basis, a scale along each of its
// axes and an origin.
struct Frame {
    Vector3 origin;
    Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Vector3 scale{1, 1, 1};

    // Scale is applied along the frame's own axes before turning, so a rolled ellipsoid keeps its
    // shape.
    Vector3 Point(Vector3 p) const { return origin + x * (p.x * scale.x) + y * (p.y * scale.y) + z * (p.z * scale.z); }
    // Normals divide by the scale where points multiply, which keeps them perpendicular to a
    // stretched surface. No scale component may therefore be zero, however thin the part.
    Vector3 Normal(Vector3 n) const {
        return (x * (n.x / scale.x) + y * (n.y / scale.y) + z * (n.z / scale.z)).Normalized();
    }
    // Turns x and y about z by `degrees`.
    Frame Rolled(float degrees) const {
        // A positive angle swings x towards y. Origin, z and scale stay as they were.
        float a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
        Frame f = *this;
        f.x = x * c + y * s;
        f.y = y * c - x * s;
        return f;
    }
};
// z along `forward`, y as close to `up` as it can be.
Frame Facing(Vector3 origin, Vector3 forward, Vector3 scale, Vector3 up = {0, 1, 0}) {
    Frame f;
    f.origin = origin;
    f.z = forward.Normalized();
    // The order up, then forward, makes the basis right-handed: with up +y and forward +z, x comes
    // out as +x.
    f.x = up.Cross(f.z).Normalized();
    // When forward is parallel to up the cross product vanishes, so x is set by hand. That
    // fallback suits the default up; with another up it may not be perpendicular to forward.
    if (f.x.SqrLength() < 1e-6f) f.x = Vector3{1, 0, 0};
    f.y = f.z.Cross(f.x);
    f.scale = scale;
    return f;
}
// y along `axis` (cones and cylinders run along y), x as close to `side` as it can be.
Frame Along(Vector3 origin, Vector3 axis, Vector3 scale, Vector3 side = {1, 0, 0}) {
    Frame f;
    f.origin = origin;
    f.y = axis.Normalized();
    // Removes from side its part along y, leaving the perpendicular rest as x.
    Vector3 x = side - f.y * side.Dot(f.y);
    // If side runs along the axis nothing is left, so world z stands in, made perpendicular to y
    // in the same way.
    if (x.SqrLength() < 1e-6f) x = Vector3{0, 0, 1} - f.y * f.y.z;
    f.x = x.Normalized();
    f.z = f.x.Cross(f.y);
    f.scale = scale;
    return f;
}

// Copies src into dst through the frame. Triangle order is kept as it is, so the frame must be
// right-handed or the faces turn inside out. Missing source normals become straight up and missing
// uvs zero, which keeps the four vertex arrays of dst equally long.
void Append(Mesh& dst, const Mesh& src, const Frame& f, Color color) {
    // Taken before any vertex is added: the source's indices count from zero and must be shifted
    // past what dst already holds.
    auto base = static_cast<std::uint32_t>(dst.positions.size());
    for (std::size_t i = 0; i < src.positions.size(); ++i) {
        dst.positions.push_back(f.Point(src.positions[i]));
        dst.normals.push_back(f.Normal(i < src.normals.size() ? src.normals[i] : Vector3{0, 1, 0}));
        dst.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : Vector2{});
        dst.colors.push_back(color);
    }
    for (auto idx : src.indices) dst.indices.push_back(base + idx);
}

// Radius 1, so a frame's scale gives semi-axes directly. Built on first use and then shared, so it
// must not be modified.
const Mesh& UnitSphere() {
    static const MeshRef m = engine::meshes::Sphere(1.0f, 20, 10);
    return *m;
}
// The eyes are a dozen pixels across on screen.
const Mesh& EyeSphere() {
    static const MeshRef m = engine::meshes::Sphere(1.0f, 12, 8);
    return *m;
}
// Petals are a few pixels long on screen: a coarse ellipsoid is enough.
const Mesh& CoarseSphere() {
    static const MeshRef m = engine::meshes::Sphere(1.0f, 6, 4);
    return *m;
}
// Radius 0.5 and height 1, centred on its middle, so a frame's scale gives the full diameter and
// height, unlike the sphere, where it gives half-widths.
const Mesh& UnitCone() {
    static const MeshRef m = engine::meshes::Cone(0.5f, 1.0f, 16);
    return *m;
}
const Mesh& CoarseCone() {
    static const MeshRef m = engine::meshes::Cone(0.5f, 1.0f, 7);
    return *m;
}
const Mesh& UnitCylinder() {
    static const MeshRef m = engine::meshes::Cylinder(0.5f, 1.0f, 16);
    return *m;
}
// Also one unit across, so a frame's scale gives full edge lengths.
const Mesh& UnitBox() {
    static const MeshRef m = engine::meshes::Box({1, 1, 1});
    return *m;
}

// An ellipsoid with semi-axes `radii` along the frame's axes.
void Ellipsoid(Mesh& m, Frame f, Color c) { Append(m, UnitSphere(), f, c); }
void SmallEllipsoid(Mesh& m, Frame f, Color c) { Append(m, CoarseSphere(), f, c); }
// A cone from `base` along `axis` for `height`, of base radius `radius`, squashed across by `flat`.
void ConeFrom(Mesh& m, Vector3 base, Vector3 axis, float radius, float height, Color c, float flat = 1,
              Vector3 side = {1, 0, 0}, const Mesh& cone = UnitCone()) {
    // Must be of unit length before use: the next line moves half the height along it to get from
    // the base to the cone's centre.
    axis = axis.Normalized();
    Append(m, cone, Along(base + axis * (height / 2), axis, {radius * 2, height, radius * 2 * flat}, side), c);
}
void CylinderFrom(Mesh& m, Vector3 base, Vector3 axis, float radius, float length, Color c, float flat = 1) {
    axis = axis.Normalized();
    Append(m, UnitCylinder(), Along(base + axis * (length / 2), axis, {radius * 2, length, radius * 2 * flat}), c);
}

MeshRef Named(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    return m;
}

// A point on the ball's surface (times `lift`) in a direction.
Vector3 OnBall(Vector3 direction, float lift = 1) { return direction.Normalized() * (kBallRadius * lift); }

// Straight ahead and a little down, shared by the cow, panda and giraffe snouts so that they sit
// at the same spot.
const Vector3 kSnoutDirection = Vector3{0, -0.3f, 0.95f}.Normalized();

// `front` is the middle of the snout's front. The pair lies `spread` to either side along the
// snout's own x, so it follows the snout's tilt.
void Nostrils(Mesh& m, Vector3 front, const Frame& snout, float spread, Color c) {
    for (float side : {-1.0f, 1.0f})
        Ellipsoid(m, Facing(front + snout.x * (side * spread), snout.z, {0.026f, 0.034f, 0.012f}), c);
}

// ---- Face parts ----

MeshRef CowBurun() {
    auto m = Named("cowBurun");
    // The centre lies 0.47 from the ball's centre, just under the 0.5 surface. With a half-depth
    // of 0.09 the snout reaches 0.56, so it stands out by 0.06 and its back stays hidden in the
    // ball.
    Frame snout = Facing(OnBall(kSnoutDirection, 0.94f), kSnoutDirection, {0.2f, 0.13f, 0.09f});
    Ellipsoid(*m, snout, Rgb(1.0f, 0.74f, 0.74f));
    // At 0.075 sideways the snout's surface is about 0.083 deep, so nostrils centred at 0.082 and
    // 0.012 thick stand out by roughly 0.01. Resizing the snout means moving them too.
    Nostrils(*m, snout.origin + snout.z * 0.082f, snout, 0.075f, Rgb(0.38f, 0.12f, 0.16f));
    return m;
}
MeshRef CowEars() {
    auto m = Named("cowEars");
    for (float side : {-1.0f, 1.0f}) {
        Vector3 at{side * 0.48f, 0.2f, 0.0f};
        // The roll has the opposite sign on each side, so both outer ends droop by 15 degrees as
        // mirror images.
        Frame ear = Facing(at, {side * 0.2f, 0, 1}, {0.16f, 0.07f, 0.03f}).Rolled(-side * 15);
        Ellipsoid(*m, ear, side < 0 ? Rgb(0.1f, 0.09f, 0.09f) : Rgb(0.96f, 0.95f, 0.92f));
        Frame inner = ear;
        // Pushed 0.022 forward with a half-depth of 0.012, the pink reaches 0.034, just ahead of
        // the ear's 0.03. Any less and the ear would cover it.
        inner.origin = ear.origin + ear.z * 0.022f + ear.x * (side * 0.015f);
        inner.scale = {0.11f, 0.042f, 0.012f};
        Ellipsoid(*m, inner, Rgb(1.0f, 0.72f, 0.74f));
    }
    return m;
}
MeshRef CowHorn() {
    auto m = Named("cowHorn");
    for (float side : {-1.0f, 1.0f})
        ConeFrom(*m, OnBall({side * 0.42f, 0.86f, 0.05f}, 0.93f), {side * 0.55f, 1, 0}, 0.055f, 0.2f,
                 Rgb(0.95f, 0.9f, 0.74f));
    return m;
}
MeshRef LadybugHorn() {
    auto m = Named("ladybugHorn");
    for (float side : {-1.0f, 1.0f}) {
        // A lift below 1 starts the feeler slightly inside the ball, so no gap shows where the
        // tilted cylinder meets the curved surface.
        Vector3 base = OnBall({side * 0.25f, 0.95f, 0.25f}, 0.96f);
        Vector3 axis = Vector3{side * 0.45f, 1, 0.3f}.Normalized();
        CylinderFrom(*m, base, axis, 0.014f, 0.28f, Rgb(0.07f, 0.06f, 0.06f));
        // The tip's offset repeats the stalk's length of 0.28; change both together.
        Ellipsoid(*m, Facing(base + axis * 0.28f, {0, 0, 1}, {0.042f, 0.042f, 0.042f}), Rgb(0.07f, 0.06f, 0.06f));
    }
    return m;
}
MeshRef PandaBurun() {
    auto m = Named("pandaBurun");
    Frame muzzle = Facing(OnBall(kSnoutDirection, 0.92f), kSnoutDirection, {0.17f, 0.12f, 0.09f});
    Ellipsoid(*m, muzzle, Rgb(0.98f, 0.98f, 0.97f));
    // The nose reaches 0.08 + 0.03 = 0.11 along z, beyond the muzzle's 0.09, and sits a little
    // above its middle.
    Ellipsoid(*m, Facing(muzzle.origin + muzzle.z * 0.08f + muzzle.y * 0.035f, muzzle.z, {0.06f, 0.04f, 0.03f}),
              Rgb(0.08f, 0.08f, 0.09f));
    return m;
}
MeshRef PandaEar() {
    auto m = Named("pandaEar");
    for (float side : {-1.0f, 1.0f})
        Ellipsoid(*m, Facing(OnBall({side * 0.62f, 0.75f, -0.05f}, 0.95f), {side * 0.3f, 0.3f, 1}, {0.13f, 0.13f, 0.07f}),
                  Rgb(0.09f, 0.09f, 0.1f));
    return m;
}
MeshRef BirdHair() {
    auto m = Named("birdHair");
    // Three feathers fan out from one base, tilted left, upright and right, all leaning slightly
    // back.
    for (float tilt : {-28.0f, 0.0f, 28.0f}) {
        float a = tilt * kPi / 180;
        Vector3 axis = Vector3{std::sin(a), std::cos(a), -0.25f}.Normalized();
        Vector3 base = OnBall({0, 1, 0.05f}, 0.95f);
        // The feather is 0.14 long each way from a centre 0.11 up the axis, so 0.03 of it lies
        // below the base and its tip is 0.25 above.
        Ellipsoid(*m, Along(base + axis * 0.11f, axis, {0.045f, 0.14f, 0.02f}), Rgb(0.14f, 0.36f, 0.84f));
    }
    return m;
}
MeshRef BirdMouth() {
    auto m = Named("birdMouth");
    // The base starts inside the ball at z 0.42. The flattening falls on the near-vertical axis,
    // so the beak is 0.085 to each side but only about 0.055 up and down.
    ConeFrom(*m, {0, -0.04f, 0.42f}, {0, -0.12f, 1}, 0.085f, 0.24f, Rgb(1.0f, 0.62f, 0.1f), 0.65f);
    return m;
}
MeshRef GiraffeBurun() {
    auto m = Named("giraffeBurun");
    Frame snout = Facing(OnBall(kSnoutDirection, 0.92f), kSnoutDirection, {0.2f, 0.14f, 0.11f});
    Ellipsoid(*m, snout, Rgb(0.93f, 0.78f, 0.52f));
    Nostrils(*m, snout.origin + snout.z * 0.1f + snout.y * 0.02f, snout, 0.07f, Rgb(0.35f, 0.2f, 0.1f));
    return m;
}
MeshRef GiraffeEar() {
    auto m = Named("giraffeEar");
    for (float side : {-1.0f, 1.0f}) {
        // The roll's sign is the reverse of the cow's, so these ears rise towards their outer
        // ends.
        Frame ear = Facing({side * 0.47f, 0.27f, -0.02f}, {side * 0.2f, 0, 1}, {0.14f, 0.055f, 0.03f}).Rolled(side * 22);
        Ellipsoid(*m, ear, Rgb(0.98f, 0.84f, 0.45f));
        Frame inner = ear;
        inner.origin = ear.origin + ear.z * 0.022f;
        inner.scale = {0.09f, 0.032f, 0.012f};
        Ellipsoid(*m, inner, Rgb(0.95f, 0.66f, 0.6f));
    }
    return m;
}
MeshRef GiraffeHorn() {
    auto m = Named("giraffeHorn");
    for (float side : {-1.0f, 1.0f}) {
        Vector3 base = OnBall({side * 0.22f, 0.97f, -0.1f}, 0.95f);
        Vector3 axis = Vector3{side * 0.15f, 1, -0.1f}.Normalized();
        CylinderFrom(*m, base, axis, 0.032f, 0.2f, Rgb(0.92f, 0.76f, 0.42f));
        Ellipsoid(*m, Facing(base + axis * 0.2f, {0, 0, 1}, {0.05f, 0.05f, 0.05f}), Rgb(0.5f, 0.3f, 0.12f));
    }
    return m;
}
MeshRef PigBurun() {
    auto m = Named("pigBurun");
    Vector3 dir = Vector3{0, -0.2f, 0.98f}.Normalized();
    // A cylinder's scale is in full sizes: 0.26 wide, 0.11 thick and 0.2 high. Centred on the
    // surface, half of its thickness stands out.
    Frame disc = Along(OnBall(dir, 1.0f), dir, {0.26f, 0.11f, 0.2f});
    Append(*m, UnitCylinder(), disc, Rgb(0.98f, 0.6f, 0.66f));
    // Half the thickness is 0.055, so 0.056 puts the nostrils' centres just in front of the flat
    // face.
    Vector3 front = disc.origin + dir * 0.056f;
    for (float side : {-1.0f, 1.0f})
        Ellipsoid(*m, Facing(front + disc.x * (side * 0.045f), dir, {0.022f, 0.038f, 0.01f}), Rgb(0.5f, 0.22f, 0.28f));
    return m;
}
MeshRef PigEars() {
    auto m = Named("pigEars");
    // The side vector lies across the ear in the x-y plane, so the flattening to 0.35 makes the
    // ear thin from front to back rather than from side to side.
    for (float side : {-1.0f, 1.0f})
        ConeFrom(*m, OnBall({side * 0.5f, 0.8f, 0.05f}, 0.92f), {side * 0.7f, 1, 0.25f}, 0.1f, 0.19f,
                 Rgb(1.0f, 0.64f, 0.7f), 0.35f, {side * -0.7f, 1, 0});
    return m;
}
MeshRef DuckMouth() {
    auto m = Named("duckMouth");
    Ellipsoid(*m, Facing({0, -0.08f, 0.47f}, {0, 0, 1}, {0.2f, 0.055f, 0.15f}), Rgb(1.0f, 0.6f, 0.12f));
    // The lower bill is smaller and set further back: it ends at z 0.57 where the upper one ends
    // at 0.62.
    Ellipsoid(*m, Facing({0, -0.135f, 0.45f}, {0, 0, 1}, {0.16f, 0.04f, 0.12f}), Rgb(0.95f, 0.5f, 0.1f));
    return m;
}
MeshRef SealionMouth() {
    auto m = Named("sealionMouth");
    for (float side : {-1.0f, 1.0f}) {
        Ellipsoid(*m, Facing({side * 0.065f, -0.14f, 0.46f}, {0, 0, 1}, {0.09f, 0.075f, 0.07f}), Rgb(0.66f, 0.57f, 0.47f));
        for (int k = -1; k <= 1; ++k) {
            // Each whisker is a thin box 0.17 long centred 0.2 out, so it runs from about 0.115 to
            // 0.285. The roll of 10 degrees times k spreads the three like a fan, mirrored on the
            // other side.
            Frame whisker = Facing({side * 0.2f, -0.13f + 0.03f * static_cast<float>(k), 0.5f}, {0, 0, 1},
                                   {0.17f, 0.008f, 0.008f})
                                .Rolled(side * 10 * static_cast<float>(k));
            Append(*m, UnitBox(), whisker, Rgb(0.12f, 0.1f, 0.09f));
        }
    }
    Ellipsoid(*m, Facing({0, -0.075f, 0.525f}, {0, 0, 1}, {0.055f, 0.038f, 0.03f}), Rgb(0.07f, 0.06f, 0.06f));
    return m;
}

// Paired by position with kFacePartMakers below: a name added, removed or moved here needs the
// same change there, or a name would build another part.
constexpr std::array<std::string_view, 15> kFacePartNames = {
    "birdHair",    "birdMouth",   "cowBurun",   "cowEars",    "cowHorn",   "duckMouth", "giraffeBurun", "giraffeEar",
    "giraffeHorn", "ladybugHorn", "pandaBurun", "pandaEar", "pigBurun",  "pigEars",   "sealionMouth"};
using PartMaker = MeshRef (*)();
constexpr std::array<PartMaker, 15> kFacePartMakers = {
    BirdHair,    BirdMouth,   CowBurun,   CowEars,  CowHorn,  DuckMouth, GiraffeBurun, GiraffeEar,
    GiraffeHorn, LadybugHorn, PandaBurun, PandaEar, PigBurun, PigEars,   SealionMouth};

// A triangle wound so that its normal faces `outward`.
void Face(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, Vector3 outward) {
    // The cross product gives the side the triangle faces as wound; if that points away from
    // `outward`, swapping two corners turns it round.
    Vector3 n = (m.positions[b] - m.positions[a]).Cross(m.positions[c] - m.positions[a]);
    if (n.Dot(outward) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}
// Adds to all four arrays at once so that they stay parallel, and returns the new vertex's index
// for use in triangles.
std::uint32_t Vertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv, Color c) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    m.colors.push_back(c);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}

// One travelling sine: kx and kz are radians per unit of distance, speed is radians per unit of
// time. The amplitudes below add up to 0.22, so the water stays within 0.22 of its rest height.
struct Wave {
    float kx, kz, speed, amplitude;
};
constexpr std::array<Wave, 3> kWaves = {Wave{0.32f, 0.05f, 0.9f, 0.12f}, Wave{-0.11f, 0.41f, 1.3f, 0.07f},
                                        Wave{0.63f, -0.52f, 2.1f, 0.03f}};

}  // namespace

MeshRef BallMesh() {
    auto m = engine::meshes::Sphere(kBallRadius, 32, 16);
    m->name = "bodyBall";
    return m;
}

MeshRef EyesMesh() {
    auto m = Named("eyes");
    for (bool right : {false, true}) {
        Vector3 e = EyeDirection(right);
        // Flattened to 0.6 along the view direction, the eye is 0.063 deep from a centre at 0.46,
        // so it reaches 0.523 and bulges 0.023 out of the ball.
        Append(*m, EyeSphere(), Facing(e * kEyeDistance, e, {kEyeRadius, kEyeRadius, kEyeRadius * 0.6f}), Color::White());
    }
    // Each point of an eye shows the ball's texture right under it: open eyes are painted there
    // in the eyes texture, and the skin there is what a closed eye looks like.
    for (std::size_t i = 0; i < m->positions.size(); ++i) m->uvs[i] = BallUvOf(m->positions[i].Normalized());
    return m;
}

MeshRef EyebrowsMesh() {
    auto m = Named("kaşes");
    for (bool right : {false, true}) {
        Vector3 e = EyeDirection(right);
        // Raised above the eye and drawn slightly towards the middle of the face, then normalized
        // again because the sum is no longer a unit vector.
        Vector3 dir = Vector3{e.x * 0.95f, e.y + 0.27f, e.z}.Normalized();
        float side = right ? 1.0f : -1.0f;
        // The mirrored roll lowers each brow's outer end. The lift puts its centre at 0.51, just
        // off the ball.
        Frame brow = Facing(OnBall(dir, 1.02f), dir, {0.15f, 0.032f, 0.04f}).Rolled(-side * 12);
        Append(*m, UnitBox(), brow, Rgb(0.2f, 0.13f, 0.08f));
    }
    return m;
}

std::span<const std::string_view> FacePartNames() { return kFacePartNames; }

// Names must match exactly; an unknown one gives null, which the caller has to handle. Each call
// builds the part again, so keep the result if it is needed often.
MeshRef FacePartMesh(std::string_view name) {
    for (std::size_t i = 0; i < kFacePartNames.size(); ++i)
        if (kFacePartNames[i] == name) return kFacePartMakers[i]();
    return nullptr;
}

MeshRef HoopMesh(float majorRadius, float minorRadius) {
    auto torus = engine::meshes::Torus(majorRadius, minorRadius, 40, 8);
    auto m = Named("hoop");
    Frame lying;  // the engine's ring stands in x-y; lay it down into x-z
    lying.y = {0, 0, -1};
    lying.z = {0, 1, 0};
    Append(*m, *torus, lying, Color::White());
    for (std::size_t i = 0; i < m->positions.size(); ++i) {
        // Measured after the ring is laid down, so it runs round the hoop in x-z. The jump at half
        // a turn does not show, because 12 whole waves fit the circle.
        float angle = std::atan2(m->positions[i].z, m->positions[i].x);
        float stripe = std::sin(angle * 12);
        // Gives 12 light and 12 dark bands with a short ramp between them: a sine of 0 gives 0.5,
        // and beyond 0.3 either way the colour is flat.
        float t = stripe > 0.3f ? 1.0f : (stripe < -0.3f ? 0.0f : (stripe + 0.3f) / 0.6f);
        // The factor 0.6 stops the blend short of the second colour, so the lightest green value
        // is 0.42 + 0.6 * 0.3 = 0.6.
        m->colors[i] = engine::Lerp(Rgb(0.98f, 0.42f, 0.1f), Rgb(1.0f, 0.72f, 0.4f), t * 0.6f);
    }
    return m;
}

MeshRef HoopNetMesh(float majorRadius) {
    auto m = Named("net");
    const int around = 24, down = 4;
    for (int j = 0; j <= down; ++j) {
        float v = static_cast<float>(j) / down;
        // The net narrows to 65 % of the hoop's radius at the bottom. Its height is always 1,
        // whatever the radius, so the caller scales it.
        float r = majorRadius * (1 - 0.35f * v);
        // The last column repeats the first one's place with u = 1 instead of 0; sharing one
        // column would squeeze the whole texture backwards into the last cell.
        for (int i = 0; i <= around; ++i) {
            float u = static_cast<float>(i) / around, a = u * 2 * kPi;
            Vector3 out{std::cos(a), 0.35f * majorRadius, std::sin(a)};
            Vertex(*m, {std::cos(a) * r, -v, std::sin(a) * r}, out.Normalized(), {u, v}, Color::White());
        }
    }
    const auto row = static_cast<std::uint32_t>(around + 1);
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < around; ++i) {
            std::uint32_t a = j * row + i, b = a + 1, c = a + row + 1, d = a + row;
            // One side is enough: nothing culls back faces, and a second copy would only
            // blend every string twice.
            m->indices.insert(m->indices.end(), {a, b, c, a, c, d});
        }
    return m;
}

MeshRef CubeEndMesh(float size) {
    auto m = engine::meshes::Box({size, size, size});
    m->name = "CubeEnd";
    return m;
}

// Facets do not share vertices: each triangle brings its own three with one normal and one grey,
// which gives the hard edges of a cut stone.
MeshRef GemMesh(float size) {
    auto m = Named("gem");
    const int n = 8;
    const float r = size / 2;
    std::array<Vector3, n> girdle, table;
    for (int k = 0; k < n; ++k) {
        float a = 2 * kPi * static_cast<float>(k) / n, b = a + kPi / n;
        girdle[k] = {std::cos(a) * r, 0, std::sin(a) * r};
        // The table's corners are turned half a step, 22.5 degrees, from the girdle's, so the
        // crown between them becomes a zigzag of triangles.
        table[k] = {std::cos(b) * r * 0.55f, r * 0.42f, std::sin(b) * r * 0.55f};
    }
    const Vector3 culet{0, -r * 1.1f, 0}, top{0, r * 0.42f, 0};
    int facet = 0;
    auto tri = [&](Vector3 a, Vector3 b, Vector3 c) {
        Vector3 n3 = (b - a).Cross(c - a);
        Vector3 centroid = (a + b + c) / 3;
        // Tests the normal against a point inside the stone, so callers may give corners in either
        // order. The normal is flipped along with the corners to keep the two in agreement.
        if (n3.Dot(centroid - Vector3{0, -r * 0.2f, 0}) < 0) std::swap(b, c), n3 = n3 * -1.0f;
        Vector3 nn = n3.Normalized();
        float grey = 0.78f + 0.22f * Hash01(facet++, 7, 3, 5);
        Color col{grey, grey, grey, 1};
        auto ia = Vertex(*m, a, nn, {0.5f, 0.5f}, col), ib = Vertex(*m, b, nn, {0.5f, 0.5f}, col),
             ic = Vertex(*m, c, nn, {0.5f, 0.5f}, col);
        m->indices.insert(m->indices.end(), {ia, ib, ic});
    };
    for (int k = 0; k < n; ++k) {
        int k1 = (k + 1) % n;
        tri(top, table[k], table[k1]);          // the table
        tri(girdle[k], girdle[k1], table[k]);   // crown facets
        tri(table[k], girdle[k1], table[k1]);
        tri(girdle[k], girdle[k1], culet);      // pavilion
    }
    return m;
}

// A flat grid in x-z centred on the origin, with at least one cell each way. A positive skirt adds
// one wide column on each side, carrying the water further out without finer cells.
MeshRef WaterMesh(float width, float depth, int cellsX, int cellsZ, float skirt) {
    auto m = std::make_shared<Mesh>();
    m->name = "water";
    cellsX = std::max(cellsX, 1);
    cellsZ = std::max(cellsZ, 1);
    std::vector<float> xs;
    if (skirt > 0) xs.push_back(-width * 0.5f - skirt);
    for (int i = 0; i <= cellsX; ++i) xs.push_back((static_cast<float>(i) / static_cast<float>(cellsX) - 0.5f) * width);
    if (skirt > 0) xs.push_back(width * 0.5f + skirt);
    // A negative skirt added no columns above, so it must not shrink the span either.
    skirt = std::max(skirt, 0.0f);
    const float span = width + 2 * skirt;
    for (int z = 0; z <= cellsZ; ++z)
        for (float x : xs) {
            float v = static_cast<float>(z) / static_cast<float>(cellsZ);
            m->positions.push_back({x, 0, (v - 0.5f) * depth});
            m->normals.push_back({0, 1, 0});
            // Texture runs evenly over the full span, skirts included. With width 10, two cells
            // and a skirt of 20, x is -25, -5, 0, 5, 25 and u is 0, 0.4, 0.5, 0.6, 1.
            m->uvs.push_back({x / span + 0.5f, v});
        }
    const auto row = static_cast<std::uint32_t>(xs.size());
    for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cellsZ); ++z)
        for (std::uint32_t x = 0; x + 1 < row; ++x) {
            std::uint32_t a = z * row + x, b = a + 1, c = a + row + 1, d = a + row;
            // This corner order makes both triangles face up.
            m->indices.insert(m->indices.end(), {a, d, c, a, c, b});
        }
    return m;
}

// Must stay the same sum as in WaveWater, or things placed by it would leave the drawn surface. x
// and z are in the space that WaveWater reaches by adding its origin, and the result is relative
// to the mesh's own zero height.
float WaveHeight(float x, float z, float t) {
    float h = 0;
    for (const Wave& w : kWaves) h += w.amplitude * std::sin(w.kx * x + w.kz * z + w.speed * t);
    return h;
}

void WaveWater(Mesh& water, float t, Vector3 origin) {
    if (water.normals.size() != water.positions.size()) water.normals.resize(water.positions.size());
    for (std::size_t i = 0; i < water.positions.size(); ++i) {
        Vector3& p = water.positions[i];
        // Adding the origin ties the waves to the place rather than to the mesh, so a mesh that is
        // moved with its origin slides over a steady pattern. The origin's y is not used.
        float x = p.x + origin.x, z = p.z + origin.z;
        float h = 0, dx = 0, dz = 0;
        for (const Wave& w : kWaves) {
            float phase = w.kx * x + w.kz * z + w.speed * t;
            h += w.amplitude * std::sin(phase);
            float slope = w.amplitude * std::cos(phase);
            // dx and dz collect the derivatives of the height along x and z, from which the normal
            // follows exactly without looking at neighbouring vertices.
            dx += slope * w.kx;
            dz += slope * w.kz;
        }
        // The height is replaced, not added to, and x and z are left alone, so repeated calls do
        // not drift.
        p.y = h;
        water.normals[i] = Vector3{-dx, 1, -dz}.Normalized();
    }
    // Comes last, once heights and normals both hold their new values.
    water.Changed();
}

MeshRef LilyLeafMesh(float radius) {
    auto m = Named("WaterLily");
    const int segments = 40;
    const float notch = 0.45f;  // radians of the cut-out wedge
    const float rim = 0.04f * radius;
    const Color top = Color::White(), edge = Rgb(0.25f, 0.45f, 0.18f);
    // The texture is laid flat from above: the centre is at 0.5, and the rim touches 0 and 1.
    auto uvOf = [&](Vector3 p) { return Vector2{p.x / (2 * radius) + 0.5f, p.z / (2 * radius) + 0.5f}; };
    std::uint32_t centre = Vertex(*m, {0, 0, 0}, {0, 1, 0}, {0.5f, 0.5f}, top);
    for (int i = 0; i <= segments; ++i) {
        // The notch is centred on +x: the rim runs from 0.225 radians round to 0.225 short of a
        // full turn, and the fan is left open there.
        float a = notch / 2 + (2 * kPi - notch) * static_cast<float>(i) / segments;
        Vector3 p{std::cos(a) * radius, 0, std::sin(a) * radius};
        std::uint32_t v = Vertex(*m, p, {0, 1, 0}, uvOf(p), top);
        if (i > 0) Face(*m, centre, v - 1, v, {0, 1, 0});
    }
    // A thin rim so the leaf reads at the camera's low angle.
    for (int i = 0; i <= segments; ++i) {
        float a = notch / 2 + (2 * kPi - notch) * static_cast<float>(i) / segments;
        Vector3 out{std::cos(a), 0, std::sin(a)};
        // The rim gets vertices of its own, since its normals point outwards and its colour is
        // darker than the leaf's top. The notch's straight edges get no rim.
        std::uint32_t hi = Vertex(*m, out * radius, out, uvOf(out * radius), edge);
        std::uint32_t lo = Vertex(*m, out * radius + Vector3{0, -rim, 0}, out, uvOf(out * radius), edge);
        if (i > 0) {
            // Each pass adds two vertices, so the previous pair is found two places back.
            Face(*m, hi - 2, lo - 2, lo, out);
            Face(*m, hi - 2, lo, hi, out);
        }
    }
    return m;
}

MeshRef FlowerMesh() {
    auto m = Named("Flower");
    struct Ring {
        int count;
        float offsetDeg, tiltDeg, length, reach;
        Color color;
    };
    // Two rings of eight petals: the inner one stands steeper and is turned 22.5 degrees, half the
    // 45 between petals, so that it fills the gaps of the outer.
    for (const Ring& ring : {Ring{8, 0, 30, 0.16f, 0.15f, Rgb(1.0f, 0.7f, 0.84f)},
                             Ring{8, 22.5f, 58, 0.12f, 0.09f, Rgb(1.0f, 0.88f, 0.93f)}}) {
        for (int k = 0; k < ring.count; ++k) {
            float a = (ring.offsetDeg + 360.0f * static_cast<float>(k) / static_cast<float>(ring.count)) * kPi / 180;
            float tilt = ring.tiltDeg * kPi / 180;
            Vector3 axis{std::cos(a) * std::cos(tilt), std::sin(tilt), std::sin(a) * std::cos(tilt)};
            // Petals lie lengthwise along z, and length is a half-length: in the outer ring they
            // run from 0.15 - 0.16 = -0.01 to 0.31, so they meet in the middle.
            SmallEllipsoid(*m, Facing(axis * ring.reach + Vector3{0, 0.03f, 0}, axis, {0.065f, 0.022f, ring.length}),
                           ring.color);
        }
    }
    SmallEllipsoid(*m, Facing({0, 0.06f, 0}, {0, 0, 1}, {0.06f, 0.04f, 0.06f}), Rgb(1.0f, 0.84f, 0.2f));
    return m;
}

MeshRef BubbleMesh(float radius) {
    auto m = engine::meshes::Sphere(radius, 20, 10);
    m->name = "bubble";
    return m;
}

MeshRef BubbleSpikesMesh(float radius, int count) {
    auto m = Named("spikes");
    // The golden angle, about 137.5 degrees. Turning by it at each step spreads the spikes evenly
    // without lining them up in columns.
    const float golden = kPi * (3 - std::sqrt(5.0f));
    for (int i = 0; i < count; ++i) {
        // Equal steps in height cover equal areas of a sphere. The half step keeps spikes off the
        // poles: with a count of 10, y runs from 0.9 to -0.9. A count of zero or less gives an
        // empty mesh.
        float y = 1 - (static_cast<float>(i) + 0.5f) * 2 / static_cast<float>(count);
        float rr = std::sqrt(std::max(0.0f, 1 - y * y));
        float a = golden * static_cast<float>(i);
        Vector3 dir{std::cos(a) * rr, y, std::sin(a) * rr};
        // A few pixels across on screen: seven sides are plenty.
        ConeFrom(*m, dir * (radius * 0.92f), dir, radius * 0.13f, radius * 0.6f, Rgb(0.72f, 0.74f, 0.8f), 1, {1, 0, 0},
                 CoarseCone());
    }
    return m;
}

}  // namespace flonkit::art
