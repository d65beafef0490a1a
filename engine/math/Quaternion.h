// Unit quaternions for rotations. Euler angles are in degrees and follow the usual engine
// convention: a rotation of (x, y, z) turns about z first, then about x, then about y.
#pragma once

#include "engine/math/Vector.h"

namespace engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    // Degrees about a unit axis.
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Degrees; z, then x, then y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

    // The Euler angles (degrees, each in [0, 360)) that Euler() turns back into this rotation.
    Vector3 EulerAngles() const;
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    Quaternion Normalized() const;

    constexpr Quaternion operator*(const Quaternion& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    constexpr Vector3 operator*(Vector3 v) const {
        Vector3 u{x, y, z};
        Vector3 t = u.Cross(v) * 2.0f;
        return v + t * w + u.Cross(t);
    }
    constexpr bool operator==(const Quaternion&) const = default;
};

// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
// From a towards b by t (0..1, not clamped) the short way round, normalised: a cheap blend for
// rotations a step or a frame apart.
Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t);

}  // namespace engine
