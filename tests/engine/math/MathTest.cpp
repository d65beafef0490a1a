/*
 * Checks the maths functions against known numbers and against properties that must hold over many
 * inputs. It covers damped following, quaternion turns and blends, colour conversion, noise and
 * random ranges. Table-driven tests put the case's inputs in a trace, so a failure tells which row
 * it came from. Most float results are compared within a tolerance, and the tests share no state.
 */
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "engine/math/Math.h"

using engine::Quaternion;
using engine::Vector3;

TEST(SmoothDamp, FollowsTheCriticallyDampedSpring) {
    struct Case {
        float current, target, velocity, smoothTime, delta;
        float result, velocityAfter;
    };
    // Reference values computed independently in double precision.
    const Case cases[] = {
        {0, 10, 0, 0.225f, 0.02f, 0.1380825f, 13.231923f},
        {-3, -7, 0, 0.225f, 0.02f, -3.0552330f, -5.2927692f},
        {-7, -3, 2, 0.225f, 0.02f, -6.9112737f, 6.6697161f},
        {10, 0, -50, 0.225f, 0.02f, 9.0245849f, -47.655597f},
        {0, 10, 0, 0, 0.02f, 9.9997347f, 5.2919849f},  // smooth time below 0.0001 counts as 0.0001
        // Overshoot guard: a result past the target lands on it and stops.
        {0, 1, 1000, 0.225f, 0.02f, 1, 0},
        {10, 0, -1000, 0.225f, 0.02f, 0, 0},
        {5, 5, 0, 0.225f, 0.02f, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.current << " -> " << c.target << " v " << c.velocity);
        // SmoothDamp reads the velocity and writes the new one back through the same argument, so
        // it needs a copy that can change.
        float v = c.velocity;
        // An infinite top speed leaves the spring alone to decide the result.
        float r = engine::SmoothDamp(c.current, c.target, v, c.smoothTime, INFINITY, c.delta);
        EXPECT_NEAR(r, c.result, 2e-5f);
        // Looser than for the position, because velocities here run to about 48 and positions only
        // to about 10.
        EXPECT_NEAR(v, c.velocityAfter, 2e-4f);
    }
}

TEST(SmoothDamp, ConvergesOnAMovingTargetWithoutOvershooting) {
    // The camera following a ball moving at 6 units per second towards -x.
    float camera = 0, velocity = 0, ball = -3;
    for (int step = 0; step < 500; ++step) {
        ball -= 6 * 0.02f;
        camera = engine::SmoothDamp(camera, ball - 4, velocity, 0.225f, INFINITY, 0.02f);
        // The target, 4 beyond the ball, starts near -7 and moves towards -x. The camera starts at
        // 0, so staying on the larger side means it never passes the target.
        ASSERT_GE(camera, ball - 4 - 1e-3f);
    }
    // After 500 steps, or 10 s, the lag has settled near 6 x 0.225 = 1.35.
    EXPECT_NEAR(camera - (ball - 4), 6 * 0.225f, 0.1f) << "a critically damped follower trails by speed x smooth time";
}

TEST(Quaternions, EulerTurnsAboutZThenXThenY) {
    // (90, 90, 0): x first takes +y to +z, then y takes +z to +x.
    Vector3 v = Quaternion::Euler(90, 90, 0) * Vector3{0, 1, 0};
    EXPECT_NEAR(v.x, 1, 1e-5);
    EXPECT_NEAR(v.y, 0, 1e-5);
    EXPECT_NEAR(v.z, 0, 1e-5);
    // (0, 90, 90): z takes +x to +y, and y leaves +y alone.
    Vector3 w = Quaternion::Euler(0, 90, 90) * Vector3{1, 0, 0};
    EXPECT_NEAR(w.y, 1, 1e-5);
    // A turn of -30 about z tilts +x downwards.
    Vector3 tilt = Quaternion::Euler(0, 0, -30) * Vector3{1, 0, 0};
    EXPECT_NEAR(tilt.y, -0.5f, 1e-5);
}

TEST(Quaternions, EulerAnglesRoundTrip) {
    for (Vector3 e : {Vector3{0, -180, 123}, Vector3{10, 20, 30}, Vector3{97, 0, 3.5f}, Vector3{-45, 200, -10},
                      Vector3{0, 0, 330}}) {
        SCOPED_TRACE(::testing::Message() << e.x << "," << e.y << "," << e.z);
        Quaternion q = Quaternion::Euler(e);
        Quaternion back = Quaternion::Euler(q.EulerAngles());
        // Compares the turns and not the angles, since different angles can mean the same turn:
        // (97, 0, 3.5) is also (83, 180, 183.5).
        EXPECT_LT(engine::Angle(q, back), 0.01f);
        Vector3 a = q.EulerAngles();
        for (float c : {a.x, a.y, a.z}) {
            // Angles come back in [0, 360), so a -10 that went in may return as 350.
            EXPECT_GE(c, 0.0f);
            EXPECT_LT(c, 360.0f);
        }
    }
    // With x at 90 the turns about y and z share one axis, so the split between them is lost and
    // only the combined turn can be compared, with a wider limit.
    EXPECT_LT(engine::Angle(Quaternion::Euler(90, 30, 0), Quaternion::Euler(Quaternion::Euler(90, 30, 0).EulerAngles())), 0.05f)
        << "straight up or down (gimbal lock) still comes back";
}

