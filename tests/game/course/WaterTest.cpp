/*
 * Checks what floats on the water: leaves that dip, sway and lose a flower, bubbles that rise and
 * can be pushed down, and the tutorial hand on the first leaf. Leaf and bubble are found through
 * the parent object they share with their tile. Most tests set a body's position, step the
 * simulation so that contacts are noticed, and then read the result. Graphics quality and whether
 * a run is on change what is expected.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/course/Water.h"
#include "game/screens/Tutorial.h"
#include "support/HeadlessGame.h"

using testing_support::HeadlessGame;

namespace {

flonkit::Leaf& FirstLeaf(HeadlessGame& g) { return *g.TileAt(0).Object().Parent()->GetComponentInChildren<flonkit::Leaf>(); }
flonkit::BubbleManager& FirstBubble(HeadlessGame& g) {
    return *g.TileAt(0).Object().Parent()->GetComponentInChildren<flonkit::BubbleManager>();
}
flonkit::Leaf& LeafOf(HeadlessGame& g, std::size_t tile) {
    return *g.TileAt(tile).Object().Parent()->GetComponentInChildren<flonkit::Leaf>();
}
// The leaf's tutorial hand is drawn in the world.
bool LeafHandShown(flonkit::Leaf& leaf) {
    // Both conditions are needed: an active object can have its renderer off, and an enabled
    // renderer draws nothing under an inactive parent.
    return leaf.tut->Object().ActiveInHierarchy() && leaf.tut->Object().RequireComponent<engine::SpriteRenderer>().Enabled();
}
// Puts the ball (kinematic while it waits for its first tap) at a place.
void PutBall(HeadlessGame& g, engine::Vector3 at) {
    // Contacts are found while stepping, so a position set without the steps after it would have
    // no effect on the leaf yet.
    g.Ball()->rb->SetPosition(at);
    g.sim.Step(3);
}

}  // namespace

TEST(Leaves, DipUnderTheBallEveryTimeAndLoseTheirFlowerOnce) {
    HeadlessGame g;
    g.StartRun();
    flonkit::Leaf& leaf = FirstLeaf(g);
    engine::Vector3 at = leaf.GetTransform().Position();
    // Fetched before the flower is hidden and used in both passes, so the second pass looks at the
    // same particle system.
    auto* burst = leaf.flowerCollectParticle;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        PutBall(g, {at.x, at.y + 0.6f, 0});  // over the leaf, clear of the water
        EXPECT_NEAR(leaf.leafObject->GetTransform().Position().y, -0.3f, 1e-5f);
        EXPECT_FALSE(leaf.flower->ActiveSelf());
        // Six units up is clear of the leaf, which must then return from -0.3 to 0 before the next
        // pass.
        PutBall(g, {at.x, at.y + 6, 0});
        EXPECT_NEAR(leaf.leafObject->GetTransform().Position().y, 0.0f, 1e-5f);
        if (pass == 0) {
            EXPECT_TRUE(burst->IsPlaying());
            // Without this the first burst could still be playing in the second pass and be
            // mistaken for a new one.
            burst->StopAndClear();
        } else {
            EXPECT_FALSE(burst->IsPlaying()) << "a picked flower bursts once";
        }
    }
}

TEST(Leaves, SwayWithinSevenDegreesAndStandStillWithLowGraphics) {
    HeadlessGame g;
    flonkit::Leaf& leaf = FirstLeaf(g);
    float lo = 0, hi = 0;
    // A minute of frames, so the sway has time to turn on both sides; the limits below need it to
    // pass 5.5 each way but stay within about 7.
    for (int i = 0; i < 3000; ++i) {
        g.Engine().Frame(0.02f);
        lo = std::min(lo, leaf.floatingRotation);
        hi = std::max(hi, leaf.floatingRotation);
    }
    EXPECT_LT(hi, 7.01f);
    EXPECT_GT(lo, -7.01f);
    EXPECT_GT(hi, 5.5f) << "it reaches the turning point";
    EXPECT_LT(lo, -5.5f);

    // Switched off in mid-sway: the leaf keeps the angle it has, so exact equality is right here.
    g.Game().SetIsGraphicsHD(false);
    float before = leaf.floatingRotation;
    g.sim.Step(100);
    EXPECT_EQ(leaf.floatingRotation, before);
}

TEST(Leaves, WithLowGraphicsTheFlowerGoesWithoutABurst) {
    HeadlessGame g;
    g.Game().SetIsGraphicsHD(false);
    g.StartRun();
    flonkit::Leaf& leaf = FirstLeaf(g);
    engine::Vector3 at = leaf.GetTransform().Position();
    PutBall(g, {at.x, at.y + 0.6f, 0});  // over the leaf, clear of the water
    EXPECT_FALSE(leaf.flower->ActiveSelf());
    EXPECT_FALSE(leaf.flowerCollectParticle->IsPlaying());
}

TEST(Bubbles, RiseOnlyDuringARunAndAPushDownSkipsOneStep) {
    HeadlessGame g;
    flonkit::BubbleManager& bubble = FirstBubble(g);
    // Lets the scene settle before the resting height is read.
    g.sim.Step(2);
    float start = bubble.rb->Position().y;
    g.Seconds(2);
    EXPECT_FLOAT_EQ(bubble.rb->Position().y, start) << "still between runs";
    g.StartRun();
    float y0 = bubble.rb->Position().y;
    g.Seconds(2);
    // Two seconds at 0.1 units each give 0.2; the tolerance covers a step more or less.
    EXPECT_NEAR(bubble.rb->Position().y - y0, 0.2f, 0.02f) << "0.1 units each second";

    // More pushes than needed to reach the floor, so the last ones show that the height is held at
    // -0.85.
    for (int i = 0; i < 20; ++i) {
        bubble.MoveDown();
        g.Engine().Frame(0.02f);
    }
    EXPECT_FLOAT_EQ(bubble.rb->Position().y, -0.85f) << "pushes stop at -0.85";
    float low = bubble.rb->Position().y;
    // This push cannot lower the bubble any further, yet it still cancels the rise of the next
    // step. The step after that lifts it again.
    bubble.MoveDown();
    g.Engine().Frame(0.02f);  // the step after a push does not lift it
    EXPECT_FLOAT_EQ(bubble.rb->Position().y, low);
    g.Engine().Frame(0.02f);
    EXPECT_GT(bubble.rb->Position().y, low);
}

TEST(Bubbles, ASpikeTouchingABubbleEndsTheRunOnlyDuringOne) {
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        HeadlessGame g;
        if (running) g.StartRun();
        flonkit::BubbleManager& bubble = FirstBubble(g);
        engine::Vector3 at = bubble.rb->Position();
        auto& spike = g.sim.GetScene().CreateObject("spike");
        spike.SetTag("spike");
        // The spike stands 3 units to the side, so nothing touches until the bubble is moved to
        // 2.6, which leaves 0.4 between their centres.
        spike.GetTransform().SetPosition({at.x + 3, at.y, 0});
        spike.AddComponent<engine::BoxCollider>(engine::Vector3{0.5f, 0.5f, 1});
        g.sim.Step(2);
        bubble.rb->SetPosition({at.x + 2.6f, at.y, 0});
        g.sim.Step(4);
        // True in both cases, since without a run play was false from the start. What tells them
        // apart is the shocked ball checked below.
        EXPECT_EQ(g.Game().play, false);
        if (running) {
            EXPECT_EQ(g.Ball()->playerStatus, flonkit::PlayerStatus::ElectroBuggy);
        }
    }
}

TEST(Leaves, OnlyTheFirstTilesLeafShowsTheHandAndOnlyWhileTheBallWaits) {
    HeadlessGame g;
    // Gives one digit for each tile in track order, so "100" means that the first leaf alone shows
    // its hand.
    auto handsShown = [&] {
        std::string shown;
        for (std::size_t i = 0; i < g.Game().groundManager->tileList.size(); ++i)
            shown += LeafHandShown(LeafOf(g, i)) ? '1' : '0';
        return shown;
    };
    EXPECT_EQ(handsShown(), "000") << "no ball yet";
    // The second round runs on a rebuilt track, which shows that the hand is not tied to the very
    // first leaf object.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        g.StartRun();
        EXPECT_EQ(handsShown(), "100");
        EXPECT_NE(LeafOf(g, 0).tut->Shown(), nullptr) << "a picture of the hand";
        g.Tap();
        g.sim.Step(2);
        EXPECT_EQ(handsShown(), "000") << "the ball is jumping";
        // A death rebuilds the track: its new first leaf shows the hand at the next start.
        g.Game().GameOver();
        g.Seconds(1.2);
    }
}
