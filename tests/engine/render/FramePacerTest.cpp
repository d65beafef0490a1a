// The window's frame pacing in its two modes: sleeping until a frame is due, and keeping the
// deadlines while something else (the browser's animation frames) does the waiting.
#include <gtest/gtest.h>

#include "engine/render/FramePacer.h"

namespace {

TEST(FramePacer, SleepsOnlyWhenTheWaitIsItsOwnAndKeepsTheDeadlineEitherWay) {
    struct Case {
        engine::PacerMode mode;
        bool sleeps;
    };
    for (auto [mode, sleeps] : {Case{engine::PacerMode::Sleep, true}, Case{engine::PacerMode::KeepTime, false}}) {
        SCOPED_TRACE(sleeps ? "sleeping" : "keeping time");
        engine::FramePacer pacer(mode);
        pacer.SetTargetFrameRate(20);  // 50 ms a frame
        EXPECT_EQ(pacer.SecondsLeft(), -1) << "no deadline before the first frame";
        pacer.Wait();
        pacer.Wait();  // at once: the second frame is not due yet
        EXPECT_EQ(pacer.SleptSeconds() > 0.03, sleeps);
        if (!sleeps) {
            EXPECT_EQ(pacer.SleptSeconds(), 0);
            EXPECT_GT(pacer.SecondsLeft(), 0.025) << "the next frame is due an interval after this one";
        }
    }
}

}  // namespace
