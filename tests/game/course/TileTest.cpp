/*
 * Drives the ball through, onto and beneath the first hoop and checks the score, the rim, the
 * laser, the shrinking and the movement, then what the water does during and after a run. HoopTest
 * makes the ball a falling body; its tests place it, let physics run and read back status and
 * score. The Hoop tests place no ball: they call ClearHoop or ActivateMovement on a tile and
 * advance frames. ClearHoop both disarms the laser and starts the shrinking.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "game/screens/Screens.h"
#include "support/HeadlessGame.h"

using flonkit::PlayerStatus;
using testing_support::HeadlessGame;

namespace {

// A run whose ball is free-falling physics but does not advance (as when resting on a rim),
// placed by the test.
struct HoopTest : ::testing::Test {
    HeadlessGame g;
    void SetUp() override {
        g.StartRun();
        // The ball is kinematic while it waits for its first tap, so without these two calls it
        // would hang where it is placed.
        g.Ball()->rb->SetIsKinematic(false);
        g.Ball()->rb->SetUseGravity(true);
    }
    flonkit::Tile& Hoop() { return g.TileAt(0); }
    engine::Vector3 HoopCentre() { return Hoop().GetTransform().Position(); }
    // Sets status, position and velocity together, so nothing is carried over from the start of
    // the run or an earlier placement.
    void PlaceBall(engine::Vector3 at, engine::Vector3 velocity, PlayerStatus status) {
        g.Ball()->playerStatus = status;
        g.Ball()->rb->SetPosition(at);
        g.Ball()->rb->SetVelocity(velocity);
    }
    // The laser kills through its DeathTrigger child; whether that child is active is independent
    // of the beam still being drawn while it fades.
    bool LaserKills() { return Hoop().laserMesh->Require("DeathTrigger").ActiveSelf(); }
};

}  // namespace

TEST_F(HoopTest, DroppingThroughTheHoopScoresOnceAndSwitchesItsLaserOff) {
    engine::Vector3 c = HoopCentre();
    PlaceBall({c.x, c.y + 1.5f, 0}, {0, 0, 0}, PlayerStatus::Hooping);
    // Long enough to fall through both trigger volumes from 1.5 above the centre.
    g.Seconds(0.6);
    EXPECT_EQ(g.Game().Score(), 1);
    EXPECT_TRUE(Hoop().destroyStarted);
    EXPECT_FALSE(LaserKills());
    EXPECT_FALSE(Hoop().trigger1->Object().GetComponent<engine::BoxCollider>()->Enabled());
    // The ball was placed as Hooping, so Jumping here shows that the pass itself changed the
    // status.
    EXPECT_EQ(g.Ball()->playerStatus, PlayerStatus::Jumping);
    EXPECT_TRUE(g.Game().play);
}

TEST_F(HoopTest, JumpingUpThroughTheHoopScoresToo) {
    engine::Vector3 c = HoopCentre();
    PlaceBall({c.x, c.y - 1.5f, 0}, {0, 0, 0}, PlayerStatus::Hooping);
    g.Ball()->JumpUp();
    g.Seconds(0.5);
    EXPECT_EQ(g.Game().Score(), 1);
}

TEST_F(HoopTest, BackingOutOfTheSecondVolumeScoresNothing) {
    engine::Vector3 c = HoopCentre();
    // A kinematic ball is moved in steps: into the upper volume, into the lower, and back up.
    g.Ball()->rb->SetIsKinematic(true);
    g.Ball()->rb->SetUseGravity(false);
    PlaceBall({c.x, c.y + 1.2f, 0}, {0, 0, 0}, PlayerStatus::Hooping);
    // Heights relative to the hoop's centre: down to 0, then back up the same way. The ball enters
    // both volumes but leaves at the top, so no pass is completed.
    for (float y : {0.6f, 0.2f, 0.0f, 0.2f, 0.6f, 1.2f, 2.0f}) {
        g.Ball()->rb->MovePosition({c.x, c.y + y, 0});
        g.sim.Step(3);
    }
    EXPECT_EQ(g.Game().Score(), 0);
    EXPECT_FALSE(Hoop().destroyStarted);
    EXPECT_TRUE(LaserKills());
}

TEST_F(HoopTest, TheNearSideOfTheRimThrowsTheBallBack) {
    engine::Vector3 c = HoopCentre();
    // Falling onto the near (+x) edge of the rim, outside the ring.
    PlaceBall({c.x + 1.75f, c.y + 1.5f, 0}, {0, 0, 0}, PlayerStatus::Hooping);
    // Leaves the loop in the step where the status changes, so the velocity is read right after
    // the throw; 60 steps bound the wait if nothing is hit.
    for (int i = 0; i < 60 && g.Ball()->playerStatus == PlayerStatus::Hooping; ++i) g.sim.Step(1);
    EXPECT_EQ(g.Ball()->playerStatus, PlayerStatus::FrontHooping);
    EXPECT_GT(g.Ball()->rb->Velocity().x, 0.5f) << "thrown back towards +x";
    EXPECT_EQ(g.Game().Score(), 0);
}

TEST_F(HoopTest, TheFarSideOfTheRimLetsTheBallRest) {
    engine::Vector3 c = HoopCentre();
    // Falling onto the far (-x) edge of the rim.
    PlaceBall({c.x - 1.6f, c.y + 1.5f, 0}, {0, 0, 0}, PlayerStatus::Jumping);
    // Replaces the status just set by PlaceBall. It must differ from Hooping too, or the loop
    // below would end before the ball had touched the rim.
    g.Ball()->playerStatus = PlayerStatus::ReservedJump;  // no advance while it falls
    for (int i = 0; i < 60 && g.Ball()->playerStatus != PlayerStatus::Hooping; ++i) g.sim.Step(1);
    EXPECT_EQ(g.Ball()->playerStatus, PlayerStatus::Hooping);
}

TEST_F(HoopTest, ALiveLaserEndsTheRun) {
    engine::Vector3 laser = Hoop().laserMesh->GetTransform().Position();
    // At height 8 the ball is far below the hoop, which stands at 14.8, so only the laser can be
    // what it meets.
    PlaceBall({laser.x, 8, 0}, {0, 0, 0}, PlayerStatus::Hooping);
    g.sim.Step(3);
    EXPECT_FALSE(g.Game().play);
}

TEST_F(HoopTest, APassedHoopsLaserNoLongerKills) {
    // Called directly, so no ball has to fall through first and the laser is the one thing under
    // test.
    Hoop().ClearHoop();  // as a scoring pass does
    engine::Vector3 laser = Hoop().laserMesh->GetTransform().Position();
    PlaceBall({laser.x, 8, 0}, {0, 0, 0}, PlayerStatus::Hooping);
    g.sim.Step(3);
    EXPECT_TRUE(g.Game().play);
}

TEST(Hoop, AShrinkingHoopTakesTenStepsThenGoes) {
    HeadlessGame g;
    flonkit::Tile& hoop = g.TileAt(0);
    hoop.ClearHoop();
    int steps = 0;
    // The cap of 100 turns a hoop that never goes away into a failed count instead of an endless
    // loop.
    while (hoop.Object().ActiveSelf() && steps < 100) {
        g.Engine().Frame(0.02f);
        ++steps;
    }
    EXPECT_EQ(steps, 11) << "ten steps of shrinking, then the step that puts it away";
    EXPECT_TRUE(hoop.killMePlease);
    EXPECT_FALSE(hoop.laserMesh->ActiveSelf());
    // The alpha is not clamped at zero: the fade simply carries on below it until the hoop is put
    // away.
    EXPECT_LT(hoop.laserMaterial->GetColor("_TintColor").a, 0.0f);
}

TEST(Hoop, EachLaserFadesOnItsOwnMaterial) {
    HeadlessGame g;
    g.TileAt(0).ClearHoop();
    EXPECT_NE(g.TileAt(0).laserMaterial, g.TileAt(1).laserMaterial);
    EXPECT_FLOAT_EQ(g.TileAt(1).laserMaterial->GetColor("_TintColor").a, 1.0f);
    // No frame has run since ClearHoop, so the drop to 0.25 comes from the call itself and not
    // from the gradual fade.
    EXPECT_FLOAT_EQ(g.TileAt(0).laserMaterial->GetColor("_TintColor").a, 0.25f);
}

TEST(Hoop, AMovingHoopBouncesBetweenItsEnds) {
    HeadlessGame g;
    flonkit::Tile& hoop = g.TileAt(1);
    engine::Vector3 p = hoop.GetTransform().Position();
    // The start is the upper end and the end the lower one, as the track passes them for most
    // heights.
    hoop.ActivateMovement(p + engine::Vector3{0, 5, 0}, p);
    float lo = p.y, hi = p.y;
    // These 500 frames are 10 s of movement, enough to reach both ends; the extremes are recorded
    // because the turning frame is not known beforehand.
    for (int i = 0; i < 500; ++i) {
        g.Engine().Frame(0.02f);
        float y = hoop.GetTransform().Position().y;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    EXPECT_NEAR(lo, p.y, 0.05f);
    EXPECT_NEAR(hi, p.y + 5, 0.05f);
    EXPECT_FLOAT_EQ(hoop.laserMesh->GetTransform().Position().y, 15) << "the laser stays";
}

TEST(DeathVolumes, DoNothingBetweenRuns) {
    // A cancelled run's ball lingers, hidden, for half a second: dropped into the water then,
    // it must not end a run that is no longer there.
    HeadlessGame g;
    g.StartRun();
    g.Game().GameCancel();
    g.Ball()->rb->SetPosition({-14, -3, 0});
    g.Seconds(0.2);
    ASSERT_NE(g.Ball(), nullptr);
    EXPECT_EQ(g.Ball()->playerStatus, flonkit::PlayerStatus::Idle) << "no shock";
    EXPECT_TRUE(g.Game().isFirstTour);
    // By now 1.4 s have passed since the cancel, which also leaves time for a wrongly started
    // game-over screen to appear.
    g.Seconds(1.2);
    EXPECT_EQ(g.Ball(), nullptr);
    EXPECT_FALSE(g.Game().canvasManager->GameOverCanvas->Object().ActiveSelf()) << "no game-over screen";
    EXPECT_TRUE(g.Game().canvasManager->HomeCanvas->Object().ActiveSelf()) << "the cancel's home screen";
}

TEST(DeathVolumes, TheWaterEndsARun) {
    HeadlessGame g;
    g.StartRun();
    g.Tap();
    g.Seconds(4);  // a single jump, then a long fall
    EXPECT_FALSE(g.Game().play);
}
