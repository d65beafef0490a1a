#include <gmock/gmock.h>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using Lines = std::vector<std::string>;

// Two boxes overlapping in y between 5.5 and 6: "Low" spans 4..6, "High" 5.5..7.5.
class StackedTriggers : public PhysicsTest {
protected:
    void SetUp() override {
        Box("Low", {0, 5, 0}, {4, 2, 1}, true);
        Box("High", {0, 6.5f, 0}, {4, 2, 1}, true);
    }
};

TEST_F(StackedTriggers, ReportEntriesAndExitsInTheOrderTheBallCrossesThem) {
    struct Case {
        const char* name;
        float startY;
        float upwardImpulse;
        Lines ball;
    };
    const Case cases[] = {
        {"falling", 10, 0, {"Ball enter High", "Ball enter Low", "Ball exit High", "Ball exit Low"}},
        {"rising", 1, 15, {"Ball enter Low", "Ball enter High", "Ball exit Low", "Ball exit High"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        GameObject& ball = Ball({0, c.startY, 0});
        ball.GetComponent<Rigidbody>()->AddForce({0, c.upwardImpulse, 0}, engine::ForceMode::Impulse);
        Steps(70);  // 1.4 s: through both boxes, before a rising ball comes back down
        EXPECT_EQ(LogOf("Ball"), c.ball);
        // Each trigger hears about the ball once in and once out.
        EXPECT_EQ(LogOf("Low"), (Lines{"Low enter Ball", "Low exit Ball"}));
        EXPECT_EQ(LogOf("High"), (Lines{"High enter Ball", "High exit Ball"}));
        scene.Destroy(ball);
        Steps(1);
    }
}

TEST_F(PhysicsTest, SolidContactTellsBothSidesAboutTheOther) {
    GameObject& ground = Box("Ground", {0, 0, 0}, {10, 1, 1}, false);
    ground.SetTag("spike");
    GameObject& ball = Ball({0, 3, 0});
    Steps(100);  // falls, lands and rests

    // Once each, though they keep touching.
    EXPECT_THAT(log, ::testing::UnorderedElementsAre("Ball hit Ground", "Ground hit Ball"));
    const Collision& seenByBall = ball.GetComponent<Recorder>()->last;
    EXPECT_EQ(seenByBall.gameObject->Tag(), "spike");
    EXPECT_EQ(seenByBall.rigidbody, nullptr);  // the ground is static
    ASSERT_GE(seenByBall.contactCount, 1);
    EXPECT_NEAR(seenByBall.contacts[0].normal.y, 1, 1e-4);  // pushes the ball up
    EXPECT_GT(seenByBall.relativeVelocity.y, 3);             // the ground came up at the falling ball

    const Collision& seenByGround = ground.GetComponent<Recorder>()->last;
    EXPECT_EQ(seenByGround.gameObject->Tag(), "Player");
    EXPECT_EQ(seenByGround.rigidbody, ball.GetComponent<Rigidbody>());
    EXPECT_NEAR(seenByGround.contacts[0].normal.y, -1, 1e-4);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f + 0.25f, 0.02f);  // resting on top
}

// A moving hoop or a dipping leaf is moved through its transform; its static trigger follows,
// and balls of every kind notice.
TEST_F(PhysicsTest, TriggerMovedByCodeIsEnteredAndLeft) {
    struct Case {
        const char* name;
        bool ballKinematic;
        bool triggerHasKinematicBody;
    };
    for (auto c : {Case{"dynamic ball, static trigger", false, false}, Case{"kinematic ball, static trigger", true, false},
                   Case{"kinematic ball, kinematic trigger", true, true},
                   Case{"dynamic ball, kinematic trigger", false, true}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        GameObject& ball = Ball({0, 0, 0}, c.ballKinematic);
        ball.GetComponent<Rigidbody>()->SetUseGravity(false);
        GameObject& hoop = Box("Hoop", {10, 0, 0}, {1, 1, 1}, true);
        if (c.triggerHasKinematicBody) hoop.AddComponent<Rigidbody>().SetIsKinematic(true);
        Steps(3);
        EXPECT_TRUE(LogOf("Ball").empty());

        hoop.GetTransform().SetPosition({0.2f, 0, 0});
        Steps(3);
        EXPECT_EQ(LogOf("Ball"), (Lines{"Ball enter Hoop"}));
        hoop.GetTransform().SetPosition({-10, 0, 0});
        Steps(3);
        EXPECT_EQ(LogOf("Ball"), (Lines{"Ball enter Hoop", "Ball exit Hoop"}));
        EXPECT_EQ(LogOf("Hoop"), (Lines{"Hoop enter Ball", "Hoop exit Ball"}));
        EXPECT_NEAR(ball.GetTransform().Position().x, 0, 1e-6);  // a trigger does not push
        scene.Destroy(ball);
        scene.Destroy(hoop);
        Steps(1);
    }
}

// A tile moves, turns or grows its hoop through the objects above the trigger; each such
// change, however far up, brings the trigger onto the ball. Nothing touches the trigger's own
// transform here.
TEST_F(PhysicsTest, StaticTriggerFollowsChangesAboveIt) {
    using engine::Quaternion;
    using engine::Transform;
    struct Case {
        const char* name;
        Vector3 holderAt, hoopLocal;
        void (*change)(Transform& holder, Transform& grandHolder, Transform& hoop, Transform& nearby);
    };
    const Case cases[] = {
        {"holder moved", {10, 0, 0}, {},
         [](Transform& h, Transform&, Transform&, Transform&) { h.SetPosition({0.2f, 0, 0}); }},
        {"holder's local position", {10, 0, 0}, {},
         [](Transform& h, Transform&, Transform&, Transform&) { h.SetLocalPosition({0.2f, 0, 0}); }},
        {"holder's parent moved", {0, 0, 0}, {10, 0, 0},
         [](Transform&, Transform& g, Transform&, Transform&) { g.SetPosition({-9.8f, 0, 0}); }},
        {"holder turned", {0, 0, 0}, {10, 0, 0},
         [](Transform& h, Transform&, Transform&, Transform&) { h.SetLocalRotation(Quaternion::Euler(0, 90, 0)); }},
        {"holder scaled down", {0, 0, 0}, {10, 0, 0},
         [](Transform& h, Transform&, Transform&, Transform&) { h.SetLocalScale({0.02f, 1, 1}); }},
        {"holder scaled up: the shape grows", {3, 0, 0}, {},
         [](Transform& h, Transform&, Transform&, Transform&) { h.SetLocalScale({6, 1, 1}); }},
        {"hoop moved under a holder at the ball", {10, 0, 0}, {},
         [](Transform&, Transform&, Transform& hoop, Transform& nearby) { hoop.SetParent(&nearby, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        GameObject& ball = Ball({0, 0, 0});
        ball.GetComponent<Rigidbody>()->SetUseGravity(false);
        GameObject& grandHolder = scene.CreateObject("GrandHolder");
        GameObject& holder = scene.CreateObject("Holder", &grandHolder);
        GameObject& nearby = scene.CreateObject("Nearby");
        holder.GetTransform().SetPosition(c.holderAt);
        GameObject& hoop = Box("Hoop", {}, {1, 1, 1}, true);
        hoop.GetTransform().SetParent(&holder.GetTransform(), false);
        hoop.GetTransform().SetLocalPosition(c.hoopLocal);
        Steps(3);
        EXPECT_TRUE(LogOf("Ball").empty());

        c.change(holder.GetTransform(), grandHolder.GetTransform(), hoop.GetTransform(), nearby.GetTransform());
        Steps(3);
        EXPECT_EQ(LogOf("Ball"), (Lines{"Ball enter Hoop"}));
        scene.Destroy(ball);
        scene.Destroy(grandHolder);
        scene.Destroy(nearby);
        Steps(1);
    }
}

}  // namespace
}  // namespace physics_test
