#include "engine/math/Color.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

Color Color::FromHSV(float h, float s, float v) {
    if (s <= 0) return {v, v, v, 1};
    float hh = (h - std::floor(h)) * 6.0f;
    int sector = static_cast<int>(hh);
    float f = hh - static_cast<float>(sector);
    float p = v * (1 - s);
    float q = v * (1 - s * f);
    float t = v * (1 - s * (1 - f));
    switch (sector % 6) {
        case 0: return {v, t, p, 1};
        case 1: return {q, v, p, 1};
        case 2: return {p, v, t, 1};
        case 3: return {p, q, v, 1};
        case 4: return {t, p, v, 1};
        default: return {v, p, q, 1};
    }
}

Color Lerp(const Color& from, const Color& to, float t) {
    t = Clamp01(t);
    // This form lands exactly on both ends, so a finished blend shows the target colour itself.
    float u = 1 - t;
    return {from.r * u + to.r * t, from.g * u + to.g * t, from.b * u + to.b * t, from.a * u + to.a * t};
}

HSV ToHSV(const Color& c) {
    float mx = std::max({c.r, c.g, c.b});
    float mn = std::min({c.r, c.g, c.b});
    float d = mx - mn;
    HSV out{0, mx > 0 ? d / mx : 0, mx};
    if (d <= 0) return out;
    float h;
    if (mx == c.r) h = (c.g - c.b) / d;
    else if (mx == c.g) h = 2 + (c.b - c.r) / d;
    else h = 4 + (c.r - c.g) / d;
    h /= 6;
    if (h < 0) h += 1;
    out.h = h;
    return out;
}

}  // namespace engine
