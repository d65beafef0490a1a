// The shop's picture of a dressed ball: a small software renderer that draws the ball as a
// true sphere carrying its skin, and the eyes, eyebrows and face parts from the same meshes the
// game draws, with a depth buffer, on a supersampled grid averaged down for smooth edges.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "game/art/BallLayout.h"
#include "game/art/Meshes.h"
#include "game/art/Textures.h"
#include "game/art/UiArt.h"
#include "game/art/UiPaint.h"

namespace flonkit::art {
using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

// The face parts each costume wears, as the costume manager dresses the ball.
std::span<const std::string_view> FacePartsOf(int costumeId) {
    static constexpr std::string_view kCow[] = {"cowBurun", "cowEars", "cowHorn"};
    static constexpr std::string_view kLadybug[] = {"ladybugHorn"};
    static constexpr std::string_view kPanda[] = {"pandaBurun", "pandaEar"};
    static constexpr std::string_view kBird[] = {"birdHair", "birdMouth"};
    static constexpr std::string_view kGiraffe[] = {"giraffeBurun", "giraffeEar", "giraffeHorn"};
    static constexpr std::string_view kPig[] = {"pigBurun", "pigEars"};
    static constexpr std::string_view kDuck[] = {"duckMouth"};
    static constexpr std::string_view kSealion[] = {"sealionMouth"};
    switch (costumeId) {
        case 13: return kCow;
        case 14: return kLadybug;
        case 15: return kPanda;
        case 16: return kBird;
        case 17: return kGiraffe;
        case 18: return kPig;
        case 19: return kDuck;
        case 20: return kSealion;
        default: return {};
    }
}
constexpr int kElectroShock = 21;  // its eyes wear the charred skin too

const engine::Mesh& CachedEyes() {
    static const auto& eyes = *new engine::MeshRef(EyesMesh());
    return *eyes;
}
const engine::Mesh& CachedBrows() {
    static const auto& brows = *new engine::MeshRef(EyebrowsMesh());
    return *brows;
}
const engine::Image& CachedEyesTexture() {
    static const auto& eyes = *new engine::Image(EyesOpenTexture());
    return eyes;
}

Color Sample(const engine::Image& img, Vector2 uv) {
    float fx = uv.x * static_cast<float>(img.width) - 0.5f;
    float fy = (1 - uv.y) * static_cast<float>(img.height) - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    auto at = [&](int x, int y) {
        x = ((x % img.width) + img.width) % img.width;  // round the ball
        y = std::clamp(y, 0, img.height - 1);
        const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
        return Vector3{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])} / 255.0f;
    };
    Vector3 top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
    Vector3 bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
    Vector3 c = top * (1 - ty) + bottom * ty;
    return {c.x, c.y, c.z, 1};
}

// The turn the shop shows the ball at: a little to the viewer's left and seen from just above.
struct View {
    Vector3 r0, r1, r2;  // rows of the rotation from the ball's space to the view
    View() {
        constexpr float kYaw = -0.32f, kPitch = 0.16f;
        float cy = std::cos(kYaw), sy = std::sin(kYaw), cp = std::cos(kPitch), sp = std::sin(kPitch);
        // Yaw about y, then pitch about x (the top leans towards the viewer).
        r0 = {cy, 0, sy};
        r1 = {-sp * -sy, cp, -sp * cy};
        r2 = {cp * -sy, sp, cp * cy};
    }
    Vector3 ToView(Vector3 v) const { return {r0.Dot(v), r1.Dot(v), r2.Dot(v)}; }
    Vector3 ToBall(Vector3 v) const { return r0 * v.x + r1 * v.y + r2 * v.z; }
};

const Vector3 kToLight = Vector3{-0.45f, 0.62f, 0.64f}.Normalized();

Color Lit(Color albedo, Vector3 n) {
    float diffuse = std::max(0.0f, n.Dot(kToLight));
    Vector3 half = (kToLight + Vector3{0, 0, 1}).Normalized();
    float shine = std::pow(std::max(0.0f, n.Dot(half)), 40.0f) * 0.35f;
    float k = 0.5f + 0.62f * diffuse;
    return {std::min(1.0f, albedo.r * k + shine), std::min(1.0f, albedo.g * k + shine), std::min(1.0f, albedo.b * k + shine), 1};
}

// A square grid of samples with depth, in view units: x right, y up, z towards the viewer.
struct Target {
    int size;
    float scale;    // samples per world unit
    Vector2 centre; // of the ball, in samples
    std::vector<float> depth;
    std::vector<Color> colour;
    Target(int n, float s, Vector2 c)
        : size(n), scale(s), centre(c), depth(static_cast<std::size_t>(n) * n, -1e9f),
          colour(static_cast<std::size_t>(n) * n, Color{0, 0, 0, 0}) {}
    Vector2 Project(Vector3 v) const { return {centre.x + v.x * scale, centre.y - v.y * scale}; }
};

