// Prints a digest of the engine's portable elementary functions over a dense sweep of inputs,
// and of its Perlin noise, one line a function and one for all of them. Built by any compiler
// for any machine (natively, or to wasm and run under node) it must print the same lines:
// check.sh compares them.
// Standalone on purpose: it needs only engine/math/Portable.cpp, engine/math/Mathf.cpp (with
// stb's noise header) and a C++20 compiler.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/math/Mathf.h"
#include "engine/math/Portable.h"

namespace {

using namespace engine::portable;

template <class To, class From>
To BitCast(From from) {
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

struct Digest {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    void Bytes(std::uint64_t v, int count) {
        for (int i = 0; i < count; ++i) h = (h ^ ((v >> (8 * i)) & 0xffu)) * 1099511628211ull;
    }
    // Every NaN counts as one: the game never keeps one, and machines differ in NaN bits.
    void Add(float v) { Bytes(v != v ? 0x7fc00000u : BitCast<std::uint32_t>(v), 4); }
};

float FromBits(std::uint32_t b) { return BitCast<float>(b); }

// Every 4093rd float bit pattern (all signs and exponents, NaN and infinities included), then
// every 193rd float between -64 and 64: where the game's angles, times and scale factors live.
template <class Visit>
void EachInput(Visit visit) {
    for (std::uint64_t b = 0; b < (std::uint64_t{1} << 32); b += 4093) visit(FromBits(static_cast<std::uint32_t>(b)));
    for (std::uint32_t b = 0; b <= BitCast<std::uint32_t>(64.0f); b += 193) {
        visit(FromBits(b));
        visit(-FromBits(b));
    }
}

// Pairs for the two-argument functions: special values with each other, magnitudes from the
// smallest to the largest float with both signs, and x in 0..2 with y in -8..8 finely.
template <class Visit>
void EachPair(Visit visit) {
    const float inf = FromBits(0x7f800000u);
    const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -2.0f, 3.0f, 1e-45f, 3e38f, -3e38f, inf, -inf};
    for (float x : special)
        for (float y : special) visit(x, y);
    constexpr std::uint32_t kSteps = 1000, kLargest = 0x7f7fffffu;
    for (std::uint32_t i = 1; i <= kSteps; ++i)
        for (std::uint32_t j = 1; j <= kSteps; ++j) {
            float x = FromBits(kLargest / kSteps * i), y = FromBits(kLargest / kSteps * j);
            visit(i % 2 ? x : -x, j % 3 ? y : -y);
        }
    for (int i = 1; i <= 600; ++i)
        for (int j = -300; j <= 300; ++j) visit(static_cast<float>(i) / 300, static_cast<float>(j) / 37.5f);
}

}  // namespace

int main() {
    Digest all;
    auto report = [&](const char* name, const Digest& d) {
        std::printf("%-6s %016llx\n", name, static_cast<unsigned long long>(d.h));
        all.Bytes(d.h, 8);
    };
    struct One {
        const char* name;
        float (*f)(float);
    };
    const One ones[] = {{"sin", Sin},   {"cos", Cos},   {"tan", Tan}, {"asin", Asin},
                        {"acos", Acos}, {"atan", Atan}, {"exp", Exp}, {"log", Log}};
    for (const One& one : ones) {
        Digest d;
        EachInput([&](float x) { d.Add(one.f(x)); });
        report(one.name, d);
    }
    Digest sincos;
    EachInput([&](float x) {
        SineCosine sc = SinCos(x);
        sincos.Add(sc.sin);
        sincos.Add(sc.cos);
    });
    report("sincos", sincos);
    struct Two {
        const char* name;
        float (*f)(float, float);
    };
    for (const Two& two : {Two{"atan2", Atan2}, Two{"pow", Pow}}) {
        Digest d;
        EachPair([&](float x, float y) { d.Add(two.f(x, y)); });
        report(two.name, d);
    }
    Digest noise;
    for (int i = -300; i <= 300; ++i)
        for (int j = -300; j <= 300; ++j)
            noise.Add(engine::PerlinNoise(static_cast<float>(i) / 7.3f, static_cast<float>(j) / 5.1f));
    report("noise", noise);
    std::printf("all    %016llx\n", static_cast<unsigned long long>(all.h));
    return 0;
}
