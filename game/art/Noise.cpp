/*
 * Turns a 3D point into a repeatable random-looking value by integer hashing, with no table or
 * stored state. Hash01 gives a lattice corner its number, ValueNoise blends the eight corners
 * around a point, and Fbm sums several such layers and divides by their total weight.
 */
#include "game/art/Noise.h"

#include <cmath>

namespace flonkit::art {
namespace {
std::uint32_t Mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

float Hash01(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
    // The added constant keeps cell (0, 0, 0) with seed 0 from entering Mix as 0, which Mix would
    // return unchanged.
    std::uint32_t h = Mix(static_cast<std::uint32_t>(x) * 0x8da6b343U ^ static_cast<std::uint32_t>(y) * 0xd8163841U ^
                          static_cast<std::uint32_t>(z) * 0xcb1ab31fU ^ (seed * 0x9e3779b9U + 0x632be5abU));
    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
    return static_cast<float>(h >> 8) / static_cast<float>(1U << 24);
}

float ValueNoise(engine::Vector3 p, std::uint32_t seed) {
    // Floor rather than a plain cast keeps negatives continuous: -0.25 lies in cell -1 at 0.75.
    float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy), iz = static_cast<std::int32_t>(fz);
    float tx = Fade(p.x - fx), ty = Fade(p.y - fy), tz = Fade(p.z - fz);
    float c[2][2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int d = 0; d < 2; ++d) c[a][b][d] = Hash01(ix + a, iy + b, iz + d, seed);
    float x00 = Lerp(c[0][0][0], c[1][0][0], tx), x10 = Lerp(c[0][1][0], c[1][1][0], tx);
    float x01 = Lerp(c[0][0][1], c[1][0][1], tx), x11 = Lerp(c[0][1][1], c[1][1][1], tx);
    return Lerp(Lerp(x00, x10, ty), Lerp(x01, x11, ty), tz);
}

float Fbm(engine::Vector3 p, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += ValueNoise(p, seed + static_cast<std::uint32_t>(i) * 101U) * weight;
        total += weight;
        weight *= 0.5f;
        // A rotation-free offset between octaves keeps their lattices from lining up.
        p = p * 2.03f + engine::Vector3{17.1f, -5.3f, 9.7f};
    }
    // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; with no octaves the result is 0.5.
    return total > 0 ? sum / total : 0.5f;
}

}  // namespace flonkit::art
