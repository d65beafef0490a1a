/*
 * Checks how answers from platform services reach the main loop, and how service events keep their
 * handlers. A service posts an answer from whatever thread it is on, the mailbox holds it until
 * the next frame begins, and the service then receives it on the main loop. The same mailbox can
 * replay a recorded list by frame number in place of live answers. The event test stands apart and
 * covers only adding, removing and raising handlers.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/Simulation.h"
#include "platform/Platform.h"

namespace {

using platform::Answer;

// A service that answers when the test tells it to, and notes what it received.
class EchoService final : public platform::Service {
public:
    explicit EchoService(engine::Engine& engine) : Service(engine, "echo") {}
    // Inside this class the bare name Answer is the inherited call that posts, which is why the
    // type is written out as platform::Answer elsewhere in it.
    void Say(std::string event, std::int64_t number = 0) { Answer(std::move(event), number); }
    std::vector<std::pair<std::int64_t, platform::Answer>> heard;

protected:
    // Stores the frame number beside the answer, so tests can check when it was delivered as well
    // as what it said.
    void Receive(const platform::Answer& a) override { heard.emplace_back(GetEngine().GetTime().FrameCount(), a); }
};

TEST(Mailbox, AnswersArriveAtTheStartOfTheNextFrameInOrder) {
    engine::Simulation sim;
    auto& echo = sim.GetEngine().AddSystem<EchoService>(sim.GetEngine());
    sim.Step(1);
    echo.Say("first", 1);
    echo.Say("second", 2);
    EXPECT_TRUE(echo.heard.empty()) << "nothing is delivered in mid-frame";
    sim.Step(1);
    ASSERT_EQ(echo.heard.size(), 2u);
    // One step came before the posts, so the frame that delivers them is number 2.
    EXPECT_EQ(echo.heard[0].first, 2);
    EXPECT_EQ(echo.heard[0].second.event, "first");
    EXPECT_EQ(echo.heard[1].second.number, 2);
}

TEST(Mailbox, AnswersPostedFromOtherThreadsAreDeliveredOnTheMainLoop) {
    engine::Simulation sim;
    auto& echo = sim.GetEngine().AddSystem<EchoService>(sim.GetEngine());
    auto main = std::this_thread::get_id();
    std::thread::id deliveredOn;
    platform::Mailbox::Of(sim.GetEngine()).onDelivered = [&](std::int64_t, const Answer&) {
        deliveredOn = std::this_thread::get_id();
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&, i] {
            for (int k = 0; k < 100; ++k) echo.Say("tick", i * 100 + k);
        });
    // Joining before the step guarantees that all 4 x 100 = 400 answers are posted and can arrive
    // in that single frame. Their order across threads is not fixed, so only the count is checked.
    for (auto& w : workers) w.join();
    sim.Step(1);
    EXPECT_EQ(echo.heard.size(), 400u);
    EXPECT_EQ(deliveredOn, main);
}

TEST(Mailbox, AReplayDeliversTheRecordedAnswersInsteadOfTheServices) {
    // Record a session's answers with their frames...
    std::vector<std::pair<std::int64_t, Answer>> recorded;
    {
        engine::Simulation sim;
        auto& echo = sim.GetEngine().AddSystem<EchoService>(sim.GetEngine());
        platform::Mailbox::Of(sim.GetEngine()).onDelivered = [&](std::int64_t f, const Answer& a) {
            recorded.emplace_back(f, a);
        };
        // Three steps put "loaded" on frame 4, and five more put "closed" on frame 9. The last
        // steps let the second one arrive.
        sim.Step(3);
        echo.Say("loaded", 7);
        sim.Step(5);
        echo.Say("closed", 7);
        sim.Step(2);
    }
    ASSERT_EQ(recorded.size(), 2u);
    // ...and replay them while the service itself says something else.
    engine::Simulation sim;
    auto& echo = sim.GetEngine().AddSystem<EchoService>(sim.GetEngine());
    auto& mailbox = platform::Mailbox::Of(sim.GetEngine());
    // Replay is switched on before the first step, so no live answer can get in ahead of the
    // recorded ones.
    mailbox.StartReplay();
    for (auto& [frame, a] : recorded) mailbox.Schedule(frame, a);
    sim.Step(1);
    // Posted after frame 1, this would arrive on frame 2 in a live session. The ten steps in all
    // reach past frame 9, so exactly two answers shows that it was left out.
    echo.Say("failed", 99);
    sim.Step(9);
    ASSERT_EQ(echo.heard.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(echo.heard[i].first, recorded[i].first);
        EXPECT_EQ(echo.heard[i].second, recorded[i].second);
    }
}

TEST(Mailbox, AnAnswerToAServiceThatIsGoneIsDropped) {
    engine::Simulation sim;
    platform::Mailbox::Of(sim.GetEngine()).Post({"nobody", "loaded", 1, {}});
    sim.Step(1);
    // Nothing may stay queued for an unknown service name, or such answers would pile up frame
    // after frame.
    EXPECT_EQ(platform::Mailbox::Of(sim.GetEngine()).Waiting(), 0u);
}

struct Greeter {
    int greeted = 0;
    void Greet(int times) { greeted += times; }
};

TEST(ServiceEvent, RemovingBeforeAddingRegistersAHandlerOnce) {
    platform::Event<int> event;
    Greeter g;
    for (int setup = 0; setup < 3; ++setup) {
        // On the first pass there is nothing to remove, and that must do no harm. Without this
        // line three registrations would make the first Raise add 6 instead of 2.
        event.Remove<&Greeter::Greet>(&g);
        event.Add<&Greeter::Greet>(&g);
    }
    event.Raise(2);
    EXPECT_EQ(g.greeted, 2);
    EXPECT_EQ(event.Count(), 1u);

    Greeter other;
    event.Add<&Greeter::Greet>(&other);
    event.Add<&Greeter::Greet>(&g);  // added twice without a removal: called twice
    event.Raise(1);
    // The earlier 2 plus two calls with 1 make 4. A handler is identified by its object as well as
    // its method, so the other greeter is counted separately.
    EXPECT_EQ(g.greeted, 4);
    EXPECT_EQ(other.greeted, 1);
    event.Remove<&Greeter::Greet>(&other);
    event.Raise(1);
    EXPECT_EQ(other.greeted, 1);
}

}  // namespace
