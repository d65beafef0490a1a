#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

// The noise is compiled here, with the game's own flags (no fused multiply-adds), rather than
// taken from the system's stb library: a library built elsewhere, or for another machine, may
// round differently and the noise moves the ball when it dies.
#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>

namespace engine {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    // The speed limit caps how far one call may move; unlimited by default.
    float maxChange = maxSpeed * smoothTime;
    if (std::isfinite(maxChange)) change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float tmp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * tmp) * e;
    float result = target + (change + tmp) * e;
    // Never pass the target: land on it and stop.
    if ((originalTarget > current) == (result > originalTarget)) {
        result = originalTarget;
        velocity = 0;
    }
    return result;
}

float PerlinNoise(float x, float y) {
    // stb's noise lies roughly in -1..1; map it to 0..1.
    float n = stb_perlin_noise3(x, y, 0.0f, 0, 0, 0);
    return Clamp01(0.5f + 0.5f * n);
}

}  // namespace engine
