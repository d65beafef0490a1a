// The in-game screen as a player meets it: the score and the pause button, the tutorial's
// text, OK button and tapping hand, and the pause on going to the background, driven through
// the real buttons of the whole game.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/UI.h"
#include "game/screens/Screens.h"
#include "support/HeadlessGame.h"
#include "support/Screens.h"

namespace {

using testing_support::FindOnScreen;
using testing_support::HeadlessGame;
using testing_support::Press;
using testing_support::Visible;

constexpr const char* kScreen = "InGameCanvas";

bool Shown(HeadlessGame& g, const char* name) { return Visible(FindOnScreen(g.sim, kScreen, name)); }

// The hand is on screen when its object is up and its picture is drawn.
bool HandShown(HeadlessGame& g) {
    engine::GameObject* hand = FindOnScreen(g.sim, kScreen, "TapImageTutorial");
    return Visible(hand) && hand->RequireComponent<engine::UiImage>().Enabled();
}

flonkit::InGameCanvas& Screen(HeadlessGame& g) { return *g.Game().canvasManager->InGameCanvas; }
engine::UiButton& OkButton(HeadlessGame& g) { return *Screen(g).tutorialOKButton; }
float TimeScale(HeadlessGame& g) { return g.Engine().GetTime().TimeScale(); }
bool PauseScreenUp(HeadlessGame& g) { return g.Game().canvasManager->PauseCanvas->Object().ActiveSelf(); }
bool GameOverScreenUp(HeadlessGame& g) { return g.Game().canvasManager->GameOverCanvas->Object().ActiveSelf(); }

// One tap, then no more: the ball jumps once and falls into the water.
void JumpOnceAndFall(HeadlessGame& g) {
    g.Tap();
    for (int i = 0; i < 120 * 6 && g.Game().play; ++i) g.sim.Step(1);
    ASSERT_FALSE(g.Game().play) << "the ball should have fallen into the water";
}

// A run started the way the home screen starts one, in the mode the options chose, or as on a
// fresh install when they chose none.
struct RunUnderway : HeadlessGame {
    explicit RunUnderway(std::optional<bool> tutorial) {
        if (tutorial) Game().SetIsTutorial(*tutorial);
        StartRun();  // the screen has been up since the ball came out, 0.8 s ago
    }
};

}  // namespace

TEST(InGameScreen, ShowsTheScoreOrTheTutorialByTheStoredMode) {
    struct Case {
        const char* what;
        std::optional<bool> tutorial;
        bool scoreAndPause;
    };
    for (const auto& [what, tutorial, scoreAndPause] :
         {Case{"fresh install", std::nullopt, true}, Case{"tutorial off", false, true}, Case{"tutorial on", true, false}}) {
        SCOPED_TRACE(what);
        RunUnderway g(tutorial);
        for (int second = 0; second < 4; ++second) {
            EXPECT_EQ(Shown(g, "ScoreText"), scoreAndPause);
            EXPECT_EQ(Shown(g, "PauseButton"), scoreAndPause);
            EXPECT_EQ(Shown(g, "TutorialText"), !scoreAndPause);
            EXPECT_EQ(Shown(g, "TutorialOKButton"), !scoreAndPause);
            g.Seconds(1);
        }
    }
}

TEST(InGameScreen, TheTutorialOkIsRedAndDeadUntilTheBallHasJumped) {
    RunUnderway g(true);
    flonkit::InGameCanvas& screen = Screen(g);
    auto& face = OkButton(g).Object().RequireComponent<engine::UiImage>();
    EXPECT_EQ(face.sprite, screen.redButtonSprite);
    g.Seconds(3);
    EXPECT_FALSE(Press(g.sim, kScreen, "TutorialOKButton")) << "a press before any jump";
    EXPECT_TRUE(g.Game().IsTutorial());

    g.Tap();
    g.sim.Step(2);
    EXPECT_NE(face.sprite, screen.redButtonSprite);
    EXPECT_TRUE(Press(g.sim, kScreen, "TutorialOKButton"));
}

TEST(InGameScreen, TheTutorialOkEndsTheTutorialAndStartsAFreshRun) {
    RunUnderway g(true);
    g.Tap();
    g.sim.Step(2);
    ASSERT_TRUE(Press(g.sim, kScreen, "TutorialOKButton"));
    EXPECT_FALSE(g.Game().IsTutorial()) << "stored";
    EXPECT_FALSE(g.Game().play);
    g.Seconds(0.5 + 0.55 + 0.1);
    ASSERT_TRUE(g.Game().play) << "a new run";
    EXPECT_EQ(g.Ball()->playerStatus, flonkit::PlayerStatus::Idle);
    EXPECT_TRUE(Shown(g, "ScoreText"));
    EXPECT_FALSE(Shown(g, "TutorialText"));
    EXPECT_FALSE(Shown(g, "TutorialOKButton"));
}

