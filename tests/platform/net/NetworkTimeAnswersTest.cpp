// How the network time service reads its answers, as a replay hands them back from a
// recording (which may be damaged).
#include <gtest/gtest.h>

#include "engine/core/Simulation.h"
#include "platform/net/ScriptedNetworkTime.h"

namespace {

using platform::NetworkTimeFailure;

TEST(NetworkTimeAnswers, ATimeOrAFailureAndAnythingElseIsUnreadable) {
    struct Case {
        const char* event;
        const char* text;
        NetworkTimeFailure failure;
        engine::DateTime time;
    };
    for (auto c : {Case{"time", "1704067200500", NetworkTimeFailure::None, engine::MakeDate(2024, 1, 1, 0, 0, 0, 500)},
                   Case{"time", "-2208988800000", NetworkTimeFailure::None, engine::MakeDate(1900, 1, 1)},
                   Case{"time", "12x", NetworkTimeFailure::Unreadable, engine::kMinDate},
                   Case{"time", "", NetworkTimeFailure::Unreadable, engine::kMinDate},
                   Case{"time", "99999999999999999999", NetworkTimeFailure::Unreadable, engine::kMinDate},
                   Case{"failed", "no-reply", NetworkTimeFailure::NoReply, engine::kMinDate},
                   Case{"failed", "lookup", NetworkTimeFailure::Lookup, engine::kMinDate},
                   Case{"failed", "unavailable", NetworkTimeFailure::Unavailable, engine::kMinDate},
                   Case{"failed", "none", NetworkTimeFailure::Unreadable, engine::kMinDate},
                   Case{"failed", "bogus", NetworkTimeFailure::Unreadable, engine::kMinDate}}) {
        SCOPED_TRACE(std::string(c.event) + " " + c.text);
        engine::Simulation sim;
        auto& net = sim.GetEngine().AddSystem<platform::ScriptedNetworkTime>(sim.GetEngine());
        std::int64_t handle = net.Query();
        platform::Mailbox::Of(sim.GetEngine()).Post({"net", c.event, handle, c.text});
        EXPECT_FALSE(net.TakeReply(handle).has_value()) << "not before the next frame";
        sim.Step(1);
        auto reply = net.TakeReply(handle);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->failure, c.failure);
        EXPECT_EQ(reply->time, c.time);
        EXPECT_FALSE(net.TakeReply(handle).has_value()) << "handed over once";
    }
}

TEST(NetworkTimeAnswers, AnAnswerOfAnotherKindIsDroppedAndRepliesNobodyTakesAreForgotten) {
    engine::Simulation sim;
    auto& net = sim.GetEngine().AddSystem<platform::ScriptedNetworkTime>(sim.GetEngine());
    std::int64_t first = net.Query();
    platform::Mailbox::Of(sim.GetEngine()).Post({"net", "weather", first, "sunny"});
    sim.Step(1);
    EXPECT_FALSE(net.TakeReply(first).has_value());
    for (int i = 0; i < 40; ++i) net.Give(net.Query(), engine::MakeDate(2030, 1, 1));
    sim.Step(1);
    EXPECT_LE(net.Unclaimed(), 10u) << "a screen that closed before its answer leaves nothing behind for long";
    EXPECT_TRUE(net.TakeReply(net.LastQuery()).has_value());
}

}  // namespace
