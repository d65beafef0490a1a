/*
 * Plays the real game in a headless harness and checks the run's life cycle: launch, start, death,
 * revive, pause, replay, cancel and the following camera. Time moves only when a test asks for it,
 * so a delay is usually pinned from both sides, with one check just before it ends and one just
 * after. Runs are ended by calling GameOver directly instead of steering the ball into something.
 * Objects expected to disappear are watched through weak references, which can be tested after the
 * object is gone.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "game/core/DataManager.h"
#include "game/core/SettingsKeys.h"
#include "game/course/ColorChanger.h"
#include "game/course/GemManager.h"
#include "support/HeadlessGame.h"

using testing_support::HeadlessGame;

namespace {

// Returns a path that does not exist yet. The process id keeps test processes running side by side
// apart, and removing the directory first clears leftovers under a reused id; removing one that is
// absent is not an error.
std::filesystem::path FreshDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / (std::string("flonkit-gm-") + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// Puts the ball into a death volume: the first tile's laser, which is live until its hoop is passed.
void KillBall(HeadlessGame& g) {
    g.Game().GameOver();
}

}  // namespace

TEST(GameStart, EveryLaunchCountsOnceAndTheFrameRateIsAskedFor) {
    auto dir = FreshDir("launch");
    engine::SimulationConfig config;
    config.dataDir = dir;
    {
        // The inner block destroys this game before the next one opens the same directory, so the
        // second count can only reach 2 through what was saved on disk.
        HeadlessGame g(config);
        EXPECT_EQ(g.Game().GameStartCount(), 1);
        EXPECT_EQ(g.Engine().TargetFrameRate(), 120);
        EXPECT_EQ(g.Engine().VSyncCount(), 0);
        // 6 * 0.02 = 0.12 units: a speed of six units a second over a step of 0.02 s.
        EXPECT_FLOAT_EQ(g.Game().move, 6 * 0.02f);
    }
    {
        HeadlessGame g(config);
        EXPECT_EQ(g.Game().GameStartCount(), 2);
    }
    std::filesystem::remove_all(dir);
}

TEST(GameStart, PlayMakesTheBallAfterTheDelayAtItsSpawnPoint) {
    HeadlessGame g;
    // A score left from before makes the reset to zero visible.
    g.Game().SetScore(7);
    g.Game().StartGame(0.55f);
    g.Seconds(0.5);
    EXPECT_EQ(g.Ball(), nullptr);
    EXPECT_FALSE(g.Game().play);
    g.Seconds(0.1);
    // Asserted rather than expected, because the lines below dereference the ball.
    ASSERT_NE(g.Ball(), nullptr);
    EXPECT_TRUE(g.Game().play);
    EXPECT_EQ(g.Game().Score(), 0);
    EXPECT_TRUE(g.Game().isFirstTour);
    engine::Vector3 p = g.BallPosition();
    EXPECT_FLOAT_EQ(p.x, -3);
    EXPECT_FLOAT_EQ(p.y, 15);
    EXPECT_EQ(g.Ball()->playerStatus, flonkit::PlayerStatus::Idle);
}

TEST(GameOver, TheAftermathComesOneSecondLaterAndRebuildsEverything) {
    HeadlessGame g;
    g.StartRun();
    g.Tap();
    g.Seconds(1.0);
    engine::Weak<engine::GameObject> ball(g.Ball()->Object());
    // Moves the blend target off the first colour; without this the last check would hold even if
    // nothing had been reset.
    g.Game().colorChanger->SwitchColor(0);
    KillBall(g);
    EXPECT_FALSE(g.Game().play);
    EXPECT_EQ(g.Ball()->playerStatus, flonkit::PlayerStatus::ElectroBuggy);
    EXPECT_TRUE(g.Ball()->rb->IsKinematic());
    // Ends at 0.95 s, just short of the one-second delay; the next 0.1 s crosses it.
    g.Seconds(0.95);
    EXPECT_TRUE(ball) << "the ball shakes for a second first";
    g.Seconds(0.1);
    EXPECT_FALSE(ball);
    EXPECT_EQ(g.Ball(), nullptr);
    EXPECT_FALSE(g.Game().isFirstTour);
    // Stops here if the tiles were not rebuilt, before the first one is looked up.
    ASSERT_EQ(g.Game().groundManager->tileList.size(), 3u);
    EXPECT_EQ(g.TileAt(0).Index, 0);
    engine::Vector3 cam = g.Game().mainCamera->GetTransform().Position();
    EXPECT_EQ(cam.x, 0);
    EXPECT_EQ(cam.y, 15);
    EXPECT_EQ(cam.z, 30);
    EXPECT_EQ(g.Game().colorChanger->colorTo, g.Game().colorChanger->color1) << "the sky blends home";
}

TEST(GameOver, ReviveContinuesTheScoreAndCannotBeRepeated) {
    HeadlessGame g;
    g.StartRun();
    g.Game().SetScore(4);
    KillBall(g);
    g.Seconds(1.1);
    EXPECT_FALSE(g.Game().isFirstTour);
    g.Game().Revive();
    // The new ball also takes about a second: absent at 0.95 s, present at 1.05 s. Unlike
    // StartGame, Revive leaves the score of 4 alone.
    g.Seconds(0.95);
    EXPECT_EQ(g.Ball(), nullptr);
    g.Seconds(0.1);
    ASSERT_NE(g.Ball(), nullptr);
    EXPECT_TRUE(g.Game().play);
    EXPECT_EQ(g.Game().Score(), 4);
    EXPECT_FALSE(g.Game().isFirstTour) << "a revived run was revived already";
    g.Seconds(0.8);
    KillBall(g);
    g.Seconds(1.1);
    EXPECT_FALSE(g.Game().isFirstTour);
    EXPECT_EQ(g.Game().Score(), 4);
}

TEST(Pause, ToggleTwiceRestoresTimeAndWaitsStandStill) {
    HeadlessGame g;
    g.Game().StartGame(0.55f);
    g.Game().PauseToggle();
    EXPECT_EQ(g.Engine().GetTime().TimeScale(), 0);
    // Far longer than the 0.55 s delay, so a wait that ignored the time scale would have produced
    // a ball.
    g.Seconds(3);
    EXPECT_EQ(g.Ball(), nullptr) << "the start delay stands still while paused";
    g.Game().PauseToggle();
    EXPECT_EQ(g.Engine().GetTime().TimeScale(), 1);
    // No game time passed before the pause, so the whole 0.55 s is still to run, and 0.6 s covers
    // it.
    g.Seconds(0.6);
    EXPECT_NE(g.Ball(), nullptr);
}

TEST(Pause, ReplayFromPauseHidesTheBallRebuildsAndStartsAgain) {
    HeadlessGame g;
    g.StartRun();
    g.Tap();
    g.Seconds(0.5);
    g.Game().PauseToggle();
    g.Seconds(0.2);
    // The pause screen's replay button: resume first, then replay.
    g.Game().PauseToggle();
    engine::Weak<engine::GameObject> old(g.Ball()->Object());
    g.Game().Replay();
    EXPECT_FALSE(g.Ball()->isPlayerVisible);
    EXPECT_EQ(g.Ball()->playerStatus, flonkit::PlayerStatus::Idle);
    EXPECT_FALSE(g.Game().play);
    // The old ball outlives the call by about half a second: it is hidden at once, still exists at
    // 0.45 s and is gone at 0.55 s.
    g.Seconds(0.45);
    EXPECT_TRUE(old);
    g.Seconds(0.1);
    EXPECT_FALSE(old);
    EXPECT_EQ(g.Game().mainCamera->GetTransform().Position().x, 0);
    EXPECT_EQ(g.Ball(), nullptr);
    // The two waits add up. The rebuild at about 0.5 s plus the start delay of 0.55 s gives about
    // 1.05 s, so there is no ball at 1.0 s and one at 1.1 s.
    g.Seconds(0.45);
    EXPECT_EQ(g.Ball(), nullptr);
    g.Seconds(0.1);
    EXPECT_NE(g.Ball(), nullptr) << "0.55 s after the rebuild the new ball is there";
    EXPECT_TRUE(g.Game().isFirstTour);
}

TEST(Pause, CancelReturnsHomeAfterHalfASecond) {
    HeadlessGame g;
    g.StartRun();
    engine::Weak<engine::GameObject> ball(g.Ball()->Object());
    g.Game().GameCancel();
    EXPECT_FALSE(g.Game().play);
    g.Seconds(0.55);
    EXPECT_FALSE(ball);
    // Well past the 1.05 s or so after which a replay would have brought a new ball.
    g.Seconds(2);
    EXPECT_EQ(g.Ball(), nullptr) << "no new run starts";
}

TEST(Camera, FollowsTheBallsXAndKeepsItsHeightAndDistance) {
    HeadlessGame g;
    g.StartRun();
    // The ball glides along above the hoops and lasers: advancing, but held by its kinematic body.
    g.Ball()->rb->SetPosition({-3, 20, 0});
    g.Ball()->playerStatus = flonkit::PlayerStatus::Jumping;
    g.Seconds(3);
    // Three seconds at six units is 18, which takes the ball from -3 to about -21.
    EXPECT_NEAR(g.BallPosition().x, -3 - 6 * 3, 0.2f) << "six units a second along -x";
    engine::Vector3 cam = g.Game().mainCamera->GetTransform().Position();
    float target = g.BallPosition().x - 4;
    EXPECT_LT(cam.x, -5) << "the camera moved with the ball";
    // The target is then near -25 and the tolerance is 6 * 0.225 + 0.3 = 1.65, so the camera may
    // be no further back than about -23.35. Travel is toward -x, which makes a larger x the
    // trailing side.
    EXPECT_NEAR(cam.x, target, 6 * 0.225f + 0.3f) << "trailing by about speed x smooth time";
    EXPECT_GE(cam.x, target) << "never ahead of its target";
    EXPECT_EQ(cam.y, 15);
    EXPECT_EQ(cam.z, 30);
    EXPECT_FLOAT_EQ(g.Game().mainCamera->aspect, 2.0f / 3.0f);
}
