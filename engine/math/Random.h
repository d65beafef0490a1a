// The one seedable uniform random source of a game instance (PCG32). The same seed gives the
// same sequence on every machine: no standard-library distribution is involved.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }

    void Seed(std::uint64_t seed);
    std::uint32_t NextU32();
    // Uniform integer in [min, maxInclusive]; min when the range is empty.
    int Range(int min, int maxInclusive);
    // Uniform float in [min, max].
    float Range(float min, float max);
    // Uniform float in [0, 1).
    float Value();

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

}  // namespace engine