TEST(InGameScreen, TheTutorialOkInTheSecondAfterADeathDoesNothing) {
    RunUnderway g(true);
    JumpOnceAndFall(g);
    ASSERT_TRUE(Shown(g, "TutorialOKButton")) << "the screen is still up while the ball shakes";
    Press(g.sim, kScreen, "TutorialOKButton");
    EXPECT_TRUE(g.Game().IsTutorial());
    g.Seconds(1);
    EXPECT_TRUE(GameOverScreenUp(g));
    g.Seconds(2);
    EXPECT_FALSE(g.Game().play) << "no run started behind the game-over screen";
    EXPECT_EQ(g.Ball(), nullptr);
}

TEST(InGameScreen, TheHandWaitsTwoAndAHalfSecondsAndGoesAtTheFirstJump) {
    for (bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial ? "tutorial" : "normal");
        HeadlessGame g;
        g.Game().SetIsTutorial(tutorial);
        g.Game().StartGame(0.55f);
        g.Seconds(0.55 + 0.05);
        ASSERT_TRUE(g.Game().play);
        g.Seconds(2.3);
        EXPECT_FALSE(HandShown(g)) << "2.35 s after the screen opened";
        g.Seconds(0.3);
        EXPECT_TRUE(HandShown(g)) << "2.65 s after";
        g.Tap();
        g.sim.Step(2);
        EXPECT_FALSE(HandShown(g)) << "the ball is jumping";
        g.Seconds(1);
        EXPECT_FALSE(HandShown(g));
    }
}

TEST(InGameScreen, TheHandTapsBetweenItsTwoPicturesEveryHalfSecond) {
    RunUnderway g(false);
    g.Seconds(2);
    ASSERT_TRUE(HandShown(g));
    flonkit::Tutorial& hand = *Screen(g).tapImageTutorial;
    std::vector<int> flips;  // frames (at 120 a second) at which the picture changed
    engine::TextureRef last = hand.Shown();
    for (int frame = 0; frame < 120 * 3; ++frame) {
        g.sim.Step(1);
        const engine::TextureRef& now = hand.Shown();
        EXPECT_TRUE(now == hand.sprite1 || now == hand.sprite2);
        if (now != last) flips.push_back(frame);
        last = now;
    }
    ASSERT_GE(flips.size(), 5u);
    for (std::size_t i = 1; i < flips.size(); ++i) EXPECT_NEAR(flips[i] - flips[i - 1], 60, 1) << "flip " << i;
}

TEST(InGameScreen, TheScoreFollowsTheRunAndStopsWithIt) {
    RunUnderway g(false);
    auto& score = *Screen(g).scoreText;
    EXPECT_EQ(score.Text(), "0");
    for (int points : {1, 2, 17}) {
        g.Game().SetScore(static_cast<float>(points));
        g.sim.Step(1);
        EXPECT_EQ(score.Text(), std::to_string(points));
    }
    JumpOnceAndFall(g);
    g.Game().SetScore(40);
    g.sim.Step(1);
    EXPECT_EQ(score.Text(), "17");
}

TEST(InGameScreen, GoingToTheBackgroundDuringARunPausesItOnce) {
    RunUnderway g(false);
    g.sim.SendToBackground();
    g.sim.Step(1);
    EXPECT_TRUE(PauseScreenUp(g));
    EXPECT_EQ(TimeScale(g), 0);
    // Back, and away again while paused: the run stays paused behind the pause screen.
    g.sim.BringToForeground();
    g.sim.Step(1);
    EXPECT_EQ(TimeScale(g), 0) << "coming back does not resume";
    g.sim.SendToBackground();
    g.sim.Step(1);
    EXPECT_EQ(TimeScale(g), 0);
    EXPECT_TRUE(PauseScreenUp(g));
}

TEST(InGameScreen, OutsideARunNeitherTheBackgroundNorThePauseButtonPauses) {
    RunUnderway g(false);
    JumpOnceAndFall(g);
    // The second after a death: the screen and its pause button are still up.
    ASSERT_TRUE(Shown(g, "PauseButton"));
    Press(g.sim, kScreen, "PauseButton");
    g.sim.SendToBackground();
    g.sim.Step(1);
    g.sim.BringToForeground();
    g.sim.Step(1);
    EXPECT_EQ(TimeScale(g), 1);
    EXPECT_FALSE(PauseScreenUp(g));
    g.Seconds(1);
    EXPECT_TRUE(GameOverScreenUp(g));
}

TEST(InGameScreen, ThePauseButtonPausesARun) {
    RunUnderway g(false);
    ASSERT_TRUE(Press(g.sim, kScreen, "PauseButton"));
    EXPECT_TRUE(PauseScreenUp(g));
    EXPECT_EQ(TimeScale(g), 0);
    EXPECT_EQ(g.Ball()->playerStatus, flonkit::PlayerStatus::Idle) << "the press made no jump";
}
