/*
 * Checks how the track lays, moves and recycles its tiles. Random choices are tested by laying
 * hundreds of tiles at a fixed score and comparing the shares with wide bounds, while positions
 * and recycling are tested exactly. Tiles sit in tileList in track order, oldest at the front, and
 * each hangs under a parent object that also holds its gem, so the tests go through the parent for
 * world positions, gems and destruction.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "game/course/GemManager.h"
#include "support/HeadlessGame.h"

using testing_support::HeadlessGame;

namespace {

// An angle of up to 1 still counts as level, so rounding in the rotation is not taken for a tilt.
bool Tilted(const flonkit::Tile& t) { return engine::Angle(t.GetTransform().Rotation(), engine::Quaternion::Identity()) > 1; }
bool HasGem(const flonkit::Tile& t) { return t.Object().Parent()->GetComponentInChildren<flonkit::Gem>() != nullptr; }

// One tile may add to several of these, so they need not sum to laid; movingWithGem is the overlap
// of two of them.
struct Counts {
    int laid = 0, tilted = 0, gems = 0, moving = 0, movingWithGem = 0;
};

// Lays `n` tiles past the fourth at a fixed score and counts what they got.
Counts LayMany(HeadlessGame& g, float score, int n) {
    g.Game().SetScore(score);
    Counts c;
    auto& ground = *g.Game().groundManager;
    for (int i = 0; i < n; ++i) {
        ground.SpawnTile();
        flonkit::Tile& t = *ground.tileList.back();
        ++c.laid;
        c.tilted += Tilted(t);
        c.gems += HasGem(t);
        c.moving += t.movementActive;
        c.movingWithGem += t.movementActive && HasGem(t);
        if (ground.tileList.size() > 8) {
            // Keep the scene small: the oldest goes as the track would recycle it.
            g.sim.GetScene().Destroy(*ground.tileList.front()->Object().Parent());
            // Popped only after the destroy call, which still needs the front entry to find the
            // parent object.
            ground.tileList.pop_front();
            g.sim.Step(1);
        }
    }
    return c;
}

}  // namespace

TEST(Track, AFreshTrackHasThreePlainTilesTenUnitsApart) {
    HeadlessGame g;
    auto& list = g.Game().groundManager->tileList;
    ASSERT_EQ(list.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        flonkit::Tile& t = *list[static_cast<std::size_t>(i)];
        engine::Vector3 p = t.Object().Parent()->GetTransform().Position();
        EXPECT_EQ(t.Index, i);
        // The track runs towards -x: tiles 0, 1 and 2 stand at -10, -20 and -30.
        EXPECT_FLOAT_EQ(p.x, -10.0f * static_cast<float>(i + 1));
        if (i == 0) {
            EXPECT_FLOAT_EQ(p.y, 14.8f);
        } else {
            EXPECT_GE(p.y, 13);
            EXPECT_LE(p.y, 17);
            // Equal to its own floor means a whole number, so the later tiles stand at 13, 14, 15,
            // 16 or 17.
            EXPECT_EQ(p.y, std::floor(p.y));
        }
        EXPECT_FLOAT_EQ(t.laserMesh->GetTransform().Position().y, 15);
        EXPECT_FALSE(Tilted(t));
        EXPECT_FALSE(t.movementActive);
        EXPECT_FALSE(HasGem(t));
    }
}

TEST(Track, AtScoreZeroNothingTiltsOrMovesButGemsAppearFromTheFifthTile) {
    HeadlessGame g;
    Counts c = LayMany(g, 0, 400);
    EXPECT_EQ(c.tilted, 0);
    EXPECT_EQ(c.moving, 0);
    // Around 60 gems are expected from 400 tiles; the bounds of 36 and 84 leave room for chance.
    EXPECT_GT(c.gems, 400 * 0.09);
    EXPECT_LT(c.gems, 400 * 0.21) << "about 15 in every 100";
}

TEST(Track, ChancesGrowWithTheScore) {
    struct Case {
        float score;
        double tilt, moveOfGemless;
    };
    // In these cases the share of moving tiles rises by 0.15 for every ten points, while the tilt
    // share stays at 0.30.
    for (auto c : {Case{10, 0.30, 0.20}, Case{20, 0.30, 0.35}, Case{30, 0.30, 0.50}}) {
        SCOPED_TRACE(c.score);
        HeadlessGame g;
        Counts n = LayMany(g, c.score, 600);
        EXPECT_NEAR(n.tilted / 600.0, c.tilt, 0.07);
        // Tiles with a gem cannot move, so they are left out of the divisor. With 90 gems among
        // 600 tiles, a share of 0.20 would mean about 102 moving out of 510.
        EXPECT_NEAR(n.moving / static_cast<double>(600 - n.gems), c.moveOfGemless, 0.08);
        EXPECT_EQ(n.movingWithGem, 0) << "a tile with a gem never moves";
    }
}

TEST(Track, MovingHoopsTravelFiveUnitsWithinReach) {
    HeadlessGame g;
    g.Game().SetScore(30);
    auto& ground = *g.Game().groundManager;
    int checked = 0;
    // Stops at 40 moving tiles or after 300 laid, whichever comes first; the count checked at the
    // end keeps the test from passing with hardly any tile examined.
    for (int i = 0; i < 300 && checked < 40; ++i) {
        ground.SpawnTile();
        flonkit::Tile& t = *ground.tileList.back();
        if (!t.movementActive) continue;
        ++checked;
        float y = t.Object().Parent()->GetTransform().Position().y;
        // A tile at 14 travels between 19 and 14, but one at 17 uses the fixed ends 17 and 12, so
        // it goes down from its place instead of up to 22.
        if (y > 16) {
            EXPECT_FLOAT_EQ(t.movementStartPoint.y, 17);
            EXPECT_FLOAT_EQ(t.movementEndPoint.y, 12);
        } else {
            EXPECT_FLOAT_EQ(t.movementStartPoint.y, y + 5);
            EXPECT_FLOAT_EQ(t.movementEndPoint.y, y);
        }
    }
    EXPECT_GT(checked, 20);
}

TEST(Track, OnlyTheOldestPassedHoopIsRecycled) {
    HeadlessGame g;
    g.StartRun();
    auto& ground = *g.Game().groundManager;
    flonkit::Tile* second = &g.TileAt(1);
    second->ClearHoop();
    g.Seconds(1);
    EXPECT_EQ(ground.tileList.front()->Index, 0) << "the second hoop is gone but the first still stands";
    EXPECT_EQ(ground.tileList.size(), 3u);
    g.TileAt(0).ClearHoop();
    g.Seconds(0.5);
    // Both go, one per step, in track order.
    ASSERT_EQ(ground.tileList.size(), 3u);
    // Tiles 0 and 1 have gone and 3 and 4 were laid in their place, which leaves 2, 3 and 4.
    EXPECT_EQ(ground.tileList.front()->Index, 2);
    EXPECT_EQ(ground.tileList.back()->Index, 4);
}

TEST(Track, ARecycledTileStillGoesAfterTheTrackIsRebuilt) {
    HeadlessGame g;
    g.StartRun();
    engine::Weak<engine::GameObject> first(g.TileAt(0).Object().Parent());
    g.TileAt(0).ClearHoop();
    g.Seconds(0.3);  // shrunk (11 steps) and recycled: its destruction is pending
    ASSERT_TRUE(first);
    ASSERT_NE(g.TileAt(0).Index, 0);
    // Rebuilding replaces the list while the old tile's destruction is still pending, so that
    // timer must not depend on the tile being listed.
    g.Game().groundManager->SpawnStartingTiles();
    // The two checks fall 0.8 s and 1.1 s after ClearHoop. The 0.75 s begin at the recycling,
    // somewhere in the first 0.3 s, so they are over by 1.05 s at the latest.
    g.Seconds(0.5);
    EXPECT_TRUE(first) << "not before its 0.75 s";
    g.Seconds(0.3);
    EXPECT_FALSE(first) << "gone when its 0.75 s were over";
    EXPECT_EQ(g.Game().groundManager->tileList.size(), 3u);
    EXPECT_EQ(g.TileAt(0).Index, 0);
}
