#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/math/Portable.h"

namespace {

std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

template <class F>
F Lookup(const char* name, F linked) {
#if defined(__EMSCRIPTEN__)
    // The web build links everything into one module: what the linker chose is what Box2D calls.
    (void)name;
    return linked;
#else
    (void)linked;
    void* found = dlsym(RTLD_DEFAULT, name);
    F f = nullptr;
    if (found) std::memcpy(&f, &found, sizeof f);
    return f;
#endif
}

}  // namespace

// Box2D is a shared library and finds sinf, cosf, sincosf and atan2f by name, as dlsym does:
// the program's must answer, with the portable results. Each angle is one where C libraries
// disagree in the last bit, so the C library's own functions would fail here.
TEST(Box2dMaths, TheLibrarysCallsGetThePortableResults) {
    auto sinf = Lookup<float (*)(float)>("sinf", &::sinf);
    auto cosf = Lookup<float (*)(float)>("cosf", &::cosf);
    auto sincosf = Lookup<void (*)(float, float*, float*)>("sincosf", &::sincosf);
    auto atan2f = Lookup<float (*)(float, float)>("atan2f", &::atan2f);
    ASSERT_TRUE(sinf && cosf && sincosf && atan2f);
    for (float angle : {0.50000149f, 0.500001729f, 0.500004411f, -2.7182817f, 1234.5678f}) {
        SCOPED_TRACE(angle);
        engine::portable::SineCosine expected = engine::portable::SinCos(angle);
        float s = 0, c = 0;
        sincosf(angle, &s, &c);
        EXPECT_EQ(Bits(s), Bits(expected.sin));
        EXPECT_EQ(Bits(c), Bits(expected.cos));
        EXPECT_EQ(Bits(sinf(angle)), Bits(expected.sin));
        EXPECT_EQ(Bits(cosf(angle)), Bits(expected.cos));
        EXPECT_EQ(Bits(atan2f(expected.sin, expected.cos)), Bits(engine::portable::Atan2(expected.sin, expected.cos)));
    }
}