// Draws a mesh: vertex colours times `tint`, or the texture at the vertex uvs when given.
void DrawMesh(Target& t, const engine::Mesh& mesh, const View& view, Color tint, const engine::Image* texture) {
    const std::size_t n = mesh.positions.size();
    std::vector<Vector3> pos(n), nrm(n);
    std::vector<Vector2> screen(n);
    for (std::size_t i = 0; i < n; ++i) {
        pos[i] = view.ToView(mesh.positions[i]);
        nrm[i] = view.ToView(i < mesh.normals.size() ? mesh.normals[i] : mesh.positions[i].Normalized());
        screen[i] = t.Project(pos[i]);
    }
    for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        const std::uint32_t i0 = mesh.indices[k], i1 = mesh.indices[k + 1], i2 = mesh.indices[k + 2];
        Vector2 a = screen[i0], b = screen[i1], c = screen[i2];
        float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-9f) continue;
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        int x1 = std::min(t.size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        int y1 = std::min(t.size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                float z = pos[i0].z * w0 + pos[i1].z * w1 + pos[i2].z * w2;
                std::size_t at = static_cast<std::size_t>(y) * t.size + x;
                if (z <= t.depth[at]) continue;
                Vector3 normal = (nrm[i0] * w0 + nrm[i1] * w1 + nrm[i2] * w2).Normalized();
                Color albedo;
                if (texture) {
                    Vector2 uv = mesh.uvs[i0] * w0 + mesh.uvs[i1] * w1 + mesh.uvs[i2] * w2;
                    albedo = Sample(*texture, uv);
                } else {
                    const Color white = Color::White();
                    Color c0 = i0 < mesh.colors.size() ? mesh.colors[i0] : white;
                    Color c1 = i1 < mesh.colors.size() ? mesh.colors[i1] : white;
                    Color c2 = i2 < mesh.colors.size() ? mesh.colors[i2] : white;
                    albedo = Color{c0.r * w0 + c1.r * w1 + c2.r * w2, c0.g * w0 + c1.g * w1 + c2.g * w2,
                                   c0.b * w0 + c1.b * w1 + c2.b * w2, 1} *
                             tint;
                }
                t.depth[at] = z;
                t.colour[at] = Lit(albedo, normal);
            }
    }
}

}  // namespace

engine::Image CostumePortrait(int costumeId, int pixels) {
    if (costumeId < kFirstCostume || costumeId > kLastCostume) return {};
    pixels = std::max(pixels, 8);
    // The skin and the face parts are made for this portrait and let go with it: the shop paints
    // each costume's portrait once, and keeping them all would hold megabytes for nothing.
    const engine::Image skin = MakeCostumeTexture(costumeId);
    // Three samples a pixel each way up to 96 pixels, two above: smooth edges either way.
    const int ss = pixels <= 96 ? 3 : 2;
    const float ballOnImage = 0.31f;  // the ball's radius as a share of the picture
    const Vector2 ballAt{0.5f, 0.47f};
    const float n = static_cast<float>(pixels * ss);
    Target target(pixels * ss, ballOnImage * n / kBallRadius, {ballAt.x * n, ballAt.y * n});
    const View view;

    // The ball itself, exactly round.
    const float r = ballOnImage * n;
    for (int y = 0; y < target.size; ++y)
        for (int x = 0; x < target.size; ++x) {
            float dx = (static_cast<float>(x) + 0.5f - target.centre.x) / r;
            float dy = -(static_cast<float>(y) + 0.5f - target.centre.y) / r;
            float rr = dx * dx + dy * dy;
            if (rr >= 1) continue;
            Vector3 normal{dx, dy, std::sqrt(1 - rr)};
            Color albedo = Sample(skin, BallUvOf(view.ToBall(normal)));
            std::size_t at = static_cast<std::size_t>(y) * target.size + x;
            target.depth[at] = normal.z * kBallRadius;
            target.colour[at] = Lit(albedo, normal);
        }
    DrawMesh(target, CachedEyes(), view, Color::White(), costumeId == kElectroShock ? &skin : &CachedEyesTexture());
    DrawMesh(target, CachedBrows(), view, Color{0.55f, 0.55f, 0.55f, 1}, nullptr);
    for (std::string_view part : FacePartsOf(costumeId)) DrawMesh(target, *FacePartMesh(part), view, Color::White(), nullptr);

    // Averaged down, over a soft shadow on the ground under the ball.
    engine::Image img(pixels, pixels);
    const float inv = 1.0f / static_cast<float>(ss * ss);
    const float unit = 2.0f / static_cast<float>(pixels);
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) {
            float sr = 0, sg = 0, sb = 0, sa = 0;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    const Color& c = target.colour[static_cast<std::size_t>(y * ss + j) * target.size + x * ss + i];
                    sr += c.r * c.a, sg += c.g * c.a, sb += c.b * c.a, sa += c.a;
                }
            Color ball = sa > 0 ? Color{sr / sa, sg / sa, sb / sa, sa * inv} : Color{1, 1, 1, 0};
            engine::Vector2 p{(static_cast<float>(x) + 0.5f) * unit - 1, 1 - (static_cast<float>(y) + 0.5f) * unit};
            float ground = std::hypot(p.x / 0.5f, (p.y + 0.78f) / 0.1f) - 1;
            Color shadow{0.05f, 0.07f, 0.16f, 0.32f * (1 - paint::SmoothStep(-0.9f, 0.2f, ground))};
            img.Set(x, y, paint::Over(shadow, ball, 1));
        }
    paint::BleedEdges(img);
    return img;
}

}  // namespace flonkit::art
