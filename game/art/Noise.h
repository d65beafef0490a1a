// Smooth 3D value noise for painting textures on the ball: seamless on a sphere because it is
// sampled at points of the sphere rather than at texture coordinates. Pure integer hashing, so
// the same point gives the same value on every run.
#pragma once

#include <cstdint>

#include "engine/math/Vector.h"

namespace flonkit::art {

// A hash of a lattice cell in 0..1.
float Hash01(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed = 0);
// Value noise in 0..1, smooth (quintic fade) between lattice points one unit apart.
float ValueNoise(engine::Vector3 p, std::uint32_t seed = 0);
// Sum of `octaves` noises, each twice the frequency and half the weight; stays in 0..1.
float Fbm(engine::Vector3 p, int octaves, std::uint32_t seed = 0);

}  // namespace flonkit::art
