/*
 * Builds rotations from axis and angle or Euler degrees, reads them back as degrees, and measures
 * or blends two of them. Angles become radians only around the portable trigonometry calls.
 * Reading angles and measuring normalize their inputs first, while the product and the blend use
 * them as given.
 */
#include "engine/math/Portable.h"
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {
namespace {

float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    // fmod keeps the sign, so -90 becomes 270 here.
    if (r < 0) r += 360.0f;
    // A tiny negative plus 360 can round to exactly 360, which must become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    float half = degrees * kDegToRad * 0.5f;
    portable::SineCosine sc = portable::SinCos(half);
    return {n.x * sc.sin, n.y * sc.sin, n.z * sc.sin, sc.cos};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    // z first, then x, then y: q = qy * qx * qz.
    return AngleAxis(ey, {0, 1, 0}) * AngleAxis(ex, {1, 0, 0}) * AngleAxis(ez, {0, 0, 1});
}

Quaternion Quaternion::Normalized() const {
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    // Too short to divide by safely, so it counts as no rotation.
    if (len < 1e-12f) return Identity();
    return {x / len, y / len, z / len, w / len};
}

Vector3 Quaternion::EulerAngles() const {
    // Rotation matrix of q = Ry * Rx * Rz; m12 = -sin(x).
    Quaternion q = Normalized();
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    // Rounding can push this just past 1, where Asin returns NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) < 0.9999f) {
        ex = portable::Asin(sx);
        // Both Atan2 arguments carry the same positive factor cos(x), which cancels.
        float m02 = 2.0f * (q.x * q.z + q.w * q.y);
        float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        float m10 = 2.0f * (q.x * q.y + q.w * q.z);
        float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
        ey = portable::Atan2(m02, m22);
        ez = portable::Atan2(m10, m11);
    } else {
        // Gimbal lock: put the whole turn about y.
        ex = sx > 0 ? kPi / 2 : -kPi / 2;
        // Only y - z (or y + z when looking the other way) is recoverable: Euler(90, 50, 20) reads
        // back as about (90, 30, 0).
        float m01 = 2.0f * (q.x * q.y - q.w * q.z);
        float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        ey = portable::Atan2(sx > 0 ? m01 : -m01, m00);
        ez = 0;
    }
    return {Wrap360(ex * kRadToDeg), Wrap360(ey * kRadToDeg), Wrap360(ez * kRadToDeg)};
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // atan2 of the relative rotation stays exact for tiny angles, where acos does not.
    Quaternion d = a.Normalized().Inverse() * b.Normalized();
    float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // q and -q are the same rotation; fabs keeps the result within 0..180.
    return 2.0f * portable::Atan2(s, std::fabs(d.w)) * kRadToDeg;
}

// t is not clamped.
Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float s = dot < 0 ? -1.0f : 1.0f;  // the short way round
    Quaternion q{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
                 a.w + (s * b.w - a.w) * t};
    return q.Normalized();
}

}  // namespace engine
