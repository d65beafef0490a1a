/*
 * Steps a particle effect by hand with fixed time steps and looks at the particles themselves,
 * with no engine or drawing involved. Settings go in before Play, Advance then moves time on, and
 * counts, positions and velocities are read between steps.
 */
#include <gtest/gtest.h>

#include "engine/ui/UiParticles.h"

namespace {

using engine::UiParticles;

TEST(UiParticles, ABurstFliesUpFallsBackAndIsGoneAfterItsLife) {
    UiParticles confetti;
    confetti.burst = 40;
    confetti.lifetime = 2;
    confetti.Play();
    ASSERT_EQ(confetti.ParticleCount(), 40u);
    confetti.Advance(0.2f);
    float risen = 0;
    for (const auto& p : confetti.Particles()) risen += p.position.y;
    EXPECT_GT(risen, 0) << "they start upwards";
    // Brings the age to 0.2 + 8 * 0.1 = 1 second, half the lifetime. The last step takes it to
    // 2.1, past the limit of 2.
    for (int i = 0; i < 8; ++i) confetti.Advance(0.1f);
    float falling = 0;
    for (const auto& p : confetti.Particles()) falling += p.velocity.y;
    EXPECT_LT(falling, 0) << "gravity turns them";
    confetti.Advance(1.1f);
    EXPECT_EQ(confetti.ParticleCount(), 0u) << "every piece lives at most its lifetime";
}

TEST(UiParticles, AStreamRunsUntilStopAndClearEmptiesAtOnce) {
    UiParticles sparkles;
    sparkles.rate = 20;
    // Longer than the whole test, so no particle expires and the count equals the number emitted:
    // 20 a second for 0.5 seconds is 10.
    sparkles.lifetime = 10;
    sparkles.Play();
    for (int i = 0; i < 10; ++i) sparkles.Advance(0.05f);  // half a second
    EXPECT_EQ(sparkles.ParticleCount(), 10u);
    sparkles.Stop();
    sparkles.Advance(0.5f);
    EXPECT_EQ(sparkles.ParticleCount(), 10u) << "stopped: the flying ones stay, none are added";
    sparkles.Clear();
    EXPECT_EQ(sparkles.ParticleCount(), 0u);
    sparkles.maxParticles = 5;
    sparkles.burst = 50;
    sparkles.Play();
    EXPECT_EQ(sparkles.ParticleCount(), 5u) << "never more than the cap";
}

TEST(UiParticles, TheSameSeedFliesTheSameWay) {
    UiParticles a, b;
    // No seed is set on either one, so both run on the same default. Exact equality is right here,
    // since both do identical arithmetic.
    a.burst = b.burst = 12;
    a.Play();
    b.Play();
    a.Advance(0.3f);
    b.Advance(0.3f);
    for (std::size_t i = 0; i < a.ParticleCount(); ++i) {
        EXPECT_EQ(a.Particles()[i].position.x, b.Particles()[i].position.x);
        EXPECT_EQ(a.Particles()[i].color.r, b.Particles()[i].color.r);
    }
}

}  // namespace
