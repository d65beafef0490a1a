/*
 * Tests how the engine starts, suspends, resumes and ends coroutine routines. The behaviour's
 * routines append to a log as they go; a test starts some with StartRoutine, moves the simulation
 * on with Step or RunFor, then looks at the log, whose order is the order of resumption.
 * PendingCount tells whether the scene still holds waiting routines.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/log/Log.h"
#include "support/EngineFixture.h"

namespace {

// A behaviour whose routines write what they reach, with the game time.
class Flow final : public engine::Behaviour {
public:
    std::vector<std::string> log;

    // The tag is taken by value so that it is kept in the coroutine's frame; a reference to the
    // caller's temporary would dangle after the wait.
    engine::Routine Delayed(float seconds, std::string tag) {
        log.push_back(tag + ":begin");
        co_await engine::WaitForSeconds(seconds);
        log.push_back(tag + ":after");
    }
    engine::Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await engine::NextFrame();
            // Logged after the wait, so the number is that of the frame that resumed the routine.
            log.push_back("frame" + std::to_string(GetEngine().GetTime().FrameCount()));
        }
    }
    engine::Routine EndThenAct() {
        co_await engine::EndOfFrame();
        log.push_back("end" + std::to_string(GetEngine().GetTime().FrameCount()));
    }
    engine::Routine DeactivateSelf() {
        co_await engine::NextFrame();
        Object().SetActive(false);
        log.push_back("still running after deactivating");  // the current step completes
        co_await engine::NextFrame();
        log.push_back("must not happen");
    }
    // Keeps `N` copies of its id across a wait and says if any changed meanwhile.
    template <std::size_t N>
    engine::Routine Holds(int id) {
        // Used on both sides of the wait, so the array has to live in the coroutine's frame; a
        // larger N makes a larger frame.
        std::array<int, N> mine;
        mine.fill(id);
        co_await engine::NextFrame();
        for (int v : mine)
            if (v != id) {
                log.push_back("overwritten " + std::to_string(id));
                break;
            }
        // Counts a routine that found damage too: this tells that it resumed, and the log tells
        // whether its values were intact.
        ++held;
    }
    int held = 0;
    engine::Routine Failing() {
        co_await engine::NextFrame();
        // Thrown after a wait, so the error comes up while the engine resumes the routine, not
        // inside StartRoutine.
        throw std::runtime_error("broken");
    }
};

struct RoutineTest : ::testing::Test {
    // Must stay above flow, whose initialiser uses it. The scene owns the behaviour; flow is just
    // a reference to it.
    engine::Simulation sim{testing_support::FastConfig()};
    Flow& flow = sim.GetScene().CreateObject("flow").AddComponent<Flow>();
};

}  // namespace

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWaitAndResumesWhenTheTimeHasPassed) {
    flow.StartRoutine(flow.Delayed(0.1f, "a"));
    EXPECT_EQ(flow.log, (std::vector<std::string>{"a:begin"}));
    // Stops just short of the 0.1 s, so the log must not have grown.
    sim.RunFor(0.09);
    EXPECT_EQ(flow.log.size(), 1u);
    sim.Step(2);
    EXPECT_EQ(flow.log.back(), "a:after");
}

TEST_F(RoutineTest, WaitsStandStillAtTimeScaleZeroWhileFramesGoOn) {
    flow.StartRoutine(flow.Delayed(0.5f, "wait"));
    flow.StartRoutine(flow.Frames(3));
    sim.GetEngine().GetTime().SetTimeScale(0);
    sim.RunFor(5.0);
    EXPECT_EQ(flow.log, (std::vector<std::string>{"wait:begin", "frame1", "frame2", "frame3"}))
        << "frame waits go on, the timed wait does not";
    // The 5 s at scale zero added nothing to the wait: 0.45 s is still under 0.5, and the further
    // 0.1 s makes 0.55.
    sim.GetEngine().GetTime().SetTimeScale(1);
    sim.RunFor(0.45);
    EXPECT_EQ(flow.log.back(), "frame3");
    sim.RunFor(0.1);
    EXPECT_EQ(flow.log.back(), "wait:after");
}

TEST_F(RoutineTest, SeveralMayBePendingAndEachResumesOnItsOwnTime) {
    flow.StartRoutine(flow.Delayed(0.3f, "slow"));
    flow.StartRoutine(flow.Delayed(0.1f, "fast"));
    sim.RunFor(0.5);
    // Both begin in the order they were started, then the 0.1 s wait overtakes the 0.3 s one.
    EXPECT_EQ(flow.log, (std::vector<std::string>{"slow:begin", "fast:begin", "fast:after", "slow:after"}));
}

TEST_F(RoutineTest, AZeroWaitResumesInTheNextFrameNotTheSameOne) {
    // Even a wait of zero suspends. If it resumed at once, a loop of such waits could hold up the
    // frame for good.
    flow.StartRoutine(flow.Delayed(0, "zero"));
    EXPECT_EQ(flow.log.size(), 1u);
    sim.Step(1);
    EXPECT_EQ(flow.log.back(), "zero:after");
}

TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrame) {
    // Uses up frame 1, so the routine started after it must report the end of frame 2.
    sim.Step(1);
    flow.StartRoutine(flow.EndThenAct());
    sim.Step(1);
    EXPECT_EQ(flow.log, (std::vector<std::string>{"end2"}));
}

TEST_F(RoutineTest, EndsWhenItsObjectIsDeactivated) {
    flow.StartRoutine(flow.Delayed(0.1f, "a"));
    sim.Step(1);
    // Off and on again with no frame between: switching the object back on must not revive the
    // routine.
    flow.Object().SetActive(false);
    flow.Object().SetActive(true);
    sim.RunFor(1.0);
    EXPECT_EQ(flow.log, (std::vector<std::string>{"a:begin"}));
    EXPECT_EQ(sim.GetScene().Routines().PendingCount(), 0u);
}

TEST_F(RoutineTest, EndsWhenItDeactivatesItsOwnObject) {
    flow.StartRoutine(flow.DeactivateSelf());
    sim.Step(5);
    flow.Object().SetActive(true);
    sim.Step(5);
    EXPECT_EQ(flow.log, (std::vector<std::string>{"still running after deactivating"}));
}

TEST_F(RoutineTest, EndsWhenItsObjectIsDestroyedEvenBeforeTheFrameEnds) {
    // The zero wait falls due in the same frame at whose end the object goes, so both are handled
    // close together; no waiting routine may be left over.
    flow.StartRoutine(flow.Delayed(0.0f, "a"));
    sim.GetScene().Destroy(flow.Object());
    sim.Step(3);
    EXPECT_EQ(sim.GetScene().Routines().PendingCount(), 0u);
}

TEST_F(RoutineTest, DoesNotStartOnAnInactiveObject) {
    flow.Object().SetActive(false);
    // Calling Delayed only makes the routine. Its body has not run when the start is refused, so
    // not even "a:begin" is logged.
    EXPECT_FALSE(flow.StartRoutine(flow.Delayed(0.1f, "a")));
    EXPECT_TRUE(flow.log.empty());
}

TEST_F(RoutineTest, AnErrorEndsOnlyThatRoutineAndIsLogged) {
    engine::LogCapture capture;
    // Started before the healthy routine and waiting for the same frame, so the throw must not
    // keep the other from being resumed.
    flow.StartRoutine(flow.Failing());
    flow.StartRoutine(flow.Frames(2));
    sim.Step(3);
    EXPECT_TRUE(capture.Contains("broken"));
    EXPECT_EQ(flow.log, (std::vector<std::string>{"frame1", "frame2"}));
}

TEST_F(RoutineTest, StopEndsOneRoutine) {
    auto id = flow.StartRoutine(flow.Delayed(0.1f, "stopped"));
    flow.StartRoutine(flow.Delayed(0.1f, "kept"));
    // Both routines have the same object and the same wait, so only the id tells them apart. The
    // begin entry stays, as that part ran inside StartRoutine.
    flow.StopRoutine(id);
    sim.RunFor(0.2);
    EXPECT_EQ(flow.log, (std::vector<std::string>{"stopped:begin", "kept:begin", "kept:after"}));
}

// Hundreds of routines of three frame sizes waiting at once, more than one block of the frame
// pool holds, and again once their frames have been recycled: no frame overlaps another.
TEST_F(RoutineTest, ManyWaitingAtOnceKeepTheirOwnLocals) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        flow.held = 0;
        for (int i = 0; i < 300; ++i) {
            flow.StartRoutine(flow.Holds<4>(i));
            // The offsets keep the ids of the three sizes apart (0 to 299, 1000 to 1299, 2000 to
            // 2299), so a value from another frame cannot pass for the routine's own.
            flow.StartRoutine(flow.Holds<60>(1000 + i));
            flow.StartRoutine(flow.Holds<200>(2000 + i));
        }
        sim.Step(2);
        // 300 rounds of three routines make 900. The front() below is evaluated only if the check
        // fails, when the log has an entry.
        EXPECT_EQ(flow.held, 900);
        EXPECT_TRUE(flow.log.empty()) << flow.log.front();
    }
}
