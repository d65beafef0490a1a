// 4x4 float matrices for drawing: column-major like GL, so `m` uploads as is. Poses (TRS),
// the camera's view and perspective projection, and the products the renderer needs.
#pragma once

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Portable.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[column * 4 + row]

    static constexpr Matrix4 Identity() { return {}; }
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    // Translation, then rotation, then scale applied to a point: T * R * S.
    static Matrix4 TRS(Vector3 t, Quaternion q, Vector3 s) {
        Matrix4 r;
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        r.m[0] = (1 - 2 * (yy + zz)) * s.x;
        r.m[1] = (2 * (xy + wz)) * s.x;
        r.m[2] = (2 * (xz - wy)) * s.x;
        r.m[3] = 0;
        r.m[4] = (2 * (xy - wz)) * s.y;
        r.m[5] = (1 - 2 * (xx + zz)) * s.y;
        r.m[6] = (2 * (yz + wx)) * s.y;
        r.m[7] = 0;
        r.m[8] = (2 * (xz + wy)) * s.z;
        r.m[9] = (2 * (yz - wx)) * s.z;
        r.m[10] = (1 - 2 * (xx + yy)) * s.z;
        r.m[11] = 0;
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        r.m[15] = 1;
        return r;
    }

    // GL clip space from a right-handed eye space looking down -z. fovY in degrees.
    static Matrix4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
        Matrix4 r;
        const float f = 1.0f / portable::Tan(fovYDegrees * kPi / 360.0f);
        r.m[0] = f / aspect;
        r.m[5] = f;
        r.m[10] = (farZ + nearZ) / (nearZ - farZ);
        r.m[11] = -1;
        r.m[14] = 2 * farZ * nearZ / (nearZ - farZ);
        r.m[15] = 0;
        return r;
    }

    // Pixels from the bottom-left corner to clip space (for the overlay).
    static Matrix4 Ortho(float left, float right, float bottom, float top) {
        Matrix4 r;
        r.m[0] = 2 / (right - left);
        r.m[5] = 2 / (top - bottom);
        r.m[10] = -1;
        r.m[12] = -(right + left) / (right - left);
        r.m[13] = -(top + bottom) / (top - bottom);
        return r;
    }

    // The inverse of a rotation-and-translation pose (no scale), as a view matrix needs.
    static Matrix4 InverseRigid(Vector3 t, Quaternion q) {
        Quaternion inv = q.Inverse();
        Vector3 it = -(inv * t);
        return TRS(it, inv, Vector3::One());
    }

    Matrix4 operator*(const Matrix4& o) const {
        Matrix4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, c);
                r.m[c * 4 + row] = s;
            }
        return r;
    }
    Vector4 operator*(Vector4 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }
    Vector3 MultiplyPoint(Vector3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    Vector3 MultiplyVector(Vector3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }
    Vector3 Translation() const { return {m[12], m[13], m[14]}; }
    // The inverse-transpose of the upper 3x3 (for normals), in column-major order.
    void NormalMatrix(float out[9]) const {
        const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
        const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
        const float det = a * A + b * B + c * C;
        const float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
        // The inverse-transpose is the cofactor matrix over the determinant.
        out[0] = A * inv;
        out[1] = -(b * i - c * h) * inv;
        out[2] = (b * f - c * e) * inv;
        out[3] = B * inv;
        out[4] = (a * i - c * g) * inv;
        out[5] = -(a * f - c * d) * inv;
        out[6] = C * inv;
        out[7] = -(a * h - b * g) * inv;
        out[8] = (a * e - b * d) * inv;
    }
};

}  // namespace engine
