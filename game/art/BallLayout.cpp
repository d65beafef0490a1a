/*
 * Converts between the ball's texture coordinates and directions from its centre, and places the
 * eyes. At uv (0.25, 0.5) the direction is +z, the face.
 */
#include "game/art/BallLayout.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace flonkit::art {
using engine::kPi;

engine::Vector3 BallDirectionAt(engine::Vector2 uv) {
    float phi = uv.y * kPi, theta = uv.x * 2 * kPi;
    return {std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
}

engine::Vector2 BallUvOf(engine::Vector3 d) {
    // Rounding can push a unit vector's y just past 1, where acos gives NaN.
    float y = d.y < -1 ? -1 : (d.y > 1 ? 1 : d.y);
    float v = std::acos(-y) / kPi;
    float u = std::atan2(d.z, d.x) / (2 * kPi);
    if (u < 0) u += 1;
    // A tiny negative u plus 1 rounds to exactly 1, which must wrap to 0.
    if (u >= 1) u -= 1;
    return {u, v};
}

engine::Vector3 BallDirectionAtPixel(int x, int y, int width, int height) {
    return BallDirectionAt({(static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                            1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(height)});
}

engine::Vector3 EyeDirection(bool right) { return engine::Vector3{right ? 0.33f : -0.33f, 0.21f, 0.92f}.Normalized(); }

float EyeAngularRadius() { return std::atan(kEyeRadius / kEyeDistance); }

}  // namespace flonkit::art
