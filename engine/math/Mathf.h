// Scalar helpers: pi and the degree/radian factors, clamping, interpolation, the critically
// damped smooth damping used for camera follow, and two-dimensional Perlin noise in 0..1.
#pragma once

#include <limits>
#include <numbers>

namespace engine {

inline constexpr float kPi = std::numbers::pi_v<float>;
// Degrees times kDegToRad are radians; radians times kRadToDeg are degrees. Each is the float
// nearest the true factor.
inline constexpr float kDegToRad = static_cast<float>(std::numbers::pi / 180);
inline constexpr float kRadToDeg = static_cast<float>(180 / std::numbers::pi);

constexpr float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Linear interpolation with t clamped to 0..1.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

// Moves `current` towards `target` like a critically damped spring reaching it in about
// `smoothTime` seconds. `velocity` is carried between calls. Never overshoots the target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                 float maxSpeed = std::numeric_limits<float>::infinity(), float deltaTime = 1.0f / 50.0f);

// Smooth two-dimensional noise with values in 0..1 (0.5 on whole-number lattice points).
float PerlinNoise(float x, float y);

}  // namespace engine
