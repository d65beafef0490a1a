#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::ForceMode;

// The ball hangs kinematic at its spawn; the first tap makes it dynamic with gravity and gives
// it an impulse from rest.
TEST_F(PhysicsTest, ReleasedKinematicBallJumpsByImpulseOverMass) {
    world.SetGravity({0, -30, 0});
    GameObject& ball = Ball({-3, 15, 0}, true);
    auto& rb = *ball.GetComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetMass(12);
    rb.AddForce({0, 145, 0}, ForceMode::Impulse);  // ignored while kinematic
    Steps(10);
    EXPECT_EQ(ball.GetTransform().Position(), (Vector3{-3, 15, 0}));  // hangs still

    rb.SetIsKinematic(false);
    rb.SetUseGravity(true);
    rb.SetVelocity({});
    rb.AddForce({0, 145, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb.Velocity().y, 145.0f / 12.0f, 1e-4);
    Steps(1);
    EXPECT_NEAR(rb.Velocity().y, 145.0f / 12.0f - 30 * 0.02f, 1e-4);
    EXPECT_GT(ball.GetTransform().Position().y, 15.2f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityByTheirRule) {
    world.SetGravity({});
    struct Case {
        ForceMode mode;
        float expectedVx;  // mass 4, push of 8 along x, one step of 0.02 s
    };
    for (auto [mode, expected] : {Case{ForceMode::Force, 8 / 4.0f * 0.02f}, Case{ForceMode::Acceleration, 8 * 0.02f},
                                  Case{ForceMode::Impulse, 8 / 4.0f}, Case{ForceMode::VelocityChange, 8}}) {
        SCOPED_TRACE(static_cast<int>(mode));
        GameObject& ball = Ball({0, 0, 0});
        auto& rb = *ball.GetComponent<Rigidbody>();
        rb.SetMass(4);
        rb.AddForce({8, 0, 0}, mode);
        Steps(1);
        EXPECT_NEAR(rb.Velocity().x, expected, 1e-4);
        scene.Destroy(ball);
        Steps(1);
    }
}

TEST_F(PhysicsTest, ExplosionPushesAwayFadingWithDistanceAndNotBeyondRadius) {
    world.SetGravity({});
    struct Case {
        float x;
        float upwards;
        float expectedVx, expectedVy;
    };
    // Force 10 as a velocity change, radius 5, centre at the origin.
    for (auto c : {Case{2, 0, 6, 0}, Case{-4, 0, -2, 0}, Case{6, 0, 0, 0}, Case{3, 4, 6 * 0.6f, 8 * 0.6f}}) {
        SCOPED_TRACE(c.x);
        GameObject& ball = Ball({c.x, 0, 0});
        auto& rb = *ball.GetComponent<Rigidbody>();
        rb.AddExplosionForce(10, {0, 0, 0}, 5, c.upwards, ForceMode::VelocityChange);
        // With the centre 4 lower, (3, 0) is 5 away: at the radius, so no push at all.
        float fade = c.upwards > 0 ? 0 : 1;
        EXPECT_NEAR(rb.Velocity().x, c.expectedVx * fade, 1e-4);
        EXPECT_NEAR(rb.Velocity().y, c.expectedVy * fade, 1e-4);
        scene.Destroy(ball);
        Steps(1);
    }
}

// Moves by MovePosition from a physics step: the ball advancing along the track, a bubble.
class Mover : public engine::Behaviour {
public:
    void FixedUpdate() override {
        auto* rb = Object().GetComponent<Rigidbody>();
        Vector3 p = rb->Position();
        rb->MovePosition({p.x - 0.12f, p.y, p.z});
    }
};

TEST_F(PhysicsTest, MovePositionAdvancesDynamicAndKinematicBodiesThroughTriggers) {
    world.SetGravity({0, -30, 0});
    Box("Gate", {-3, 0, 0}, {0.5f, 4, 1}, true);
    for (bool kinematic : {false, true}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        log.clear();
        GameObject& ball = Ball({0, 0, 2}, kinematic);
        auto& rb = *ball.GetComponent<Rigidbody>();
        rb.SetUseGravity(false);
        auto& mover = ball.AddComponent<Mover>();
        Steps(50);  // 6 units along -x, past the gate at -3
        EXPECT_NEAR(ball.GetTransform().Position().x, -6, 1e-3);
        EXPECT_EQ(ball.GetTransform().Position().z, 2);  // z stays
        EXPECT_NEAR(rb.Velocity().x, 0, 1e-5);  // moved, not thrown
        EXPECT_EQ(LogOf("Ball"), (std::vector<std::string>{"Ball enter Gate", "Ball exit Gate"}));
        mover.SetEnabled(false);
        Steps(5);
        EXPECT_NEAR(ball.GetTransform().Position().x, -6, 1e-3);  // stops where the moves ended
        scene.Destroy(ball);
        Steps(1);
    }
}

TEST_F(PhysicsTest, GravitySwitchDecidesWhetherADynamicBodyFalls) {
    world.SetGravity({0, -30, 0});
    for (bool gravity : {true, false}) {
        SCOPED_TRACE(gravity);
        GameObject& ball = Ball({0, 10, 0});
        ball.GetComponent<Rigidbody>()->SetUseGravity(gravity);
        Steps(50);  // 1 s
        float fallen = 10 - ball.GetTransform().Position().y;
        if (gravity) {
            EXPECT_NEAR(fallen, 15, 0.5f);  // g t² / 2
        } else {
            EXPECT_EQ(fallen, 0);
        }
        scene.Destroy(ball);
        Steps(1);
    }
}

TEST_F(PhysicsTest, CollidersOnChildrenMoveWithTheParentsBody) {
    world.SetGravity({0, -10, 0});
    GameObject& ball = scene.CreateObject("Ball");
    auto& rb = ball.AddComponent<Rigidbody>();
    ball.AddComponent<Recorder>(&log);
    GameObject& body = scene.CreateObject("bodyBall", &ball);
    body.GetTransform().SetLocalPosition({1, 0, 0});  // set after the collider came alive
    auto& sphere = body.AddComponent<engine::SphereCollider>(0.5f);
    body.GetTransform().SetLocalPosition({2, 0, 0});
    Box("Leaf", {2, -3, 0}, {1, 1, 1}, true);

    EXPECT_EQ(sphere.AttachedRigidbody(), &rb);
    Steps(60);  // falls 7.2 units, through the leaf
    EXPECT_EQ(world.BodyCount(), 2u);  // the ball and the leaf's static body
    // The parent hears of what its child's collider enters, as the child's own object would.
    EXPECT_EQ(LogOf("Ball"), (std::vector<std::string>{"Ball enter Leaf", "Ball exit Leaf"}));
    EXPECT_NEAR(body.GetTransform().Position().x, 2, 1e-4);
    EXPECT_LT(body.GetTransform().Position().y, -4);
}

TEST_F(PhysicsTest, ClonesOfATemplateGetTheirOwnBodies) {
    world.SetGravity({0, -10, 0});
    GameObject& gem = scene.CreateTemplate("Gem");
    gem.AddComponent<Rigidbody>().SetMass(3);
    gem.AddComponent<engine::BoxCollider>(Vector3{1, 1, 1});
    GameObject& a = scene.Instantiate(gem, {0, 0, 0}, {});
    GameObject& b = scene.Instantiate(gem, {5, 0, 0}, {});
    a.GetComponent<Rigidbody>()->SetUseGravity(false);
    Steps(10);
    EXPECT_EQ(world.BodyCount(), 2u);
    EXPECT_EQ(a.GetTransform().Position().y, 0);
    EXPECT_LT(b.GetTransform().Position().y, -0.15f);  // 0.2 s of falling
    EXPECT_EQ(b.GetComponent<Rigidbody>()->Mass(), 3);
    EXPECT_FALSE(gem.GetComponent<Rigidbody>()->HasBody());
}

TEST_F(PhysicsTest, InterpolatedPoseLiesBetweenTheLastTwoSteps) {
    world.SetGravity({});
    GameObject& ball = Ball({0, 0, 0});
    ball.GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
    Steps(2);
    Vector3 pos;
    engine::Quaternion rot;
    ASSERT_TRUE(world.InterpolatedPose(ball, 0.5f, pos, rot));
    EXPECT_NEAR(pos.x, 0.1f + 0.05f, 1e-5);  // halfway between 0.1 and 0.2
    GameObject& plain = scene.CreateObject("Plain");
    EXPECT_FALSE(world.InterpolatedPose(plain, 0.5f, pos, rot));
}

}  // namespace
}  // namespace physics_test
