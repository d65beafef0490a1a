#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/math/Portable.h"

namespace portable = engine::portable;

namespace {

std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
float FromBits(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// Distance in floats between a and b (0 for two NaNs, huge for a NaN and a number).
std::int64_t Ulps(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : std::int64_t{1} << 40;
    auto ordered = [](float f) {
        auto i = static_cast<std::int64_t>(Bits(f) & 0x7fffffffu);
        return std::signbit(f) ? -i : i;
    };
    std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// How far results stray from the true value rounded to float (the C library's double function
// rounded once: its own error is far below a float's last place).
struct Error {
    std::int64_t worstUlps = 0;
    float worstInput = 0;
    long notNearest = 0, count = 0;
    void Add(float input, float got, float nearest) {
        std::int64_t u = Ulps(got, nearest);
        if (u > worstUlps) {
            worstUlps = u;
            worstInput = input;
        }
        notNearest += u != 0;
        ++count;
    }
};

// The whole float range sparsely (every sign and exponent, the huge angles that need the exact
// reduction), the game's range -64..64 densely, and the floats nearest multiples of pi/2 with
// their neighbours, where the reduction cancels most.
std::vector<float> SweptInputs() {
    std::vector<float> in;
    for (std::uint64_t b = 0; b < (std::uint64_t{1} << 32); b += 65521)
        in.push_back(FromBits(static_cast<std::uint32_t>(b)));
    for (std::uint32_t b = 0; b <= Bits(64.0f); b += 4099) {
        in.push_back(FromBits(b));
        in.push_back(-FromBits(b));
    }
    for (int k = 1; k < 20000; k += (k < 1000 ? 1 : 97)) {
        float near = static_cast<float>(k * 1.5707963267948966);
        for (float f : {near, std::nextafter(near, 0.0f), std::nextafter(near, 1e30f)}) {
            in.push_back(f);
            in.push_back(-f);
        }
    }
    return in;
}

}  // namespace

// Within one unit in the last place everywhere, and the nearest float all but very rarely: a
// wrong term of a series, a wrong quadrant or a reduction that loses bits shows in one or both.
TEST(PortableMaths, OneArgumentFunctionsGiveTheNearestFloat) {
    struct Case {
        const char* name;
        float (*portable)(float);
        double (*reference)(double);
    };
    const Case cases[] = {
        {"sin", portable::Sin, [](double x) { return std::sin(x); }},
        {"cos", portable::Cos, [](double x) { return std::cos(x); }},
        {"tan", portable::Tan, [](double x) { return std::tan(x); }},
        {"asin", portable::Asin, [](double x) { return std::asin(x); }},
        {"acos", portable::Acos, [](double x) { return std::acos(x); }},
        {"atan", portable::Atan, [](double x) { return std::atan(x); }},
        {"exp", portable::Exp, [](double x) { return std::exp(x); }},
        {"log", portable::Log, [](double x) { return std::log(x); }},
        {"sincos.sin", [](float x) { return portable::SinCos(x).sin; }, [](double x) { return std::sin(x); }},
        {"sincos.cos", [](float x) { return portable::SinCos(x).cos; }, [](double x) { return std::cos(x); }},
    };
    const std::vector<float> inputs = SweptInputs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Error e;
        for (float x : inputs) e.Add(x, c.portable(x), static_cast<float>(c.reference(x)));
        EXPECT_LE(e.worstUlps, 1) << "at " << e.worstInput;
        EXPECT_LE(e.notNearest, e.count / 10000) << "of " << e.count;
    }
}

TEST(PortableMaths, TwoArgumentFunctionsGiveTheNearestFloat) {
    struct Case {
        const char* name;
        float (*portable)(float, float);
        double (*reference)(double, double);
    };
    const Case cases[] = {
        {"pow", portable::Pow, [](double x, double y) { return std::pow(x, y); }},
        {"atan2", [](float x, float y) { return portable::Atan2(y, x); },
         [](double x, double y) { return std::atan2(y, x); }},
    };
    // Magnitudes over the whole range with both signs, then pow's everyday inputs finely: a
    // rate in 0..2 to a power of -8..8.
    std::vector<std::pair<float, float>> pairs;
    for (std::uint32_t i = 1; i <= 300; ++i)
        for (std::uint32_t j = 1; j <= 300; ++j) {
            float x = FromBits(0x7f7fffffu / 300 * i), y = FromBits(0x7f7fffffu / 300 * j);
            pairs.emplace_back(i % 2 ? x : -x, j % 3 ? y : -y);
        }
    for (int i = 1; i <= 200; ++i)
        for (int j = -200; j <= 200; ++j) pairs.emplace_back(static_cast<float>(i) / 100, static_cast<float>(j) / 25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Error e;
        for (auto [x, y] : pairs) {
            SCOPED_TRACE(::testing::Message() << x << ", " << y);
            e.Add(x, c.portable(x, y), static_cast<float>(c.reference(x, y)));
        }
        EXPECT_LE(e.worstUlps, 1);
        EXPECT_LE(e.notNearest, e.count / 10000) << "of " << e.count;
    }
}

// The C functions' answers at the edges: zeros keep their signs, infinities and NaN where C
// gives them, pow's whole powers of negative numbers.
TEST(PortableMaths, EdgesAnswerAsTheCFunctionsDo) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float pi = 3.14159265f, halfPi = 1.57079633f, quarterPi = 0.785398163f;
    struct Case {
        const char* what;
        float got, expected;
    };
    const Case cases[] = {
        {"sin -0", portable::Sin(-0.0f), -0.0f},
        {"tan -0", portable::Tan(-0.0f), -0.0f},
        {"asin -0", portable::Asin(-0.0f), -0.0f},
        {"atan -0", portable::Atan(-0.0f), -0.0f},
        {"cos 0", portable::Cos(0.0f), 1},
        {"sin inf", portable::Sin(inf), nan},
        {"cos -inf", portable::Cos(-inf), nan},
        {"tan nan", portable::Tan(nan), nan},
        {"sin of the smallest float", portable::Sin(1e-45f), 1e-45f},
        {"asin 1", portable::Asin(1), halfPi},
        {"asin past 1", portable::Asin(1.0000001f), nan},
        {"acos -1", portable::Acos(-1), pi},
        {"acos 1", portable::Acos(1), 0},
        {"atan inf", portable::Atan(inf), halfPi},
        {"atan2 +0, +0", portable::Atan2(0.0f, 0.0f), 0.0f},
        {"atan2 -0, +0", portable::Atan2(-0.0f, 0.0f), -0.0f},
        {"atan2 +0, -0", portable::Atan2(0.0f, -0.0f), pi},
        {"atan2 -0, -1", portable::Atan2(-0.0f, -1), -pi},
        {"atan2 1, 0", portable::Atan2(1, 0), halfPi},
        {"atan2 -inf, 5", portable::Atan2(-inf, 5), -halfPi},
        {"atan2 inf, inf", portable::Atan2(inf, inf), quarterPi},
        {"atan2 -inf, -inf", portable::Atan2(-inf, -inf), -3 * quarterPi},
        {"atan2 -1, -inf", portable::Atan2(-1, -inf), -pi},
        {"atan2 1, inf", portable::Atan2(1, inf), 0.0f},
        {"atan2 nan, 1", portable::Atan2(nan, 1), nan},
        {"exp -inf", portable::Exp(-inf), 0},
        {"exp inf", portable::Exp(inf), inf},
        {"exp past the largest float", portable::Exp(88.73f), inf},
        {"exp to the smallest float", portable::Exp(-103.9f), 1e-45f},
        {"exp below it", portable::Exp(-104.0f), 0},
        {"exp 0", portable::Exp(0), 1},
        {"log 1", portable::Log(1), 0},
        {"log 0", portable::Log(0), -inf},
        {"log -0", portable::Log(-0.0f), -inf},
        {"log -1", portable::Log(-1), nan},
        {"log inf", portable::Log(inf), inf},
        {"log of the smallest float", portable::Log(1e-45f), -103.278931f},
        {"pow nan, 0", portable::Pow(nan, 0), 1},
        {"pow 1, nan", portable::Pow(1, nan), 1},
        {"pow 2, nan", portable::Pow(2, nan), nan},
        {"pow -2, 3", portable::Pow(-2, 3), -8},
        {"pow -2, 2", portable::Pow(-2, 2), 4},
        {"pow -2, -1", portable::Pow(-2, -1), -0.5f},
        {"pow -8, 1/3", portable::Pow(-8, 1.0f / 3), nan},
        {"pow -3, 2^24 + 2 (even)", portable::Pow(-3, 16777218.0f), inf},
        {"pow -0, -1", portable::Pow(-0.0f, -1), -inf},
        {"pow -0, -2", portable::Pow(-0.0f, -2), inf},
        {"pow -0, 3", portable::Pow(-0.0f, 3), -0.0f},
        {"pow 0, 0.5", portable::Pow(0.0f, 0.5f), 0.0f},
        {"pow -1, inf", portable::Pow(-1, inf), 1},
        {"pow 0.5, inf", portable::Pow(0.5f, inf), 0},
        {"pow 0.5, -inf", portable::Pow(0.5f, -inf), inf},
        {"pow 2, -inf", portable::Pow(2, -inf), 0},
        {"pow -inf, 3", portable::Pow(-inf, 3), -inf},
        {"pow -inf, -3", portable::Pow(-inf, -3), -0.0f},
        {"pow inf, -0.5", portable::Pow(inf, -0.5f), 0.0f},
        {"pow 10, 38.6 (overflow)", portable::Pow(10, 38.6f), inf},
        {"pow 10, -45.9 (underflow)", portable::Pow(10, -45.9f), 0},
        {"pow 2, 10", portable::Pow(2, 10), 1024},
        {"pow 9, 0.5", portable::Pow(9, 0.5f), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(c.got)) << c.got;
        } else {
            EXPECT_EQ(Bits(c.got), Bits(c.expected)) << c.got << " for " << c.expected;
        }
    }
}
