#include "tools/icon/BallIcon.h"

#include <algorithm>
#include <cmath>

#include "game/art/BallLayout.h"
#include "game/art/Textures.h"

namespace flonkit::icon {
namespace {

constexpr int kSamples = 4;         // per pixel and axis: smooth edges at 16 px too
constexpr float kMargin = 0.06f;    // of the icon's width on each side
constexpr float kTilt = 0.35f;      // radians the ball is turned towards the viewer's upper right
constexpr int kSkinWidth = 512;

engine::Vector3 Turned(engine::Vector3 d) {
    // A turn about x (the top leans back) then about y, so the seams curve as on a ball.
    const float c = std::cos(kTilt), s = std::sin(kTilt);
    engine::Vector3 a{d.x, c * d.y - s * d.z, s * d.y + c * d.z};
    return {c * a.x + s * a.z, a.y, -s * a.x + c * a.z};
}

engine::Color Sample(const engine::Image& skin, engine::Vector2 uv) {
    int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(skin.width)), 0, skin.width - 1);
    int y = std::clamp(static_cast<int>((1 - uv.y) * static_cast<float>(skin.height)), 0, skin.height - 1);
    return skin.At(x, y);
}

}  // namespace

engine::Image MakeBallIcon(int size) {
    size = std::max(size, 1);
    const engine::Image skin = art::MakeCostumeTexture(1, kSkinWidth);
    const engine::Vector3 light = engine::Vector3{-0.5f, 0.6f, 0.65f}.Normalized();
    engine::Image icon(size, size);
    const float radius = 0.5f - kMargin;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // -1..1 across the disc, y up.
                    float x = ((static_cast<float>(px) + (sx + 0.5f) / kSamples) / size - 0.5f) / radius;
                    float y = (0.5f - (static_cast<float>(py) + (sy + 0.5f) / kSamples) / size) / radius;
                    float rr = x * x + y * y;
                    if (rr >= 1) continue;
                    engine::Vector3 normal{x, y, std::sqrt(1 - rr)};
                    engine::Color c = Sample(skin, art::BallUvOf(Turned(normal)));
                    float diffuse = std::max(0.0f, normal.Dot(light));
                    // A soft highlight and a darker rim give the disc its roundness.
                    float highlight = std::pow(std::max(0.0f, normal.Dot((light + engine::Vector3{0, 0, 1}).Normalized())), 24.0f);
                    float shade = 0.35f + 0.75f * diffuse;
                    r += std::min(1.0f, c.r * shade + 0.35f * highlight);
                    g += std::min(1.0f, c.g * shade + 0.35f * highlight);
                    b += std::min(1.0f, c.b * shade + 0.35f * highlight);
                    covered += 1;
                }
            if (covered == 0) continue;
            icon.Set(px, py, {r / covered, g / covered, b / covered, covered / (kSamples * kSamples)});
        }
    return icon;
}

}  // namespace flonkit::icon
