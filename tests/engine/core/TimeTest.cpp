/*
 * Pins down how game time is cut into fixed steps of 0.02 s: how many steps a run of frames
 * yields, what remains between steps, how a long frame is limited and what a time scale of zero
 * stops. A counting behaviour on a scene object records the steps while the simulation is advanced
 * frame by frame. The last test runs whole simulations and compares hashes of their final state.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace {

class StepCounter final : public engine::Behaviour {
public:
    int steps = 0;
    std::vector<double> stepTimes;
    void FixedUpdate() override {
        ++steps;
        stepTimes.push_back(GetEngine().GetTime().GameTime());
        // Inside a step the delta is the step's length, whatever the length of the frame that
        // caused it.
        EXPECT_FLOAT_EQ(GetEngine().GetTime().DeltaTime(), 0.02f);
    }
};

struct StepCase {
    float frameSeconds;
    int frames;
    int expectedSteps;
};

}  // namespace

TEST(FixedStep, TakesAsManyStepsAsTheGameTimeCovers) {
    // The first three cases each cover one second, 1 / 0.02 = 50 steps. Frames of 0.05 s hold two
    // and a half steps, so the remainder has to carry over. The 50th step falls due on the last
    // frame, so rounding in the summed frame times must not lose it.
    for (auto c : {StepCase{1.0f / 120, 120, 50}, StepCase{1.0f / 60, 60, 50}, StepCase{0.05f, 20, 50},
                   StepCase{0.02f, 1, 1}, StepCase{0.019f, 1, 0}}) {
        SCOPED_TRACE(c.frameSeconds);
        engine::SimulationConfig config;
        config.frameSeconds = c.frameSeconds;
        engine::Simulation sim(config);
        auto& counter = sim.GetScene().CreateObject("c").AddComponent<StepCounter>();
        sim.Step(c.frames);
        EXPECT_EQ(counter.steps, c.expectedSteps);
        float alpha = sim.GetEngine().GetTime().InterpolationFactor();
        EXPECT_GE(alpha, 0.0f);
        // At 1 a whole step would be waiting, and the frame should have run it.
        EXPECT_LT(alpha, 1.0f);
    }
}

TEST(FixedStep, InterpolationFactorIsTheUnsimulatedFractionOfAStep) {
    engine::SimulationConfig config;
    config.frameSeconds = 0.005f;
    engine::Simulation sim(config);
    sim.Step(3);  // 0.015 s: no step yet, three quarters of one
    EXPECT_NEAR(sim.GetEngine().GetTime().InterpolationFactor(), 0.75f, 1e-4);
    // The fourth frame brings the time to 0.02 s: one step runs and nothing remains.
    sim.Step(1);
    EXPECT_NEAR(sim.GetEngine().GetTime().InterpolationFactor(), 0.0f, 1e-4);
}

TEST(FixedStep, ALongFrameIsCappedAndDoesNotSpiral) {
    engine::SimulationConfig config;
    config.frameSeconds = 5.0f;  // a stall: counts as a third of a second, at most 8 steps
    engine::Simulation sim(config);
    auto& counter = sim.GetScene().CreateObject("c").AddComponent<StepCounter>();
    sim.Step(1);
    // A third of a second would cover 16 steps of 0.02 s, so it is the limit on steps that decides
    // here.
    EXPECT_EQ(counter.steps, 8);
    EXPECT_NEAR(sim.GetEngine().GetTime().GameTime(), 1.0 / 3.0, 1e-6);
    // The next 5 s frame now counts as 0.02 s, exactly one step. Any backlog from the stall would
    // push the count past 9.
    sim.GetEngine().GetTime().SetMaximumDeltaTime(0.02f);
    sim.Step(1);
    EXPECT_EQ(counter.steps, 9) << "the dropped time is not carried over";
}

TEST(FixedStep, TimeScaleZeroStopsStepsButNotFrames) {
    engine::Simulation sim(testing_support::FastConfig());
    auto& counter = sim.GetScene().CreateObject("c").AddComponent<StepCounter>();
    sim.GetEngine().GetTime().SetTimeScale(0);
    sim.Step(100);
    EXPECT_EQ(counter.steps, 0);
    EXPECT_EQ(sim.FrameCount(), 100);
    EXPECT_EQ(sim.GetEngine().GetTime().GameTime(), 0.0);
    EXPECT_FLOAT_EQ(sim.GetEngine().GetTime().UnscaledDeltaTime(), 0.01f);
    sim.GetEngine().GetTime().SetTimeScale(1);
    sim.Step(4);
    // Four frames of 0.01 s give steps at 0.02 and 0.04; the hundred frames spent at scale zero
    // add nothing.
    EXPECT_EQ(counter.steps, 2);
    EXPECT_NEAR(counter.stepTimes.back(), 0.04, 1e-9) << "inside a step, game time is the step's time";
}

TEST(Determinism, TheSameSeedAndInputGiveTheSameStateHash) {
    // Objects that move by random amounts every step and on every tap.
    class Jitter final : public engine::Behaviour {
    public:
        void FixedUpdate() override {
            auto& r = GetEngine().GetRandom();
            // Values in braces are evaluated from left to right, so the two draws come in a fixed
            // order. As plain function arguments their order would be up to the compiler, and the
            // hash could differ between builds.
            GetTransform().Translate({r.Range(-1.0f, 1.0f), static_cast<float>(r.Range(0, 3)), 0}, engine::Space::World);
        }
        void Update() override {
            if (GetEngine().GetInput().PointerDown())
                GetTransform().Rotate({0, 0, GetEngine().GetInput().PointerPosition().y});
        }
    };
    // Builds a new simulation for each call, so two runs share only the seed, the objects and the
    // scheduled taps.
    auto run = [](std::uint64_t seed) {
        engine::SimulationConfig config;
        config.seed = seed;
        engine::Simulation sim(config);
        // All five draw from the engine's one random source, so the order in which objects are
        // updated also shows in the hash.
        for (int i = 0; i < 5; ++i) sim.GetScene().CreateObject(std::string(1, static_cast<char>('a' + i))).AddComponent<Jitter>();
        sim.Schedule(30, {engine::InputEvent::Kind::PointerDown, {100, 200}});
        sim.Schedule(90, {engine::InputEvent::Kind::PointerDown, {10, 700}});
        sim.Step(240);
        return sim.StateHash();
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}
