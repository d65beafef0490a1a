#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Simulation.h"
#include "engine/render/ParticleSystem.h"

namespace {
using namespace engine;

SimulationConfig Config(std::uint64_t seed = 1) {
    SimulationConfig c;
    c.seed = seed;
    c.frameSeconds = 0.01f;
    return c;
}

ParticleSystem& MakeBurst(Simulation& sim, bool looping = false) {
    auto& ps = sim.GetScene().CreateObject("fx").AddComponent<ParticleSystem>();
    ps.duration = 1;
    ps.looping = looping;
    ps.burstCount = 12;
    ps.emissionRate = 0;
    ps.startLifetime = {0.5f, 0.5f};
    return ps;
}

TEST(Particles, PlayOnCreationEmitsTheBurstInTheFirstFrame) {
    Simulation sim(Config());
    auto& ps = MakeBurst(sim);
    EXPECT_TRUE(ps.IsPlaying());
    sim.Step();
    EXPECT_EQ(ps.ParticleCount(), 12);
}

TEST(Particles, BurstIsCappedByMaxParticles) {
    Simulation sim(Config());
    auto& ps = MakeBurst(sim);
    ps.maxParticles = 5;
    sim.Step();
    EXPECT_EQ(ps.ParticleCount(), 5);
}

TEST(Particles, NonLoopingSystemEndsAfterDurationPlusLifetime) {
    Simulation sim(Config());
    auto& ps = MakeBurst(sim);
    ps.emissionRate = 20;  // keeps emitting until the cycle ends
    sim.RunFor(1.2);
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(ps.IsPlaying()) << "the last particles are still alive";
    EXPECT_GT(ps.ParticleCount(), 0);
    sim.RunFor(0.4);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST(Particles, LoopingSystemBurstsEveryCycle) {
    Simulation sim(Config());
    auto& ps = MakeBurst(sim, true);
    ps.startLifetime = {5, 5};
    sim.RunFor(2.5);
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_EQ(ps.ParticleCount(), 36);
}

TEST(Particles, StopLetsParticlesLiveAndStopAndClearRemovesThem) {
    Simulation sim(Config());
    auto& ps = MakeBurst(sim, true);
    sim.Step();
    ps.Stop();
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_EQ(ps.ParticleCount(), 12);
    sim.RunFor(0.2);
    EXPECT_EQ(ps.ParticleCount(), 12) << "no new burst after Stop, the old ones still live";
    ps.Play();
    sim.Step();
    EXPECT_EQ(ps.ParticleCount(), 24);
    ps.StopAndClear();
    EXPECT_EQ(ps.ParticleCount(), 0);
    sim.RunFor(2);
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST(Particles, StandStillWhileTheGameIsPaused) {
    Simulation sim(Config());
    auto& ps = MakeBurst(sim);
    ps.gravityModifier = 1;
    sim.Step();
    sim.GetEngine().GetTime().SetTimeScale(0);
    Vector3 before = ps.Particles()[0].position;
    sim.RunFor(1);
    ASSERT_EQ(ps.ParticleCount(), 12);
    EXPECT_EQ(ps.Particles()[0].position, before);
}

TEST(Particles, GravityAndSpeedMoveThemFromTheEmitter) {
    Simulation sim(Config());
    auto& ps = MakeBurst(sim);
    ps.GetTransform().SetPosition({3, 4, 0});
    ps.startSpeed = {0, 0};
    ps.gravityModifier = 1;
    sim.Step();  // born
    sim.Step(10);  // 0.1 s of fall
    for (const Particle& p : ps.Particles()) {
        EXPECT_NEAR(p.position.x, 3, 1e-4);
        EXPECT_NEAR(p.position.y, 4 - 0.5 * 9.81 * 0.1 * 0.1, 0.01);
    }
}

TEST(Particles, SameSeedGivesTheSameParticles) {
    auto run = [](std::uint64_t seed) {
        Simulation sim(Config(seed));
        auto& ps = MakeBurst(sim);
        ps.coneAngle = 30;
        ps.startSpeed = {1, 3};
        sim.Step(5);
        std::vector<float> out;
        for (auto& p : ps.Particles()) out.insert(out.end(), {p.position.x, p.position.y, p.position.z});
        return out;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(Particles, ConeKeepsDirectionsNearTheObjectsUp) {
    Simulation sim(Config());
    auto& ps = MakeBurst(sim);
    ps.coneAngle = 10;
    ps.startSpeed = {1, 1};
    sim.Step();
    for (const Particle& p : ps.Particles()) EXPECT_GT(p.velocity.y, std::cos(10.5f * 3.14159f / 180));
}

}  // namespace