TEST(Quaternions, NlerpBlendsTheShortWayRoundAndStaysUnit) {
    struct Case {
        const char* what;
        Quaternion to;  // blended from a turn of 10 about z
        float t, expectedZ;
    };
    Quaternion from = Quaternion::AngleAxis(10, {0, 0, 1});
    Quaternion far = Quaternion::AngleAxis(50, {0, 0, 1});
    // Only the ends and the middle are tried, because there a normalised straight blend gives
    // exactly the evenly spaced angle; in between it runs slightly off.
    const Case cases[] = {
        {"the ends are the ends", far, 0, 10},
        {"", far, 1, 50},
        {"halfway between equal steps", far, 0.5f, 30},
        // The same turn with every sign flipped: a blend that went the long way would swing
        // through a whole turn (or collapse to nothing halfway).
        {"a flipped twin of the target", Quaternion{-far.x, -far.y, -far.z, -far.w}, 0.5f, 30},
        {"a flipped twin of the start", Quaternion{-from.x, -from.y, -from.z, -from.w}, 0.5f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << " t " << c.t);
        Quaternion q = engine::Nlerp(from, c.to, c.t);
        // A plain blend of the components comes out short: halfway from 10 to 50 the squared
        // length is about 0.97, so this fails without normalising.
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-5f);
        EXPECT_LT(engine::Angle(q, Quaternion::AngleAxis(c.expectedZ, {0, 0, 1})), 0.05f);
    }
}

TEST(Colours, HsvConversionMatchesTheHexcone) {
    struct Case {
        float h, s, v, r, g, b;
    };
    // Hue is a fraction of a full turn, so 1/3 is green. In the last case the lowest channel is v
    // x (1 - s) = 0.125 x 0.2 = 0.025.
    for (auto c : {Case{0, 1, 1, 1, 0, 0}, Case{1.0f / 3, 1, 1, 0, 1, 0}, Case{2.0f / 3, 1, 1, 0, 0, 1},
                   Case{0.5f, 0.3f, 1, 0.7f, 1, 1}, Case{0, 0, 0.5f, 0.5f, 0.5f, 0.5f}, Case{1.0f / 6, 0.8f, 0.125f, 0.125f, 0.125f, 0.025f}}) {
        SCOPED_TRACE(c.h);
        auto col = engine::Color::FromHSV(c.h, c.s, c.v);
        EXPECT_NEAR(col.r, c.r, 1e-5);
        EXPECT_NEAR(col.g, c.g, 1e-5);
        EXPECT_NEAR(col.b, c.b, 1e-5);
        EXPECT_EQ(col.a, 1);
        auto hsv = engine::ToHSV(col);
        // A grey has no hue of its own, so there is nothing to compare when the saturation is
        // zero.
        if (c.s > 0) {
            EXPECT_NEAR(hsv.h, c.h, 1e-5);
        }
        EXPECT_NEAR(hsv.s, c.s, 1e-5);
        EXPECT_NEAR(hsv.v, c.v, 1e-5);
    }
}

TEST(Colours, LerpClampsAndIncludesAlpha) {
    engine::Color a{0, 0, 0, 0}, b{1, 0.5f, 0.25f, 1};
    EXPECT_EQ(engine::Lerp(a, b, 2.0f), b);
    EXPECT_EQ(engine::Lerp(a, b, -1.0f), a);
    EXPECT_FLOAT_EQ(engine::Lerp(a, b, 0.5f).a, 0.5f);
}

TEST(Noise, PerlinStaysWithinZeroAndOneAndIsSmooth) {
    // Each starts at the opposite end of the range, so the samples pull them apart.
    float lo = 1, hi = 0;
    for (int i = 0; i < 2000; ++i) {
        float t = i * 0.037f;
        // Samples lie 30 x 0.037 = 1.11 apart, so they land at changing places between whole
        // numbers, where the noise varies.
        float n = engine::PerlinNoise(0, 30 * t);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
        // A move of 0.01 may change the value by less than 0.05, which rules out jumps.
        EXPECT_LT(std::fabs(engine::PerlinNoise(0, 30 * t + 0.01f) - n), 0.05f);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_GT(hi - lo, 0.3f) << "it actually varies";
}

TEST(RandomSource, RangesAreInclusiveAndEverySeedRepeats) {
    engine::Random r(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // Whole-number arguments pick the integer form and the floats below pick the other; both
        // draw from the same generator.
        int v = r.Range(13, 17);
        ASSERT_GE(v, 13);
        ASSERT_LE(v, 17);
        seen.insert(v);
        float f = r.Range(-7.0f, 7.0f);
        ASSERT_GE(f, -7.0f);
        ASSERT_LE(f, 7.0f);
    }
    // 13 to 17 with both ends makes five values. With 2000 draws, missing one by chance is out of
    // the question.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(r.Range(5, 5), 5);
    // Two generators with equal seeds must agree from the first draw, and a neighbouring seed must
    // already differ there.
    engine::Random a(9), b(9), c(10);
    std::uint32_t x = a.NextU32();
    EXPECT_EQ(x, b.NextU32());
    EXPECT_NE(x, c.NextU32());
}
