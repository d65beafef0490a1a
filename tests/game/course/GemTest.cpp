/*
 * Checks that a gem adds one to the count and bursts when the ball passes through it, and that
 * during the tutorial it bursts without counting. The fixture starts a run, forces a gem onto the
 * first tile with a chance of 100, and moves the ball by setting its body's position.
 */
#include <gtest/gtest.h>

#include "game/course/GemManager.h"
#include "support/HeadlessGame.h"

using testing_support::HeadlessGame;

namespace {

// A gem placed on the first tile, and the ball sent through it.
struct GemTest : ::testing::Test {
    HeadlessGame g;
    flonkit::Gem* gem = nullptr;
    void SetUp() override {
        g.StartRun();
        ASSERT_TRUE(g.Game().gemManager->SpawnGemWithProb(*g.TileAt(0).Object().Parent(), 0, 100));
        gem = g.TileAt(0).Object().Parent()->GetComponentInChildren<flonkit::Gem>();
        ASSERT_NE(gem, nullptr);
        g.sim.Step(1);
    }
    // Sets the ball on the gem and then 4 units above it, with four steps at each place, so that
    // physics sees both the contact and its end.
    void FlyThrough() {
        engine::Vector3 p = gem->GetTransform().Position();
        g.Ball()->rb->SetPosition({p.x, p.y, 0});
        g.sim.Step(4);
        g.Ball()->rb->SetPosition({p.x, p.y + 4, 0});
        g.sim.Step(4);
    }
};

}  // namespace

TEST_F(GemTest, SitsOnItsTileAndCountsOnceWhenCollected) {
    EXPECT_EQ(g.Game().gemManager->GemCount(), 0);
    EXPECT_EQ(gem->Object().Parent(), g.TileAt(0).Object().Parent());
    // The weak handle can still be asked once the gem is destroyed, when the raw pointer may no
    // longer be used.
    engine::Weak<engine::GameObject> weak(gem->Object());
    FlyThrough();
    FlyThrough();
    EXPECT_EQ(g.Game().gemManager->GemCount(), 1);
    EXPECT_FALSE(gem->renderer->Enabled());
    g.Seconds(1.1);
    EXPECT_FALSE(weak) << "gone a second after the burst";
}

TEST_F(GemTest, DuringTheTutorialTheBalanceStays) {
    g.Game().SetIsTutorial(true);
    FlyThrough();
    EXPECT_EQ(g.Game().gemManager->GemCount(), 0);
    EXPECT_FALSE(gem->renderer->Enabled()) << "it still bursts";
}

TEST(GemChance, FollowsThePercentage) {
    HeadlessGame g;
    auto& tile = *g.TileAt(0).Object().Parent();
    EXPECT_FALSE(g.Game().gemManager->SpawnGemWithProb(tile, 0, 0));
    EXPECT_TRUE(g.Game().gemManager->SpawnGemWithProb(tile, 0, 100));
}
