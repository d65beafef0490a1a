#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <memory>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using Lines = std::vector<std::string>;

// Runs an action from inside an event handler, as a hoop does when it is passed.
class OnEnter : public engine::Behaviour {
public:
    explicit OnEnter(std::function<void()> action) : action_(std::move(action)) {}
    void OnTriggerEnter(Collider&) override {
        if (action_) action_();
    }

private:
    std::function<void()> action_;
};

// The ball rests (no gravity) inside a trigger; then something is switched off mid-contact.
TEST_F(PhysicsTest, SwitchingOffMidContactDeliversNoExitAndSwitchingOnEntersAgain) {
    struct Case {
        const char* name;
        std::function<void(GameObject& ball, GameObject& trigger, bool on)> toggle;
    };
    const Case cases[] = {
        {"trigger collider", [](GameObject&, GameObject& t, bool on) { t.GetComponent<Collider>()->SetEnabled(on); }},
        {"trigger object", [](GameObject&, GameObject& t, bool on) { t.SetActive(on); }},
        {"ball collider", [](GameObject& b, GameObject&, bool on) { b.GetComponent<Collider>()->SetEnabled(on); }},
        {"ball body", [](GameObject& b, GameObject&, bool on) { b.GetComponent<Rigidbody>()->SetEnabled(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        GameObject& trigger = Box("Trigger", {0, 0, 0}, {2, 2, 1}, true);
        GameObject& ball = Ball({0, 0, 0});
        ball.GetComponent<Rigidbody>()->SetUseGravity(false);
        Steps(2);
        ASSERT_EQ(LogOf("Ball"), (Lines{"Ball enter Trigger"}));
        c.toggle(ball, trigger, false);
        Steps(3);
        EXPECT_EQ(LogOf("Ball"), (Lines{"Ball enter Trigger"}));
        EXPECT_EQ(world.TouchingPairCount(), 0u);
        c.toggle(ball, trigger, true);
        Steps(3);
        EXPECT_EQ(LogOf("Ball"), (Lines{"Ball enter Trigger", "Ball enter Trigger"}));
        scene.Destroy(ball);
        scene.Destroy(trigger);
        Steps(1);
    }
}

TEST_F(PhysicsTest, TriggerSwitchedOffByItsOwnEnterHandlerDoesNotCrashOrReportAgain) {
    GameObject& score = Box("ScoreTrigger1", {0, 2, 0}, {3, 1, 1}, true);
    GameObject& second = Box("ScoreTrigger2", {0, 2.2f, 0}, {3, 1, 1}, true);
    score.AddComponent<OnEnter>([&] {
        score.GetComponent<Collider>()->SetEnabled(false);
        second.GetComponent<Collider>()->SetEnabled(false);
    });
    Ball({0, 5, 0});
    Steps(80);
    // The ball enters both in one step; the first handler switches both off, so the second
    // trigger's queued entry is dropped and neither reports an exit.
    Lines ball = LogOf("Ball");
    ASSERT_FALSE(ball.empty());
    EXPECT_LE(ball.size(), 2u);
    for (const auto& line : ball) EXPECT_EQ(line.find("exit"), std::string::npos) << line;
}

TEST_F(PhysicsTest, ObjectsDestroyedInAnEarlierEventGetNoLaterEvents) {
    world.SetGravity({0, -10, 0});
    GameObject& first = Box("First", {0, 4, 0}, {3, 0.5f, 1}, true);
    GameObject& second = Box("Second", {0, 1, 0}, {3, 0.5f, 1}, true);
    first.AddComponent<OnEnter>([&] { scene.Destroy(second); });
    GameObject& ball = Ball({0, 6, 0});
    Steps(60);  // falls through where both were
    EXPECT_EQ(LogOf("Ball"), (Lines{"Ball enter First", "Ball exit First"}));
    EXPECT_TRUE(LogOf("Second").empty());

    // The ball itself destroyed from the trigger it enters: no exit ever comes.
    log.clear();
    GameObject& death = Box("DeathTrigger", {0, -6, 0}, {3, 1, 1}, true);
    death.AddComponent<OnEnter>([&] { scene.Destroy(ball); });
    Steps(60);
    EXPECT_THAT(log, ::testing::UnorderedElementsAre("DeathTrigger enter Ball", "Ball enter DeathTrigger"));
    EXPECT_EQ(scene.Find("Ball"), nullptr);
    for (const auto& line : log) EXPECT_EQ(line.find("exit"), std::string::npos) << line;
}

// Switching the ball between kinematic and dynamic inside a trigger (death, revive) keeps it
// inside: no exit and no second entry.
TEST_F(PhysicsTest, KinematicSwitchInsideATriggerKeepsThePair) {
    Box("Leaf", {0, 0, 0}, {4, 4, 1}, true);
    GameObject& ball = Ball({0, 0, 0});
    auto& rb = *ball.GetComponent<Rigidbody>();
    rb.SetUseGravity(false);
    Steps(2);
    for (bool kinematic : {true, false, true}) {
        rb.SetIsKinematic(kinematic);
        Steps(3);
    }
    EXPECT_EQ(LogOf("Ball"), (Lines{"Ball enter Leaf"}));
    rb.SetPosition({10, 0, 0});  // kinematic, leaves by being put elsewhere
    Steps(2);
    EXPECT_EQ(LogOf("Ball"), (Lines{"Ball enter Leaf", "Ball exit Leaf"}));
}

TEST(ColliderShapes, PiecesCoverTheScaledOutline) {
    struct Case {
        const char* name;
        std::shared_ptr<Collider> collider;
        engine::Vector2 scale;
        float area;
        std::size_t pieces;
    };
    std::vector<engine::Vector2> ell{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};  // concave, area 5
    std::vector<engine::Vector2> twelve;
    for (int i = 0; i < 12; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / 12;
        twelve.push_back({std::cos(a), std::sin(a)});
    }
    const Case cases[] = {
        {"box", std::make_shared<engine::BoxCollider>(Vector3{2, 3, 1}), {2, 1}, 12, 1},
        {"flat box", std::make_shared<engine::BoxCollider>(Vector3{2, 3, 1}), {0, 1}, 0, 0},
        {"circle", std::make_shared<engine::SphereCollider>(1.0f), {1, 3}, 3.14159f * 9, 1},
        {"capsule", std::make_shared<engine::CapsuleCollider>(0.5f, 3.0f, 1), {1, 1}, 2 * 1 + 3.14159f * 0.25f, 3},
        {"concave", std::make_shared<engine::PolygonCollider>(ell), {1, 1}, 5, 4},
        {"mirrored", std::make_shared<engine::PolygonCollider>(ell), {-1, 1}, 5, 4},
        {"twelve-gon", std::make_shared<engine::PolygonCollider>(twelve), {1, 1}, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<engine::ShapePart> parts;
        c.collider->BuildShape(c.scale, parts);
        float area = 0;
        for (const auto& p : parts) {
            if (p.kind == engine::ShapePart::Kind::Circle) {
                // Half of each end circle of a capsule lies inside its box.
                area += 3.14159f * p.radius * p.radius * (c.pieces == 3 ? 0.5f : 1.0f);
                continue;
            }
            for (int i = 0; i < p.count; ++i) {
                auto a = p.points[static_cast<std::size_t>(i)], b = p.points[static_cast<std::size_t>((i + 1) % p.count)];
                area += 0.5f * (a.x * b.y - b.x * a.y);
            }
        }
        EXPECT_EQ(parts.size(), c.pieces);
        EXPECT_NEAR(std::fabs(area), c.area, 1e-3);
    }
}

}  // namespace
}  // namespace physics_test
