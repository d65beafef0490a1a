// RGBA colours with float channels in 0..1, and the standard hexcone HSV conversion.
#pragma once

namespace engine {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // Channels given on a 0..255 scale.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // Hue, saturation and value in 0..1; alpha 1.
    static Color FromHSV(float h, float s, float v);

    constexpr bool operator==(const Color&) const = default;
    // Channel by channel, alpha included: a tint applied to a colour.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

// Each channel, alpha included, interpolated; t is clamped to 0..1.
Color Lerp(const Color& from, const Color& to, float t);

struct HSV {
    float h = 0, s = 0, v = 0;
};
HSV ToHSV(const Color& c);

}  // namespace engine
